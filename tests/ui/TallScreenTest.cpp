// A tall phone's whole screen (9:19.5, a notch's inset at the top and the home indicator's at the
// bottom) against the 9:16 screen of the same width: the HUD and the cards keep to the safe
// area's edges, every label and control lies inside it, nothing overlaps that does not at 9:16,
// taps on the controls hit them, and the camera shows at least as much across.
// HEWN_PICTURES=DIR also draws each tall screen offscreen into DIR.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/EngineHost.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSetup.h"
#include "support/GameOnAssets.h"
#include "support/LabelFit.h"
#include "support/UiDump.h"

using namespace hewn;

namespace {
// Its own names: the folder's tests share unity units.
namespace tall {
using test::Box;
using test::GameOnAssets;
using test::UiDump;

struct Shape {
    int w, h;
    ScreenInsets insets;
};
constexpr float kDpi = 320;
const Shape kRegular{720, 1280, {}};
const Shape kTall{720, 1560, {0, 0, 94, 68}};

// The safe area in the dump's top-left pixels.
Box safeBox(const Shape& s) {
    const ScreenInsets& i = s.insets;
    return {i.left, i.top, s.w - i.left - i.right, s.h - i.top - i.bottom};
}

// Signs follow the houses in the world, under the notch or not.
bool followsTheWorld(const std::string& path) {
    return path.rfind("Canvas/Signs/", 0) == 0 || path.rfind("Canvas/HomeMarker/", 0) == 0;
}

// What the player reads or presses: each drawn label's letters and each drawn control.
std::map<std::string, Box> items(const UiDump& d) {
    std::map<std::string, Box> out;
    for (const auto& g : d.json["graphics"])
        if (g["kind"] == "text" && g["drawn"].get<bool>() && g.contains("textRect"))
            out[g["path"].get<std::string>()] = Box::of(g["textRect"]);
    for (const auto& b : d.json["buttons"]) {
        const std::string p = b["path"].get<std::string>();
        if (d.drawn(p)) out[p] = *d.rect(p);
    }
    return out;
}

// Pairs that overlap, both in the player's reach (no dimming between them).
std::set<std::pair<std::string, std::string>> overlaps(const UiDump& d) {
    const auto all = items(d);
    const test::DimmedOrder layers(d);
    std::set<std::pair<std::string, std::string>> out;
    for (auto a = all.begin(); a != all.end(); ++a)
        for (auto b = std::next(a); b != all.end(); ++b) {
            const bool family = b->first.rfind(a->first + "/", 0) == 0;
            if (!family && !followsTheWorld(a->first) && !followsTheWorld(b->first) &&
                !layers.apart(a->first, b->first) && a->second.overlaps(b->second))
                out.insert({a->first, b->first});
        }
    return out;
}

test::GameSetup setupFor(const Shape& s) {
    test::GameSetup setup;
    setup.screenWidth = s.w;
    setup.screenHeight = s.h;
    setup.dpi = kDpi;
    setup.safeInsets = s.insets;
    return setup;
}

// The shipped game on one shape, played through the screens a player meets; each screen's dump
// is kept under its name.
struct Tour {
    explicit Tour(const Shape& s, bool win) : shape(s), g(setupFor(s)) {
        addStrings(*g);  // the faces' metrics, which the fit check reads
        g.step();
        if (const char* dir = std::getenv("HEWN_PICTURES"); dir && s.h == kTall.h) {
            pictures = dir;
            renderer = createOffscreenRenderer(*g, s.w, s.h);
        }
        g.untilTapsTaken();
        for (int i = 0; i < 600 && !UiDump(*g).banner(); ++i) g.step(6);
        keep("start screen");
        tapOn("Canvas/Settings");
        keep("settings");
        expectDrawn("Canvas/SettingsPanel", true);
        tapOn("Canvas/SettingsPanel/Close");
        expectDrawn("Canvas/SettingsPanel", false);
        g.startMatch();
        // A few steps west, as a player starts: the hint goes.
        const Vec2 from{s.w * 0.5f, s.h * 0.7f};
        g.press(from);
        for (int f = 0; f < 30; ++f) {
            g.move({from.x - 4.0f * f, from.y});
            g.step();
        }
        g.release({from.x - 120, from.y});
        g.seconds(1);
        keep("match");
        if (win) {
            g.manager().WIn();
            g.seconds(2);
            keep("win panel");
            return;
        }
        g.manager().setRemainingTime(0.05f);
        g.seconds(2);
        keep("lose panel");
        tapOn("Canvas/LosePanel/Claim");
        for (int i = 0; i < 600 && !UiDump(*g).drawn("Canvas/LosePanel/Continue"); ++i) g.step(6);
        expectDrawn("Canvas/LosePanel/Continue", true);
        keep("lose panel, paid");
    }

    // A tap away from the control's centre, a quarter of the way to its corner.
    void tapOn(const std::string& path) {
        const auto r = UiDump(*g).rect(path);
        ASSERT_TRUE(r) << path;
        g.tap({r->cx() - r->w / 4, r->cy() + r->h / 4});
    }
    void expectDrawn(const std::string& path, bool on) {
        EXPECT_EQ(UiDump(*g).drawn(path), on) << path << " at " << shape.w << "x" << shape.h;
    }
    void keep(const std::string& name) {
        dumps.emplace(name, UiDump(*g));
        if (renderer) {
            std::string file = pictures + "/tall-" + name + ".png";
            for (char& c : file)
                if (c == ' ' || c == ',') c = '-';
            renderer->writeScreenshot(file);
        }
    }

    Shape shape;
    GameOnAssets g;
    std::map<std::string, UiDump> dumps;
    std::string pictures;
    std::unique_ptr<Renderer> renderer;
};

float canvasScale(GameOnAssets& g) {
    return g->scene().find("Canvas")->getComponent<Canvas>()->scaleFactor();
}

TEST(TallScreen, AWindowTallerThan9By16IsTheViewUpTo9By21) {
    struct Case {
        int w, h;
        ViewRect view;
    };
    const Case cases[] = {
        {720, 1280, {0, 0, 720, 1280}},     // 9:16
        {720, 1560, {0, 0, 720, 1560}},     // 9:19.5, a tall phone
        {720, 1680, {0, 0, 720, 1680}},     // 9:21
        {720, 1800, {0, 60, 720, 1680}},    // taller still: bars above and below
        {1170, 2532, {0, 0, 1170, 2532}},   // a 390 x 844 phone at 3x
        {1000, 1280, {140, 0, 720, 1280}},  // wider: bars at the sides, as before
    };
    for (const Case& c : cases) {
        const ViewRect v = portraitView(c.w, c.h);
        EXPECT_EQ(v.x, c.view.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.view.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.width, c.view.width) << c.w << "x" << c.h;
        EXPECT_EQ(v.height, c.view.height) << c.w << "x" << c.h;
    }
    // The bars take what they can of the insets; the view keeps clear of the rest.
    const ScreenInsets in = insetsInView(720, 1800, portraitView(720, 1800), {0, 0, 94, 40});
    EXPECT_EQ(in.top, 34);
    EXPECT_EQ(in.bottom, 0);
}

TEST(TallScreen, TheControlsKeepInsideTheSafeAreaAndTapsHitThem) {
    for (bool win : {false, true}) {
        SCOPED_TRACE(win ? "won" : "lost");
        Tour regular(kRegular, win), tall(kTall, win);
        const Box safe = safeBox(kTall);
        const float sr = canvasScale(regular.g), st = canvasScale(tall.g);
        for (const auto& [name, d] : tall.dumps) {
            SCOPED_TRACE(name);
            const UiDump& before = regular.dumps.at(name);
            for (const auto& [path, box] : items(d)) {
                if (followsTheWorld(path)) continue;
                EXPECT_TRUE(box.inside(safe)) << path << " " << box << " leaves " << safe;
            }
            for (const std::string& m : test::misfits(d)) {
                ADD_FAILURE() << m;
            }
            const auto was = overlaps(before);
            for (const auto& pair : overlaps(d)) {
                EXPECT_TRUE(was.count(pair))
                    << pair.first << " runs over " << pair.second << ", which it does not at 9:16";
            }
            if (auto b = d.banner()) {
                EXPECT_NEAR(b->bottom(), safe.bottom(), 1) << "the banner is not on the safe edge";
                // The cards stand on the banner's strip as far as at 9:16, in the canvas's units.
                if (d.drawn("Canvas/Cards/Income")) {
                    const float gap = b->y - d.rect("Canvas/Cards/Income")->bottom();
                    const float gapBefore =
                        before.banner()->y - before.rect("Canvas/Cards/Income")->bottom();
                    EXPECT_NEAR(gap / st, gapBefore / sr, 1) << "the cards left the bottom edge";
                }
            }
        }
        // The HUD hangs from the safe area's top as it hangs from the screen's at 9:16.
        const Box clock = *tall.dumps.at("match").rect("Canvas/Gameplay/Clock/Back");
        const Box clockBefore = *regular.dumps.at("match").rect("Canvas/Gameplay/Clock/Back");
        EXPECT_NEAR((clock.y - safe.y) / st, clockBefore.y / sr, 1) << "the clock left the top";
    }
}

TEST(TallScreen, TheCameraShowsAtLeastAsMuchAcross) {
    GameOnAssets g(setupFor(kRegular));
    g.startMatch();
    Camera* cam = Camera::main(g->scene());
    ASSERT_NE(cam, nullptr);
    // What lies at the 9:16 screen's side edges, ten metres out, at the tall one's.
    const Vec3 left = cam->screenToWorldPoint({0, kRegular.h / 2.0f, 10});
    const Vec3 right =
        cam->screenToWorldPoint({static_cast<float>(kRegular.w), kRegular.h / 2.0f, 10});
    EngineHost(*g).setScreen(kTall.w, kTall.h, kDpi);
    EXPECT_NEAR(cam->worldToScreenPoint(left).x, 0, 0.5f);
    EXPECT_NEAR(cam->worldToScreenPoint(right).x, static_cast<float>(kTall.w), 0.5f);
    EXPECT_GT(cam->verticalFieldOfView(), cam->fieldOfView);
    EXPECT_EQ(cam->verticalFieldOfView(9.0f / 16), cam->fieldOfView);
    EXPECT_EQ(cam->verticalFieldOfView(1.0f), cam->fieldOfView);

    // Started on the tall screen, the game's own widening for tall screens counts towards it.
    GameOnAssets t(setupFor(kTall));
    t.startMatch();
    Camera* tallCam = Camera::main(t->scene());
    const auto across = [](float fov, float aspect) {
        return std::tan(fov * kDeg2Rad / 2) * aspect;
    };
    const float vertical = tallCam->verticalFieldOfView();
    EXPECT_GE(across(vertical, tallCam->aspect()) + 1e-5f, across(cam->fieldOfView, 9.0f / 16));
    EXPECT_GE(vertical, tallCam->fieldOfView);
    EXPECT_LT(vertical, tallCam->fieldOfView + 2) << "widened twice";
}

}  // namespace tall
}  // namespace
