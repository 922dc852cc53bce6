// The focus ring, measured on offscreen pictures of the shipped scene: around a control the keys
// reached (the gear over the world, a card over the house plot, Resume over the pause panel's
// dimming) it draws a bright band with a dark edge that stand out from each other, and one of
// them from whatever lies behind it, so the ring reads on any ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSelectable.h"
#include "platform/ui/UiSystem.h"
#include "support/GameOnAssets.h"

using namespace hewn;

// Named: the folder's tests share one unit, and the contrast test has its own pictures.
namespace ringpictures {

constexpr int kW = 540, kH = 960;  // half the reference screen

float channel(float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}
struct Picture {
    std::vector<uint8_t> px;
    float luminance(int x, int y) const {
        x = std::clamp(x, 0, kW - 1);
        y = std::clamp(y, 0, kH - 1);
        size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
        return 0.2126f * channel(px[i] / 255.0f) + 0.7152f * channel(px[i + 1] / 255.0f) +
               0.0722f * channel(px[i + 2] / 255.0f);
    }
};
float contrast(float a, float b) {
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

void key(test::GameOnAssets& g, Key k) {
    g->system<Input>()->injectKey(k, true);
    g->system<Input>()->injectKey(k, false);
    g.step(3);
}

// Walks out from the middle of each of the control's edges across where the ring lies: the
// brightest pixel is the band, the darkest beyond it the edge, compared with the picture
// without the ring at that spot.
void expectRingReads(test::GameOnAssets& g, Renderer& r, const std::string& path) {
    SCOPED_TRACE(path);
    UiSelectable* focused = g->system<UiSystem>()->focus().focused();
    ASSERT_TRUE(focused);
    ASSERT_EQ(UiSelectable::pathOf(focused->gameObject()), path);
    GameObject* ring = g->scene().find(path + "/FocusRing");
    ASSERT_TRUE(ring && ring->activeInHierarchy());
    auto draw = [&] {
        r.drawFrame();
        return Picture{r.readPixels()};
    };
    const Picture with = draw();
    ring->setActive(false);
    const Picture without = draw();
    ring->setActive(true);

    const float k = static_cast<float>(kW) / static_cast<float>(g->screenWidth());
    auto c = focused->gameObject().getComponent<RectTransform>()->screenCorners();
    const float x0 = c[0].x * k, x1 = c[2].x * k;
    const float y0 = static_cast<float>(kH) - c[2].y * k, y1 = static_cast<float>(kH) - c[0].y * k;
    struct Walk {
        float x, y, dx, dy;
    } walks[] = {{(x0 + x1) / 2, y0, 0, -1},
                 {(x0 + x1) / 2, y1, 0, 1},
                 {x0, (y0 + y1) / 2, -1, 0},
                 {x1, (y0 + y1) / 2, 1, 0}};
    for (const Walk& w : walks) {
        int brightAt = 0;
        float bright = -1;
        for (int s = 1; s <= 14; ++s) {
            float l =
                with.luminance(static_cast<int>(w.x + w.dx * s), static_cast<int>(w.y + w.dy * s));
            if (l > bright) {
                bright = l;
                brightAt = s;
            }
        }
        float dark = 2;
        int darkAt = brightAt;
        for (int s = brightAt; s <= brightAt + 6; ++s) {
            float l =
                with.luminance(static_cast<int>(w.x + w.dx * s), static_cast<int>(w.y + w.dy * s));
            if (l < dark) {
                dark = l;
                darkAt = s;
            }
        }
        auto ground = [&](int at) {
            return without.luminance(static_cast<int>(w.x + w.dx * at),
                                     static_cast<int>(w.y + w.dy * at));
        };
        EXPECT_GE(contrast(bright, dark), 3.0f) << "band and edge at " << w.dx << "," << w.dy;
        // On dark ground the band stands out, on bright ground the edge.
        EXPECT_GE(std::max(contrast(bright, ground(brightAt)), contrast(dark, ground(darkAt))),
                  3.0f)
            << "ring and ground at " << w.dx << "," << w.dy;
    }
}

TEST(FocusRing, ReadsAroundEveryKindOfControl) {
    test::GameSetup setup;
    setup.prefs["price"] = 1000;  // a card the balance covers can take the focus
    test::GameOnAssets g(setup);
    g.untilTapsTaken();
    g.seconds(0.5);
    RenderOptions options;
    options.adoptScreen = false;
    options.shadows = false;
    auto renderer = createOffscreenRenderer(*g, kW, kH, options);
    if (!renderer) GTEST_SKIP() << "no EGL offscreen context here";

    key(g, Key::Tab);
    expectRingReads(g, *renderer, "Canvas/Settings");
    key(g, Key::Down);
    key(g, Key::Left);
    expectRingReads(g, *renderer, "Canvas/Cards/Income");

    key(g, Key::W);  // the match starts: the ring goes
    EXPECT_EQ(g->system<UiSystem>()->focus().focused(), nullptr);
    g.seconds(0.5);
    key(g, Key::Escape);
    expectRingReads(g, *renderer, "Canvas/PausePanel/Resume");
}

}  // namespace ringpictures
