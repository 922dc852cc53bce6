// The rivals' house choice: the best weight from -1000, +2 for the rival's current house.
#include <gtest/gtest.h>

#include <vector>

#include "characters/AiPlayer.h"
#include "characters/CharacterScene.h"
#include "match/Gamemanager.h"
#include "world/Floor.h"
#include "world/House.h"

using namespace hewn;
using namespace hewn::test;

namespace {

struct HouseChoice : CharacterScene {
    Gamemanager* manager = nullptr;
    AiPlayer* rival = nullptr;

    HouseChoice() {
        // A manager that never wakes: only its house list is used.
        GameObject& holder = object("manager", {});
        holder.setActive(false);
        manager = &holder.addComponent<Gamemanager>();
        rival = &character<AiPlayer>("rival", {0, 0, 0});
    }
    // A house of `tiles` tiles, `filled` of them counted as filled, the first `owned` owned by
    // the rival. Its weight is 100 × owned / filled (100 with nothing filled) plus
    // 50 × (tiles − filled) / tiles, or −200 when the rival owns every tile.
    House& house(int tiles, int filled, int owned) {
        GameObject& o = object("house", {});
        auto& h = o.addComponent<House>();
        buildingparts storey;
        for (int i = 0; i < tiles; ++i) {
            GameObject& tile = object("tile", {}, &o.transform());
            auto& f = tile.addComponent<Floor>();
            if (i < owned) f.character = rival->gameObject().ref();
            storey._chunks.push_back(tile.ref());
        }
        h._Parts.push_back(storey);
        run(1);
        h.totaltilefilled = filled;
        manager->_allhouses.push_back(h.ref<House>());
        return h;
    }
    House* choose(House* current) {
        manager->Assignhouse(*rival, current);
        return rival->_houseassign.get();
    }
};

}  // namespace

TEST(Assignhouse, EqualWeightsGoToTheFirstUnlessTheSecondIsCurrent) {
    HouseChoice s;
    House& first = s.house(4, 0, 0);   // 150
    House& second = s.house(4, 0, 0);  // 150
    EXPECT_EQ(s.choose(nullptr), &first);
    EXPECT_EQ(s.choose(&second), &second);
}

TEST(Assignhouse, CurrentHouseIsKeptUnlessAnotherWeighsTwoMore) {
    {
        HouseChoice s;
        House& other = s.house(4, 0, 0);      // 150
        House& current = s.house(100, 3, 3);  // 148.5: 1.5 less
        EXPECT_EQ(s.choose(&current), &current);
        EXPECT_EQ(s.choose(nullptr), &other);
    }
    {
        HouseChoice s;
        House& other = s.house(4, 0, 0);     // 150
        House& current = s.house(20, 1, 1);  // 147.5: 2.5 less
        EXPECT_EQ(s.choose(&current), &other);
    }
}

TEST(Assignhouse, AnyWeightBeatsTheStartAndNoHouseChoosesNone) {
    HouseChoice s;
    s.rival->_houseassign = nullptr;
    EXPECT_EQ(s.choose(nullptr), nullptr);
    House& owned = s.house(2, 2, 2);  // -200: every tile is the rival's
    EXPECT_FLOAT_EQ(owned.CalculateWeight(&s.rival->gameObject()), -200);
    EXPECT_EQ(s.choose(nullptr), &owned);
}
