// A house of storeys: registers with the match, counts filled tiles, raises storeys and weighs
// itself for the rivals' house choice.
#pragma once

#include <cstdint>
#include <vector>

#include "match/noofcharcter.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "world/buildingparts.h"

namespace hewn {

class Floor;
class Gamemanager;
class GameObject;
class Movementparent;
class ParticleEffect;
class Transform;

class House : public Component {
  public:
    std::vector<buildingparts> _Parts;  // storeys, bottom first
    int32_t index = 0;                  // storey being filled; the storey count once complete
    int32_t increasetile = 0;           // tiles counted in the current storey
    Ref<Gamemanager> _manager;
    std::vector<noofcharcter> _allcharacter;
    int32_t totalnoofbrick = 0;
    int32_t totaltilefilled = 0;
    float _value = 0;  // the last weight
    Ref<ParticleEffect> _splash;

  private:
    bool played = false;  // completion reported

  public:
    Ref<Movementparent> _character;
    float logcollectspeed = 0;

  private:
    [[maybe_unused]] float time = 0;  // kept with its name; nothing reads it

  public:
    static void reflect(FieldTable<House>& t);

    void awake() override;
    void start() override;

    void checkchunks(GameObject* character);
    Floor* Check();
    Ref<Transform> returnnext(GameObject* _object);
    float CalculateWeight(GameObject* _temp);

    bool complete() const { return index >= static_cast<int32_t>(_Parts.size()); }
    bool completionReported() const { return played; }

  private:
    bool hasStorey(int32_t k) const { return k >= 0 && k < static_cast<int32_t>(_Parts.size()); }
    // Counts one tile; true when that filled the current storey (index has moved on).
    bool countTile();
    void raiseStorey(const buildingparts& storey);

    // The level's way of giving the storeys, read into _Parts when the house is created.
    std::vector<float> storeyinitvalues;
    std::vector<Ref<GameObject>> storeyparts;
};

}  // namespace hewn
