// Small scenes for the level-world tests: an engine with physics, tweens and input, objects
// built in code, and a look at the random draws the next call will make.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/GameComponents.h"
#include "match/Gamemanager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/InputSetup.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/tween/TweenSetup.h"
#include "platform/tween/Tweens.h"
#include "support/TestEngine.h"

namespace hewn::test {

inline std::unique_ptr<Engine> makeWorldEngine() {
    auto registry = std::make_shared<ComponentRegistry>();
    registerAllComponents(*registry);
    if (!registry->find("Rigidbody")) registerPhysicsComponents(*registry);
    auto engine = makeEngine(registry, fixtures() / "world");
    addPhysics(*engine);
    addTweens(*engine);
    addInput(*engine);
    return engine;
}

// An inactive object, so that fields can be set before its components are created.
inline GameObject& inactiveObject(Engine& e, const std::string& name, Transform* parent = nullptr) {
    GameObject& o = e.scene().createObject(name, parent);
    o.setActive(false);
    return o;
}

inline GameObject& objectAt(Engine& e, const std::string& name, Vec3 position,
                            Transform* parent = nullptr) {
    GameObject& o = e.scene().createObject(name, parent);
    o.transform().setPosition(position);
    return o;
}

// A match with the given competitors and nothing else: no level placed, no labels. It starts
// with the next frame; the engine needs a preference store.
inline Gamemanager& quietMatch(Engine& e, const std::vector<GameObject*>& competitors) {
    GameObject& o = inactiveObject(e, "Match");
    auto& gm = o.addComponent<Gamemanager>();
    gm.creatives = true;
    gm._Levelname = {"templates/Empty"};
    gm.leveltime = {90};
    gm.namespos.resize(competitors.size());
    gm._allnames.resize(competitors.size());
    o.setActive(true);
    for (GameObject* c : competitors) gm._allcharcter.push_back(noofcharcter{c->ref(), 0});
    return gm;
}

// How many attempts the next respawn will draw (its delay is drawn first).
inline int32_t nextRespawnAttempts(const Engine& e) {
    Random probe = const_cast<Engine&>(e).random();
    probe.range(4, 6);
    return probe.range(2, 4);
}

// Spends draws until the next respawn draws `attempts` attempts.
inline void arrangeRespawnAttempts(Engine& e, int32_t attempts) {
    while (nextRespawnAttempts(e) != attempts) e.random().next();
}

}  // namespace hewn::test
