// The house characters fill in a match: each delivered log reveals the next block of tiles and
// scores one point per tile; the last tile ends the match.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hewn {

class CapsuleCollider;
class Collider;
class GameObject;
class ParticleEffect;
class Transform;

class Newhouse : public Component {
  public:
    std::vector<Ref<GameObject>> floor;  // tiles in reveal order, inactive until revealed
    int32_t index = 0;                   // first tile of the next block to hand out
    int32_t multiplie = 5;               // tiles per delivered log
    Ref<CapsuleCollider> _controller;    // the house's capsule mover
    Ref<Transform> Aipos;                // where rivals walk to deliver
    std::string mat1;                    // shader name
    Ref<ParticleEffect> dust;            // puffs where a delivered log lands
    Ref<Collider> seethrough;            // the tiles' fade volume: off while the player delivers

    static void reflect(FieldTable<Newhouse>& t);

    // Reserves the next block; calls _no with its first index. None once the house is used up.
    Ref<Transform> getpart(const std::function<void(int32_t)>& _no);
    // Reveals the block starting at startval and credits _character one point per tile.
    void Changefloor(int32_t startval, GameObject* _character, Color _col);

    void update() override;
    // True while the follow camera may fade this house.
    bool fadable() const;

  private:
    void popIn(GameObject& tile);
    bool ownerDelivering() const;

    float solidFor_ = 0;  // seconds the house stays solid after its owner leaves its zone
};

}  // namespace hewn
