// The shared character behaviour: contacts with trees, logs, houses and other characters.
#include "characters/Movementparent.h"

#include "characters/AiPlayer.h"
#include "characters/Log.h"
#include "characters/PlayerMovement.h"

namespace hewn {

void Movementparent::Stopmoving(Attackorb&) {}
void Movementparent::gamestop() {}
void Movementparent::Sweephammer() {}
void Movementparent::stophaptic() {}
void Movementparent::Makefloor(Newhouse&) {}
void Movementparent::ishit() {}
void Movementparent::spawnlogpoint(characters::Log&) {}
void Movementparent::Killtree() {}
void Movementparent::canhit() {}
Routine Movementparent::reassignfall() {
    co_return;
}
void Movementparent::start() {}
void Movementparent::onTriggerStay(Collider&) {}
void Movementparent::onCollisionEnter(const Collision&) {}

template <class T>
void Movementparent::reflectShared(FieldTable<T>& t) {
    t.template field<Ref<Transform>>("loginitpoint", &Movementparent::loginitpoint)
        .template field<float>("yvalue", &Movementparent::yvalue)
        .template field<float>("zvalue", &Movementparent::zvalue)
        .template field<Ref<Transform>>("log", &Movementparent::log)
        .template field<TemplateRef>("cutlog", &Movementparent::cutlog)
        .template field<int32_t>("logindex", &Movementparent::logindex)
        .template resource<std::string>("_col", &Movementparent::_col)
        .template field<bool>("isfall", &Movementparent::isfall)
        .template field<Color>("textcolor", &Movementparent::textcolor)
        .template field<bool>("ishaptic", &Movementparent::ishaptic)
        .template resource<std::string>("outlinemat", &Movementparent::outlinemat)
        .template field<float>("_timetobuild", &Movementparent::_timetobuild);
}

void Movementparent::reflect(FieldTable<Movementparent>& t) {
    reflectShared(t);
}

template void Movementparent::reflectShared(FieldTable<PlayerMovement>&);
template void Movementparent::reflectShared(FieldTable<AiPlayer>&);

}  // namespace hewn
