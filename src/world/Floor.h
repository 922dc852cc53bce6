// One tile of a storeyed house: a see-through placeholder until filled, then the solid tile.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

namespace hewn {

class GameObject;
class House;
class Material;
class MeshRenderer;

class Floor : public Component {
  public:
    Ref<GameObject> transparentpanel;  // shown while the tile is empty
    Ref<GameObject> floor;             // shown once filled
    bool isused = false;

  private:
    Ref<House> _house;

  public:
    Ref<MeshRenderer> _rend;    // root of the renderers recoloured on fill
    Ref<GameObject> character;  // the tile's owner

  private:
    [[maybe_unused]] bool hascount = false;  // kept with its name; nothing reads it
    Ref<GameObject> characterref;            // the previous owner, who loses the point on fill

  public:
    Ref<GameObject> colliders;  // optional blocking colliders

    static void reflect(FieldTable<Floor>& t);

    void start() override;
    void Changefloor(GameObject* _character, std::shared_ptr<Material> mat);
    void Spawncollider();

    House* house() const { return _house.get(); }

  private:
    // Every renderer under _rend takes mat, then fades from white to its colour.
    void recolour(const std::shared_ptr<Material>& mat);
};

}  // namespace hewn
