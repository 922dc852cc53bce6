// Planting, regrowing and reviving the level's trees.
#include "world/Treemanager.h"

#include "platform/GameObject.h"

namespace hewn {

void Treemanager::reflect(FieldTable<Treemanager>& t) {
    t.field("_alltree", &Treemanager::_alltree)
        .field("treepos", &Treemanager::treepos)
        .field("treeused", &Treemanager::treeused)
        .field("treespawn", &Treemanager::treespawn);
}

void Treemanager::start() {}
void Treemanager::inittree() {}
void Treemanager::respawn() {}
void Treemanager::pushdeceasetree(GameObject&) {}
std::vector<std::string> Treemanager::plantingProblems(const Treemanager&) { return {}; }

}  // namespace hewn
