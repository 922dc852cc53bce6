// The player's own house stays solid while the player delivers to it, even where it stands
// between the camera and the player; once the stack is gone and the last logs have landed, it
// fades like any other house the player stands behind.
#include <gtest/gtest.h>

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "presentation/CameraMovement.h"
#include "support/GameOnAssets.h"
#include "world/Newhouse.h"

using namespace hewn;

namespace {

TEST(OwnHouse, StaysSolidWhileLogsLandOnIt) {
    test::GameOnAssets game;
    game.startMatch();
    Movementparent& player = *game.movementOf(0);
    Newhouse& house = *player._newhouse;
    for (const Ref<GameObject>& t : house.floor) t->setActive(true);  // as if built up
    MeshRenderer* roof = house.floor.back()->getComponentInChildren<MeshRenderer>();
    ASSERT_TRUE(roof);
    auto faded = [&] {
        MaterialPtr m = roof->material();
        return m && m->renderQueue() == kQueueTransparent;
    };
    auto* follow = game->scene().findObjectOfType<CameraMovement>();
    ASSERT_TRUE(follow);
    Vec3 away = follow->offset();
    away.y = 0;
    // In the house's zone, on its far side: the house hides the player from the camera.
    const Vec3 behind = house.transform().position() + away.normalized() * 2.6f;
    auto standFor = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            player.transform().setPosition(behind);
            game.step();
        }
    };
    player.logindex = 20;  // a stack to deliver
    standFor(5.0 / 60);    // the camera's sweep meets the house's volume switched off
    bool everFaded = false;
    for (int i = 0; i < 60; ++i) {  // the stack leaves and its logs land
        standFor(1.0 / 60);
        everFaded |= faded();
    }
    EXPECT_FALSE(everFaded) << "the house fades while its owner delivers to it";
    EXPECT_EQ(player.logindex, 0) << "the stack was never delivered";
    standFor(2.5);
    EXPECT_TRUE(faded()) << "with nothing left to deliver, the house still hides the player";
}

}  // namespace
