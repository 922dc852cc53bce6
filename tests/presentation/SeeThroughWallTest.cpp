// Screenshot: a wall between the follow camera and the player is drawn see-through, and drawn
// solid again once it is out of the way.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/tween/TweenSetup.h"
#include "platform/tween/Tweens.h"
#include "presentation/CameraMovement.h"
#include "support/TestEngine.h"

using namespace hewn;

namespace {

// Builds a small scene with a red player box, a blue wall in front of it and a camera, renders it
// off screen and judges the result by one pixel read back from a PNG. The fixture starts with the
// camera's follow component switched off, and the test then takes the wall through three states:
// hiding the player, faded and restored. An engine step comes before each shot. Without an
// offscreen renderer the test is skipped.
constexpr int kW = 90, kH = 160;
constexpr double kWallStep = 0.02;
const Vec3 kWallCamera{0, 10, -10};
const Vec3 kWallPlayer{0, 1, 0};

struct Rgb {
    int r, g, b;
};

class SeeThroughWall : public ::testing::Test {
  protected:
    void SetUp() override {
        engine = test::makeEngine(nullptr, test::sourceAssets());
        renderer = createOffscreenRenderer(*engine, kW, kH);
        if (!renderer) GTEST_SKIP() << "no EGL offscreen context here";
        addPhysics(*engine);
        addTweens(*engine);

        GameObject& sun = engine->scene().createObject("Sun");
        sun.addComponent<Light>().shadows = false;
        sun.transform().setEulerAngles({50, 30, 0});

        player = &box("Player", kWallPlayer, {1, 2, 1}, {1, 0.1f, 0.1f, 1});
        const Vec3 aim = kWallPlayer + Vec3{0, 3, 0};
        const Vec3 dir = (aim - kWallCamera).normalized();
        // The wall is centred on the line to a point 3 above the player, yet still covers the
        // player: the two lines of sight are about 11 degrees apart, which at distance 6 is about
        // 1.2 units, well inside the wall's half width of 2.5.
        wall = &box("Wall", kWallCamera + dir * 6, {5, 5, 0.3f}, {0.1f, 0.2f, 1, 1});
        wall->transform().setRotation(Quat::lookRotation(dir));
        wall->setLayer(CameraMovement::kFadeLayer);
        wall->addComponent<BoxCollider>();

        GameObject& cam = engine->scene().createObject("Camera");
        cam.transform().setPosition(kWallCamera);
        cam.transform().setRotation(Quat::lookRotation(kWallPlayer - kWallCamera));
        camera = &cam.addComponent<Camera>();
        camera->backgroundColor = {0, 0, 0, 1};
        follow = &cam.addComponent<CameraMovement>();
        follow->Character = player->transformRef();
        follow->followSpeed = 5;
        follow->setEnabled(false);  // enabled once the intro is over
    }

    GameObject& box(const char* name, Vec3 pos, Vec3 scale, Color c) {
        GameObject& o = engine->scene().createObject(name);
        o.transform().setPosition(pos);
        o.transform().setLocalScale(scale);
        auto& r = o.addComponent<MeshRenderer>();
        auto m = std::make_shared<Material>(name);
        m->setColor(c);
        r.setSharedMaterial(m);
        return o;
    }

    // Takes a screenshot and reads the pixel in front of the player's centre back from it.
    Rgb shot(const char* file) {
        // HEWN_SHOTS names a folder to keep the pictures in.
        const char* keep = std::getenv("HEWN_SHOTS");
        const auto path = (keep ? std::filesystem::path(keep) : dir.path) / file;
        EXPECT_TRUE(renderer->writeScreenshot(path));
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        std::string error;
        EXPECT_TRUE(readPng(path, w, h, px, error)) << error;
        // Projected anew for each shot, so the sample stays on the player even if the camera has
        // moved.
        Vec3 s = camera->worldToScreenPoint(kWallPlayer);
        const int x = std::clamp(static_cast<int>(s.x), 0, w - 1);
        // Screen y grows upward while PNG rows run from the top, so y is flipped: with a height of
        // 160, a screen y of 80 reads row 79.
        const int y = std::clamp(h - 1 - static_cast<int>(s.y), 0, h - 1);
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }

    // Members are destroyed in reverse order: the renderer goes before the engine it was created
    // from, and the folder outlives both.
    test::TempDir dir;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Renderer> renderer;
    GameObject* player = nullptr;
    GameObject* wall = nullptr;
    Camera* camera = nullptr;
    CameraMovement* follow = nullptr;
};

TEST_F(SeeThroughWall, PlayerShowsThroughTheFadedWall) {
    stepEngine(*engine, kWallStep);
    Rgb hidden = shot("before.png");
    // A margin of 40 out of 255 tells the blue wall from the red player without depending on exact
    // shading.
    EXPECT_GT(hidden.b, hidden.r + 40) << "the wall hides the player";

    follow->setEnabled(true);
    stepEngine(*engine, kWallStep);
    Rgb seen = shot("faded.png");
    EXPECT_GT(seen.r, seen.b + 40) << "the player shows through the wall";

    // Out of the camera's way for one step, the wall is restored. It must then return to its old
    // place, or the last shot would show the player simply because nothing stood in front.
    wall->transform().setPosition({50, 0, 50});
    stepEngine(*engine, kWallStep);
    wall->transform().setPosition(kWallCamera +
                                  (kWallPlayer + Vec3{0, 3, 0} - kWallCamera).normalized() * 6);
    follow->setEnabled(false);  // no sweep: the wall stays as it was restored
    stepEngine(*engine, kWallStep);
    Rgb solid = shot("restored.png");
    EXPECT_GT(solid.b, solid.r + 40) << "restored, the wall is solid again despite its 0.3 alpha";
}

}  // namespace
