// A small offscreen scene for drawing tests: an engine, a renderer (tests skip without EGL), a
// camera and a light, and helpers to place coloured boxes and read pixels.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "support/TestEngine.h"

namespace hewn::test {

struct Rgb {
    int r, g, b;
};

class RenderFixture : public ::testing::Test {
  protected:
    static constexpr int kW = 96, kH = 160;

    void SetUp() override {
        engine = makeEngine(nullptr, sourceAssets());
        renderer = createOffscreenRenderer(*engine, kW, kH);
        if (!renderer) GTEST_SKIP() << "no EGL offscreen context here";
        GameObject& camObj = engine->scene().createObject("Camera");
        camera = &camObj.addComponent<Camera>();
        camera->backgroundColor = {0, 0, 0, 1};
        camObj.transform().setPosition({0, 0, -5});
        GameObject& sun = engine->scene().createObject("Sun");
        light = &sun.addComponent<Light>();
        sun.transform().setEulerAngles({30, 20, 0});
    }

    // A box of the given colour; `unlit` keeps its pixels exactly that colour.
    MeshRenderer& box(Vec3 pos, Vec3 scale, Color c, bool unlit = false, const char* mesh = "box") {
        GameObject& o = engine->scene().createObject("Box");
        o.transform().setPosition(pos);
        o.transform().setLocalScale(scale);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = mesh;
        auto m = std::make_shared<Material>("Test");
        m->setColor(c);
        if (unlit) m->setShader("Unlit");
        r.setSharedMaterial(m);
        return r;
    }

    std::vector<uint8_t> draw() {
        renderer->drawFrame();
        return renderer->readPixels();
    }
    // x, y from the top left.
    static Rgb at(const std::vector<uint8_t>& px, int x, int y) {
        size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    // The pixel under a world point, as the camera projects it.
    Rgb atWorld(const std::vector<uint8_t>& px, Vec3 world) const {
        Vec3 s = camera->worldToScreenPoint(world);
        int x = std::clamp(static_cast<int>(s.x), 0, kW - 1);
        int y = std::clamp(kH - 1 - static_cast<int>(s.y), 0, kH - 1);
        return at(px, x, y);
    }
    static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) +
                    std::abs(a[i + 2] - b[i + 2]) >
                24)
                ++n;
        return n;
    }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<Renderer> renderer;
    Camera* camera = nullptr;
    Light* light = nullptr;
};

}  // namespace hewn::test
