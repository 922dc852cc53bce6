// Stored values from an edited or damaged preference file, on the shipped game: balances stop at
// the 32-bit limits, out-of-range levels play and caption sanely, negative upgrade levels count as
// the first, no price is negative, and a huge cutting level keeps the chop clip's speed bounded.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "characters/PlayerMovement.h"
#include "platform/animation/Animator.h"
#include "platform/ui/Text.h"
#include "presentation/ButtonManager.h"
#include "support/GameOnAssets.h"

namespace {

using hewn::test::GameOnAssets;
using hewn::test::GameSetup;

std::string textAt(GameOnAssets& game, const std::string& path) {
    hewn::GameObject* obj = game->scene().find(path);
    auto* text = obj ? obj->getComponent<hewn::Text>() : nullptr;
    return text ? text->text : "<no text at " + path + ">";
}

TEST(StoredValues, TheBalanceStopsAtTheLimitWhenTheRewardLands) {
    struct Case {
        int32_t balance, incomeLevel;
    };
    const Case cases[] = {
        {INT_MAX, 0},
        {INT_MAX - 5, 3},
        {INT_MAX - 5, INT_MAX},  // the reward's coin count must not wrap either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("balance " + std::to_string(c.balance) + ", income level " +
                     std::to_string(c.incomeLevel));
        GameOnAssets game(
            GameSetup{0, 1, {{"price", c.balance}, {"pricelevel", c.incomeLevel}}, {}});
        game.startMatch();
        // Standing still until the clock runs out loses.
        game.manager().setRemainingTime(0.5f);
        game.seconds(1.5);
        ASSERT_TRUE(game.manager().stopped());
        const std::string reward = textAt(game, "Canvas/LosePanel/Reward/Amount");
        ASSERT_EQ(reward.substr(0, 1), "+");
        EXPECT_GT(std::stoll(reward.substr(1)), 0) << reward;
        auto claim = game.centreOf("Canvas/LosePanel/Claim");
        ASSERT_TRUE(claim);
        game.tap(*claim);
        game.seconds(3);
        EXPECT_EQ(game->prefs().getInt("price"), INT_MAX);
        EXPECT_EQ(game.manager().totalprice, INT_MAX);
    }
}

TEST(StoredValues, NegativeUpgradeLevelsCountAsTheFirstAndNoPurchaseAddsCoins) {
    struct Case {
        const char* key;
        int32_t level;
        const char* card;
    };
    const Case cases[] = {
        {"pricelevel", -5, "Canvas/Cards/Income"},
        {"pricelevel", INT_MIN, "Canvas/Cards/Income"},
        {"fastcuttinglevel", -1000, "Canvas/Cards/Cutting"},
        {"fastcuttinglevel", INT_MIN, "Canvas/Cards/Cutting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.level));
        GameOnAssets game(GameSetup{0, 1, {{"price", 50}, {c.key, c.level}}, {}});
        game.untilTapsTaken();
        const std::string card = c.card;
        EXPECT_EQ(textAt(game, card + "/Price"), "$100");
        EXPECT_EQ(textAt(game, card + "/Level"), "LVL 1");
        // 50 coins do not buy a card of 100: the tap changes nothing.
        auto centre = game.centreOf(card);
        ASSERT_TRUE(centre);
        game.tap(*centre);
        game.seconds(1);
        EXPECT_EQ(game->prefs().getInt("price"), 50);
        EXPECT_EQ(game->prefs().getInt(c.key), c.level);
    }
}

TEST(StoredValues, TheCuttingLevelKeepsTheChopSpeedBounded) {
    struct Case {
        int32_t level;
        float low, high;  // the chop clip's speed factor
    };
    const Case cases[] = {
        {2, 1.5f, 1.5f},
        {-1000, 1.0f, 1.0f},
        {INT_MAX, 1.5f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fastcuttinglevel " + std::to_string(c.level));
        GameOnAssets game(GameSetup{0, 1, {{"fastcuttinglevel", c.level}}, {}});
        auto* player = game->scene().findObjectOfType<hewn::PlayerMovement>();
        ASSERT_TRUE(player && player->_Anim);
        const float speed = player->_Anim->getFloat("cutting");
        EXPECT_GE(speed, c.low);
        EXPECT_LE(speed, c.high);
    }
}

TEST(StoredValues, AnOutOfRangeLevelPlaysCaptionsAndStoresSanely) {
    struct Case {
        int32_t level;
        const char* caption;
        int32_t next;
    };
    const Case cases[] = {
        {11, "LEVEL 12", 12},
        {500, "LEVEL 501", 501},
        {INT_MAX, "LEVEL 2147483648", INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored level " + std::to_string(c.level));
        GameOnAssets game(GameSetup{c.level, 1, {}, {}});
        game.untilTapsTaken();
        ASSERT_TRUE(game.manager().Levelno);
        EXPECT_EQ(game.manager().Levelno->text, c.caption);
        // The win flow, as the end of a won match runs it.
        game.manager().WIn();
        game.seconds(1.5);
        EXPECT_EQ(game->prefs().getInt("level"), c.next);
    }
}

}  // namespace
