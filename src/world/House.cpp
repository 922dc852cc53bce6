// Storeyed house: registration, tile counting, storey rise, next tile and weight.
#include "world/House.h"

#include <string>

#include "characters/Movementparent.h"
#include "match/Gamemanager.h"
#include "platform/core/Charconv.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/ParticleEffect.h"
#include "platform/tween/Tweens.h"
#include "world/Floor.h"

namespace hewn {

namespace {
constexpr float kRiseSeconds = 0.2f;
constexpr float kAllOwnedWeight = -200.0f;

// A float as plain text, the shortest form that reads back the same ("150", "77.5").
std::string plain(float v) {
    return shortestText(v);
}

// Null for an empty reference as well as for an object without a Floor, so callers need one test.
Floor* floorOf(const Ref<GameObject>& tile) {
    return tile ? tile->getComponent<Floor>() : nullptr;
}
}  // namespace

void House::reflect(FieldTable<House>& t) {
    t.field("index", &House::index)
        .field("increasetile", &House::increasetile)
        .field("_manager", &House::_manager)
        .field("totalnoofbrick", &House::totalnoofbrick)
        .field("totaltilefilled", &House::totaltilefilled)
        .field("_value", &House::_value)
        .field("_splash", &House::_splash)
        .field("_character", &House::_character)
        .field("logcollectspeed", &House::logcollectspeed)
        // Storeys as level data: one height and one storey object each; the tiles are the
        // Floors under the storey object, in hierarchy order.
        .field("storeyinitvalues", &House::storeyinitvalues)
        .field("storeyparts", &House::storeyparts);
}

void House::awake() {
    // Storeys already in _Parts win; the level data is read only when there are none.
    if (!_Parts.empty()) return;
    for (size_t i = 0; i < storeyparts.size(); ++i) {
        buildingparts storey;
        storey.initvalue = i < storeyinitvalues.size() ? storeyinitvalues[i] : 0.0f;
        storey.parts = storeyparts[i];
        // A storey without an object still gets its entry, with no tiles, so storey numbers keep
        // matching storeyparts.
        if (GameObject* o = storeyparts[i].get())
            for (Floor* f : o->getComponentsInChildren<Floor>(true))
                storey._chunks.push_back(f->gameObject().ref());
        _Parts.push_back(std::move(storey));
    }
}

void House::start() {
    if (auto* manager = scene().findObjectOfType<Gamemanager>()) {
        _manager = manager->ref<Gamemanager>();
        manager->_allhouses.push_back(ref<House>());
    }
    for (auto& storey : _Parts) totalnoofbrick += static_cast<int32_t>(storey._chunks.size());
}

// The caller must have checked hasStorey(index), since _Parts is indexed unguarded. In a storey of
// three tiles the first two calls return false; the third moves index on, sets increasetile back
// to 0 and returns true.
bool House::countTile() {
    ++increasetile;
    ++totaltilefilled;
    if (increasetile < static_cast<int32_t>(_Parts[static_cast<size_t>(index)]._chunks.size()))
        return false;
    ++index;
    increasetile = 0;
    return true;
}

void House::checkchunks(GameObject*) {
    // A complete house has no storey left to count into.
    if (!hasStorey(index)) return;
    // index has already moved on when countTile returns true, so this raises the storey above the
    // one just filled; after the last storey there is none to raise.
    if (countTile() && hasStorey(index)) raiseStorey(_Parts[static_cast<size_t>(index)]);
    if (complete() && !played && _splash) {
        _splash->play();
        played = true;
        if (_manager) _manager->Finishhouse();
    }
}

// Counts a tile just as checkchunks does, so calling both for one fill would count it twice. It
// raises nothing, and returns the first tile of the next storey only when this count filled the
// current one.
Floor* House::Check() {
    if (!hasStorey(index)) return nullptr;
    if (!countTile() || !hasStorey(index)) return nullptr;
    const auto& chunks = _Parts[static_cast<size_t>(index)]._chunks;
    return chunks.empty() ? nullptr : floorOf(chunks.front());
}

void House::raiseStorey(const buildingparts& storey) {
    GameObject* parts = storey.parts.get();
    if (!parts) return;
    parts->setActive(true);
    Tweens::of(engine()).moveLocalY(parts->transform(), storey.initvalue, kRiseSeconds);
}

Ref<Transform> House::returnnext(GameObject* _object) {
    if (hasStorey(index))
        for (auto& tile : _Parts[static_cast<size_t>(index)]._chunks)
            if (Floor* f = floorOf(tile); f && !f->isused) return tile->transformRef();
    // With no unused tile in the current storey, the whole house is searched from the bottom for a
    // tile whose owner is not _object, so a rival's tile can be the answer.
    for (auto& storey : _Parts)
        for (auto& tile : storey._chunks)
            if (Floor* f = floorOf(tile); f && f->character.get() != _object)
                return tile->transformRef();
    return {};
}

// Adds the share of filled tiles owned by _temp, times 100, to the share of tiles still unfilled,
// times 50. With 10 tiles, 4 filled and 1 owned, 1/4 gives 25 and 6/10 gives 30, so the weight is
// 55. An untouched house gets 100 + 50 = 150.
float House::CalculateWeight(GameObject* _temp) {
    int32_t owned = 0;
    for (auto& storey : _Parts)
        for (auto& tile : storey._chunks)
            if (Floor* f = floorOf(tile); f && f->character.get() == _temp) ++owned;
    const float S = static_cast<float>(owned);
    const float F = static_cast<float>(totaltilefilled);
    const float T = static_cast<float>(totalnoofbrick);
    float w = F < 1 ? 100.0f : S / F * 100.0f;
    engine().log().info("weight1" + plain(w));
    if (totalnoofbrick != 0) w += (T - F) / T * 50.0f;  // a house without tiles scores -200 below
    engine().log().info("weight2" + plain(w));
    if (owned == totalnoofbrick) w = kAllOwnedWeight;
    _value = w;
    return w;
}

}  // namespace hewn
