// While the player carries logs and its house is off screen (or under the banner's strip), a pin
// at the edge of the screen above the banner points toward the house; otherwise there is none. A
// finger chops, runs away and goes home.
#include <gtest/gtest.h>

#include <functional>

#include "characters/AiPlayer.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/GameOnAssets.h"
#include "world/Attackorb.h"

using namespace hewn;

namespace {

// Steers the player through a running match with a simulated finger and checks the home pin after
// every step. The drive has three legs: to the nearest tree until three logs are carried, away
// until the house leaves the screen, and home until the logs are gone. Each leg runs through the
// same chase loop, which moves the finger, steps the game and calls the check. Two counters show
// at the end that both carrying situations really came up.
constexpr Vec2 kAnchor{540, 1100};
constexpr float kDrag = 120;

TEST(HouseMarker, PointsHomeWhileCarryingAndTheHouseIsOffScreen) {
    test::GameOnAssets game;
    game.startMatch();
    for (AiPlayer* r : game->scene().findObjectsOfType<AiPlayer>())
        r->gameObject().setActive(false);
    Movementparent& player = *game.movementOf(0);
    Camera* cam = Camera::main(game->scene());
    GameObject* pin = game->scene().find("Canvas/HomeMarker/Pin");
    ASSERT_TRUE(cam && pin);
    const Vec3 home = player._newhouse->transform().position();
    // The screen above the banner's strip: a house under the banner is out of view.
    const UiRect area = game->scene().find("Canvas")->getComponent<Canvas>()->screenRect();
    ASSERT_GT(area.y, 0) << "no strip kept for the banner";
    const float w = area.width, h = area.height, y0 = area.y;
    auto houseOnScreen = [&] {
        const Vec3 p = cam->worldToScreenPoint(home + Vec3::up() * 1.5f);
        return p.z > 0 && area.contains({p.x, p.y});
    };

    int shown = 0, carriedInView = 0;
    // Every frame: shown exactly while carrying with the house out of view, inside the screen,
    // on the house's side of it.
    auto check = [&] {
        const bool carrying = player.logindex > 0, inView = houseOnScreen();
        ASSERT_EQ(pin->activeInHierarchy(), carrying && !inView)
            << "logs " << player.logindex << ", house in view " << inView;
        carriedInView += carrying && inView;
        if (!pin->activeInHierarchy()) return;
        ++shown;
        Vec3 p = pin->transform().position();
        p.y -= y0;
        EXPECT_TRUE(p.x > 0 && p.x < w && p.y > 0 && p.y < h) << p.x << ", " << p.y;
        EXPECT_LT(std::min({p.x, p.y, w - p.x, h - p.y}), 200.0f) << "not at an edge";
        Vec3 s = cam->worldToScreenPoint(home);
        s.y -= y0;
        const float side = (p.x - w / 2) * (s.x - w / 2) + (p.y - h / 2) * (s.y - h / 2);
        EXPECT_GT(s.z > 0 ? side : -side, 0) << "points away from the house";
    };
    bool held = false;
    auto chase = [&](const std::function<Vec3()>& target, const std::function<bool()>& done) {
        for (int i = 0; i < 60 * 25 && !done() && !::testing::Test::HasFatalFailure(); ++i) {
            if (!held) {
                game.press(kAnchor);
                held = true;
            } else {
                Vec3 d = target() - player.transform().position();
                d.y = 0;
                if (d.length() > 1e-3f) d = d * (1 / d.length());
                game.move({kAnchor.x + d.x * kDrag, kAnchor.y - d.z * kDrag});
            }
            game.step();
            check();
        }
        return done();
    };
    auto nearestTree = [&] {
        Vec3 best{0, 0, 1e6f};
        for (Attackorb* t : game->scene().findObjectsOfType<Attackorb>())
            if (t->canhit && distance(t->transform().position(), player.transform().position()) <
                                 distance(best, player.transform().position()))
                best = t->transform().position();
        return best;
    };

    check();
    ASSERT_TRUE(chase(nearestTree, [&] { return player.logindex >= 3; })) << "never carried logs";
    ASSERT_TRUE(chase(
        [] {
            return Vec3{0, 0, 18};
        },
        [&] { return !houseOnScreen(); }))
        << "the house never left the screen";
    ASSERT_TRUE(chase([&] { return home; }, [&] { return player.logindex == 0; }))
        << "never delivered";
    EXPECT_GT(shown, 0);
    EXPECT_GT(carriedInView, 0);
    EXPECT_FALSE(pin->activeInHierarchy());
}

}  // namespace
