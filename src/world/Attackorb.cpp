// One tree's hits, fall, revival and the per-step claim reset.
#include "world/Attackorb.h"

#include "platform/GameObject.h"
#include "world/Treemanager.h"

namespace hewn {

void Attackorb::reflect(FieldTable<Attackorb>& t) {
    t.field("tree", &Attackorb::tree)
        .field("canhit", &Attackorb::canhit)
        .field("block", &Attackorb::block)
        .field("parent", &Attackorb::parent)
        .field("resetpoint", &Attackorb::resetpoint)
        .field("top", &Attackorb::top)
        .field("attacker", &Attackorb::attacker);
}

void Attackorb::start() {}
void Attackorb::fixedUpdate() { attacker.reset(); }
void Attackorb::update() {}
void Attackorb::deletetree() {}
void Attackorb::dug() {}
void Attackorb::Resettree() {}

}  // namespace hewn
