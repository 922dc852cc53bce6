// The shipped houses, level by level: every tile of a house's shape is in its build list once,
// deliveries reveal exactly the tiles of the list in order, the floor first and the eaves last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "support/GameOnAssets.h"
#include "world/Newhouse.h"

using namespace hewn;

namespace {

constexpr float kFloorTop = 0.3f;  // floorboards and the doorstep
constexpr float kWallTop = 2.0f;   // eaves hang at the roof's foot, over the walls

class HouseShape : public ::testing::TestWithParam<int> {};

TEST_P(HouseShape, EveryTileIsRevealedOnceInBuildOrder) {
    test::GameSetup setup;
    setup.level = GetParam();
    test::GameOnAssets game(setup);
    auto houses = game->scene().findObjectsOfType<Newhouse>();
    ASSERT_GE(houses.size(), 2u) << "the player's house and at least one rival's";
    // The houses alone: no match to end or credit while every one of them is built up.
    Gamemanager* match = Gamemanager::instance;
    Gamemanager::instance = nullptr;
    for (Newhouse* house : houses) {
        SCOPED_TRACE(house->gameObject().name());
        GameObject* shape = house->gameObject().transform().find("Tiles")
                                ? &house->gameObject().transform().find("Tiles")->gameObject()
                                : nullptr;
        ASSERT_TRUE(shape);
        std::set<const GameObject*> listed;
        for (const Ref<GameObject>& t : house->floor) {
            ASSERT_TRUE(t);
            EXPECT_TRUE(listed.insert(t.get()).second) << t->name() << " is listed twice";
            EXPECT_FALSE(t->activeSelf()) << t->name() << " shows before it is built";
        }
        size_t inShape = 0;
        for (Transform* child : shape->transform().children()) {
            ++inShape;
            EXPECT_TRUE(listed.count(&child->gameObject()))
                << child->gameObject().name() << " is never revealed";
        }
        EXPECT_EQ(inShape, listed.size());

        const int n = static_cast<int>(house->floor.size());
        for (int first = 0; first < n; first += house->multiplie) {
            int got = -1;
            house->getpart([&](int32_t i) { got = i; });
            ASSERT_EQ(got, first);
            house->Changefloor(got, nullptr, {});
            const int shown = std::min(n, first + house->multiplie);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(house->floor[static_cast<size_t>(i)]->activeSelf(), i < shown)
                    << "tile " << i << " after the block at " << first;
        }
        // Bottom up: a floor first; last the eaves, hanging out over the walls.
        float wallsX = 0, wallsZ = 0;
        for (const Ref<GameObject>& t : house->floor) {
            const Vec3 p = t->transform().localPosition();
            if (p.y < kFloorTop || p.y > kWallTop) continue;  // the walls and corners
            wallsX = std::max(wallsX, std::abs(p.x));
            wallsZ = std::max(wallsZ, std::abs(p.z));
        }
        for (int i = 0; i < house->multiplie; ++i) {
            EXPECT_LT(house->floor[static_cast<size_t>(i)]->transform().localPosition().y,
                      kFloorTop);
            const Vec3 eave =
                house->floor[static_cast<size_t>(n - 1 - i)]->transform().localPosition();
            EXPECT_GT(eave.y, kWallTop);
            EXPECT_TRUE(std::abs(eave.x) > wallsX || std::abs(eave.z) > wallsZ)
                << "the last tiles hang over the walls";
        }
    }
    Gamemanager::instance = match;
}

INSTANTIATE_TEST_SUITE_P(Levels, HouseShape, ::testing::Range(0, 12));

}  // namespace
