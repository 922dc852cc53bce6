// The shipped houses, level by level: every tile of a house's shape is in its build list once,
// deliveries reveal exactly the tiles of the list in order, the floor first and the eaves last;
// built, it reads as a cottage: tiles meet without seams and the roof stands out from the walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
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

struct Placed {
    const GameObject* tile;
    Vec3 position, euler, size;  // the look's size: its model's scale
    Color color;
};

std::vector<Placed> placedTiles(const Newhouse& house) {
    std::vector<Placed> out;
    for (const Ref<GameObject>& t : house.floor) {
        const Transform& look = *t->transform().children().front();
        auto* r = look.gameObject().getComponent<MeshRenderer>();
        const Material* m = r ? r->sharedMaterial().get() : nullptr;
        out.push_back({t.get(), t->transform().localPosition(), t->transform().localEulerAngles(),
                       look.localScale(), m ? m->color() : Color{}});
    }
    return out;
}

float luminance(Color c) {
    auto ch = [](float x) {
        return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * ch(c.r) + 0.7152f * ch(c.g) + 0.0722f * ch(c.b);
}

TEST_P(HouseShape, ABuiltHouseReadsAsACottage) {
    test::GameSetup setup;
    setup.level = GetParam();
    test::GameOnAssets game(setup);
    for (Newhouse* house : game->scene().findObjectsOfType<Newhouse>()) {
        SCOPED_TRACE(house->gameObject().name());
        const std::vector<Placed> tiles = placedTiles(*house);
        // Seams: a tile and its nearest neighbour along each of its own axes (same slant) meet.
        int seams = 0, pairs = 0;
        std::string where;
        for (const Placed& a : tiles) {
            const Quat turn = Quat::euler(a.euler);
            for (int axis = 0; axis < 3; ++axis) {
                float nearest = 1e9f, reach = 0;
                const GameObject* other = nullptr;
                for (const Placed& b : tiles) {
                    if (&a == &b || distance(a.euler, b.euler) > 1e-2f) continue;
                    const Vec3 d = turn.inverse() * (b.position - a.position);
                    const float along[3] = {d.x, d.y, d.z};
                    const float off =
                        std::abs(along[(axis + 1) % 3]) + std::abs(along[(axis + 2) % 3]);
                    const float gap = std::abs(along[axis]);
                    if (off > 2e-3f || gap < 1e-4f || gap >= nearest) continue;
                    const float sa[3] = {a.size.x, a.size.y, a.size.z},
                                sb[3] = {b.size.x, b.size.y, b.size.z};
                    nearest = gap;
                    reach = (sa[axis] + sb[axis]) / 2;
                    other = b.tile;
                }
                if (nearest > 1e8f) continue;
                ++pairs;
                // A space as wide as half a tile is a room, not a seam.
                if (nearest > reach + 1e-3f && nearest < reach * 1.5f) {
                    ++seams;
                    where += " " + a.tile->name() + "-" + other->name() + " by " +
                             std::to_string(nearest - reach) + " along " + "xyz"[axis] + ";";
                }
            }
        }
        EXPECT_GE(pairs, static_cast<int>(tiles.size())) << "too few neighbours found";
        EXPECT_EQ(seams, 0) << "tiles that leave a gap to their neighbour:" << where;
        // The roof (the slanted tiles) against the walls (upright ones between floor and roof):
        // the colour most of each is made of.
        auto most = [&](bool slanted) {
            std::map<std::array<float, 3>, int> count;
            for (const Placed& t : tiles) {
                const bool slant = std::abs(t.euler.x) > 1;
                const bool wall = !slant && t.position.y > kFloorTop && t.position.y < kWallTop;
                if (slanted ? slant : wall) ++count[{t.color.r, t.color.g, t.color.b}];
            }
            auto it = std::max_element(count.begin(), count.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
            return it == count.end() ? Color{} : Color{it->first[0], it->first[1], it->first[2], 1};
        };
        const double lr = luminance(most(true)), lw = luminance(most(false));
        EXPECT_GE((std::max(lr, lw) + 0.05) / (std::min(lr, lw) + 0.05), 3.0)
            << "the roof does not stand out from the walls";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, HouseShape, ::testing::Range(0, 12));

}  // namespace
