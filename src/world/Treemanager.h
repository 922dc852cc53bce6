// The level's trees: plants 8 at scene start, then regrows or revives them every 4 or 5 s.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

namespace hewn {

class GameObject;
class Transform;

class Treemanager : public Component {
  public:
    static constexpr int kStandingTrees = 8;

    std::vector<TemplateRef> _alltree;       // tree templates, one drawn per planting
    std::vector<Ref<Transform>> treepos;     // free planting positions
    std::vector<Ref<GameObject>> treeused;   // felled trees waiting to be revived
    std::vector<Ref<GameObject>> treespawn;  // standing trees; rivals pick from these

    static void reflect(FieldTable<Treemanager>& t);

    void start() override;
    void inittree();
    void respawn();
    void pushdeceasetree(GameObject& tree);

    // What keeps a manager's data from planting its 8 opening trees (no template, too few
    // positions, empty entries); empty when the level is fine. The level validator reports these.
    static std::vector<std::string> plantingProblems(const Treemanager& manager);

  private:
    void scheduleRespawn(int32_t seconds);
    // Instantiates a drawn template at the position; false when the drawn entry is empty.
    bool plantAt(Transform& pos);
    void reviveOne();
    void dropEmptyPositions();
};

}  // namespace hewn
