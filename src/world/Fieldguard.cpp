// Nobody falls for ever: a character under the field is put back on the last ground it stood on.
#include "world/Fieldguard.h"

#include "characters/Movementparent.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace hewn {

namespace {
// The probe for ground underfoot: from a little above the feet to a little below.
constexpr float kProbeLift = 0.3f;
constexpr float kProbeReach = 0.6f;
// Each character's ground is probed every this many steps, the characters in turn: a place
// stood on a few steps ago is as good a place to be put back as the last one.
constexpr size_t kProbeEvery = 4;
}  // namespace

void Fieldguard::reflect(FieldTable<Fieldguard>& t) {
    t.field("belowground", &Fieldguard::belowground);
}

void Fieldguard::start() {
    // Every character is placed with the scene and its level; none comes later.
    for (Movementparent* m : scene().findObjectsOfType<Movementparent>())
        watched.push_back({m->ref<Movementparent>(), m->transform().position()});
}

void Fieldguard::fixedUpdate() {
    Physics* physics = engine().system<Physics>();
    ++steps_;
    for (size_t i = 0; i < watched.size(); ++i) {
        Watched& w = watched[i];
        Movementparent* m = w.character.get();
        if (!m) continue;
        const Vec3 at = m->transform().position();
        if (at.y < belowground) {
            putBack(w);
            continue;
        }
        if ((steps_ + i) % kProbeEvery != 0) continue;
        // Characters are on the layer the default ray mask leaves out: the ray sees the ground.
        if (physics && physics->raycast(at + Vec3::up() * kProbeLift, Vec3{0, -1, 0}, kProbeReach))
            w.stood = at;
    }
}

void Fieldguard::putBack(Watched& w) {
    GameObject& obj = w.character->gameObject();
    engine().log().info("put back on the field: " + obj.name());
    if (Rigidbody* rb = obj.getComponent<Rigidbody>()) {
        rb->setPosition(w.stood);
        rb->setVelocity(Vec3::zero());
        rb->setAngularVelocity(Vec3::zero());
    } else {
        obj.transform().setPosition(w.stood);
    }
    if (NavMeshAgent* agent = obj.getComponent<NavMeshAgent>()) agent->warp(w.stood);
}

}  // namespace hewn
