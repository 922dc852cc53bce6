// On the shipped game a won match bursts its confetti around the player, wherever the player
// stands when it wins, not at a fixed spot of the field.
#include <gtest/gtest.h>

#include "support/GameOnAssets.h"

using namespace hewn;

namespace {

TEST(WinBurst, ConfettiBurstsAroundTheWinner) {
    for (const Vec3 at : {Vec3{-9, 0, 6}, Vec3{8, 0, 14}}) {
        test::GameOnAssets game;
        game.startMatch();
        Transform& player = game.movementOf(0)->transform();
        player.setPosition(at);
        game.step();
        game.manager().Calculateprogress(player.gameObject(), nullptr);  // a point ahead
        game.manager().setRemainingTime(0.05f);
        game.seconds(1.5);
        ASSERT_TRUE(game.manager().stopped());
        GameObject* confetti = game.manager().CONFETTI.get();
        ASSERT_TRUE(confetti);
        EXPECT_TRUE(confetti->activeInHierarchy()) << "no burst on the win";
        Vec3 off = confetti->transform().position() - player.position();
        off.y = 0;
        EXPECT_LT(off.length(), 1.0f) << "the burst is " << off.length() << " m from the winner";
    }
}

}  // namespace
