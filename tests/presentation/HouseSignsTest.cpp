// Each house carries its owner's name as the scoreboard shows it, on a plate of the row's colour,
// over the house wherever the camera puts it.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/GameOnAssets.h"

using namespace hewn;

namespace {

struct Box {
    float x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x1 > o.x0 && x0 < o.x1 && y1 > o.y0 && y0 < o.y1; }
};

Box boxOf(const RectTransform& r) {
    Box b{1e30f, 1e30f, -1e30f, -1e30f};
    for (Vec2 c : r.screenCorners())
        b = {std::min(b.x0, c.x), std::min(b.y0, c.y), std::max(b.x1, c.x), std::max(b.y1, c.y)};
    return b;
}

// The HUD a sign keeps clear of, as the shipped layout names it.
std::vector<const RectTransform*> hud(Engine& e) {
    std::vector<const RectTransform*> out;
    for (const char* path : {"Canvas/Gameplay/Scoreboard", "Canvas/Gameplay/LevelCaption",
                             "Canvas/Gameplay/Clock", "Canvas/Gameplay/Coins", "Canvas/Settings"}) {
        GameObject* o = e.scene().find(path);
        if (!o) continue;
        if (o->name() == "Scoreboard") {
            for (Transform* row : o->transform().children())
                if (row->gameObject().activeInHierarchy())
                    out.push_back(row->gameObject().getComponent<RectTransform>());
        } else if (o->activeInHierarchy()) {
            out.push_back(o->getComponent<RectTransform>());
        }
    }
    return out;
}

// Where a sign of the shipped size centred on this screen point would overlap the HUD.
bool underHud(test::GameOnAssets& game, Vec3 at) {
    const RectTransform* plate =
        game->scene().find("Canvas/Signs/Sign1")->getComponent<RectTransform>();
    const Vec3 s = plate->transform().lossyScale();
    const UiRect r = plate->rect();
    const Box sign{at.x - r.width * s.x / 2, at.y - r.height * s.y / 2, at.x + r.width * s.x / 2,
                   at.y + r.height * s.y / 2};
    for (const RectTransform* h : hud(*game))
        if (h && sign.overlaps(boxOf(*h))) return true;
    return false;
}

TEST(HouseSigns, EachHouseShowsItsOwnersNameAsOnTheBoard) {
    test::GameOnAssets game(test::onLevel(8));  // five rivals
    game.untilTapsTaken();
    game.startMatch();
    game.seconds(2);  // the camera has moved, the board may have re-ranked
    Camera* cam = Camera::main(game->scene());
    ASSERT_TRUE(cam);
    GameObject* signs = game->scene().find("Canvas/Signs");
    ASSERT_TRUE(signs);
    const auto& names = game.manager().rowNames();
    ASSERT_EQ(names.size(), 6u);

    int shown = 0;
    for (const auto& [row, name] : names) {
        Movementparent* owner = game.movementOf(static_cast<size_t>(row));
        ASSERT_TRUE(owner && owner->_newhouse) << name;
        Transform* anchor = owner->_newhouse->transform().find("Sign");
        ASSERT_TRUE(anchor) << name;
        const Vec3 at = cam->worldToScreenPoint(anchor->position());
        if (at.z <= 0) continue;
        if (underHud(game, at)) continue;  // hidden there: the next test
        // The shown sign with this name stands over this house, in this row's colour.
        const Text* label = nullptr;
        for (Transform* plate : signs->transform().children()) {
            const Text* t = plate->gameObject().getComponentInChildren<Text>();
            if (!plate->gameObject().activeInHierarchy() || !t || t->text != name) continue;
            EXPECT_EQ(label, nullptr) << "two signs say " << name;
            label = t;
            const Vec3 p = plate->position();
            EXPECT_NEAR(p.x, at.x, 1.0f) << name;
            EXPECT_NEAR(p.y, at.y, 1.0f) << name;
            const Image* boardPlate = game.manager()
                                          ._allnames[static_cast<size_t>(row)]
                                          ->gameObject()
                                          .getComponentInParent<Image>();
            ASSERT_TRUE(boardPlate);
            EXPECT_EQ(plate->gameObject().getComponent<Image>()->color, boardPlate->color) << name;
            EXPECT_EQ(t->color, game.manager()._allnames[static_cast<size_t>(row)]->color) << name;
        }
        EXPECT_TRUE(label) << "no sign over the house of " << name;
        shown += label != nullptr;
    }
    EXPECT_GE(shown, 3) << "the camera sees most houses";
}

TEST(HouseSigns, ASignThatWouldSitUnderTheHudIsHiddenAndComesBackClearOfIt) {
    // The first level, steered by a finger: right, then down past the house so that the camera
    // carries it up under the scoreboard, then back up.
    test::GameOnAssets game(test::onLevel(1));
    game.startMatch();
    GameObject* signs = game->scene().find("Canvas/Signs");
    ASSERT_TRUE(signs);
    Camera* cam = Camera::main(game->scene());
    Movementparent* me = game.movementOf(0);
    ASSERT_TRUE(cam && me && me->_newhouse);
    const Transform* anchor = me->_newhouse->transform().find("Sign");
    ASSERT_TRUE(anchor);
    int hidden = 0, shown = 0;
    auto check = [&] {
        for (Transform* plate : signs->transform().children()) {
            if (!plate->gameObject().activeInHierarchy()) continue;
            const Box b = boxOf(*plate->gameObject().getComponent<RectTransform>());
            for (const RectTransform* h : hud(*game))
                EXPECT_FALSE(b.overlaps(boxOf(*h)))
                    << plate->gameObject().name() << " under " << h->gameObject().name();
        }
        const Vec3 at = cam->worldToScreenPoint(anchor->position());
        if (at.z <= 0) return;
        const bool blocked = underHud(game, at);
        (blocked ? hidden : shown)++;
    };
    game.seconds(1);
    const Vec2 finger{540, 1100};
    game.press(finger);
    game.step();
    const struct {
        Vec2 to;
        int frames;
    } drive[] = {{{800, 1100}, 20}, {{540, 1400}, 110}, {{540, 800}, 110}};
    for (const auto& leg : drive) {
        game.move(leg.to);
        for (int i = 0; i < leg.frames; ++i) {
            game.step();
            check();
        }
    }
    game.release(finger);
    EXPECT_GT(hidden, 0) << "the house never went under the HUD: the test drove nowhere";
    EXPECT_GT(shown, 0);
}

}  // namespace
