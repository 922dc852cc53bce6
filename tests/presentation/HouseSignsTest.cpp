// Each house carries its owner's name as the scoreboard shows it, on a plate of the row's colour,
// over the house wherever the camera puts it.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/GameOnAssets.h"

using namespace hewn;

namespace {

test::GameSetup level(int n) {
    test::GameSetup setup;
    setup.level = n;
    return setup;
}

TEST(HouseSigns, EachHouseShowsItsOwnersNameAsOnTheBoard) {
    test::GameOnAssets game(level(8));  // five rivals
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

}  // namespace
