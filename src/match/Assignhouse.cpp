// The rivals' house choice, a method of the match manager that only rivals call.
#include "characters/AiPlayer.h"
#include "match/Gamemanager.h"
#include "world/House.h"

namespace hewn {

namespace {
constexpr float kNoChoice = -1000.0f;
constexpr float kCurrentHouseBonus = 2.0f;  // keeps a rival on its house unless another weighs more
}  // namespace

void Gamemanager::Assignhouse(AiPlayer& temp, House* _assign) {
    float best = kNoChoice;
    House* chosen = nullptr;
    for (const Ref<House>& entry : _allhouses) {
        House* house = entry.get();
        if (!house) continue;
        float weight = house->CalculateWeight(&temp.gameObject());
        if (house == _assign) weight += kCurrentHouseBonus;
        // Strictly greater: on equal weights the earlier house stays chosen.
        if (weight > best) {
            best = weight;
            chosen = house;
        }
    }
    temp._houseassign = chosen ? chosen->ref<House>() : Ref<House>();
}

}  // namespace hewn
