// Small character scenes built in code: an engine with physics, tweens, input, haptics and
// animation, and one call each for ground, characters, trees, logs and house zones.
#pragma once

#include <memory>
#include <string>

#include "characters/Log.h"
#include "characters/Movementparent.h"
#include "game/GameComponents.h"
#include "platform/animation/AnimationSetup.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/InputSetup.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/TweenSetup.h"
#include "platform/tween/Tweens.h"
#include "support/TestEngine.h"
#include "world/Attackorb.h"
#include "world/Newhouse.h"

namespace hewn::test {

// Counts physics ticks.
class TickCounter : public Component {
  public:
    int ticks = 0;
    void fixedUpdate() override { ++ticks; }
};

struct CharacterScene {
    std::unique_ptr<Engine> engine;
    Physics* physics = nullptr;
    Input* input = nullptr;
    Haptics* haptics = nullptr;

    CharacterScene() {
        auto registry = std::make_shared<ComponentRegistry>();
        registerAllComponents(*registry);
        engine = makeEngine(registry);
        physics = &addPhysics(*engine);
        addTweens(*engine);
        input = &addInput(*engine);
        haptics = &addHaptics(*engine);
        addAnimation(*engine);
        EngineHost(*engine).setDevKeys(true);
        counter = &scene().createObject("ticks").addComponent<TickCounter>();
    }
    TickCounter* counter = nullptr;

    Scene& scene() { return engine->scene(); }
    void run(int frameCount, double dt = kFrame) { frames(*engine, frameCount, dt); }
    void runSeconds(double s, double dt = kFrame) { run(static_cast<int>(s / dt + 0.5), dt); }
    // Frames until n more physics ticks have run.
    void ticks(int n) {
        int until = counter->ticks + n;
        while (counter->ticks < until) run(1);
    }

    GameObject& object(const std::string& name, Vec3 at, Transform* parent = nullptr) {
        GameObject& o = scene().createObject(name, parent);
        o.transform().setPosition(at);
        return o;
    }
    GameObject& ground(float half = 30) {
        GameObject& o = object("ground", {0, -0.5f, 0});
        o.addComponent<BoxCollider>().size = {2 * half, 1, 2 * half};
        return o;
    }

    // A character facing `yaw` degrees (0 is +Z): an upright frictionless capsule from its feet
    // to 2 units up, rotation frozen, its pivot kPivot above the feet, a log anchor on its back.
    // Fields are set in `setup` before it wakes.
    static constexpr float kPivot = 0.5f;
    template <class T, class Setup>
    T& character(const std::string& name, Vec3 feet, float yaw, Setup&& setup) {
        GameObject& o = object(name, feet + Vec3{0, kPivot, 0});
        o.transform().setRotation(Quat::angleAxis(yaw, Vec3::up()));
        o.setActive(false);
        auto& rb = o.addComponent<Rigidbody>();
        rb.setConstraints(RigidbodyConstraints::FreezeRotation);
        auto& cap = o.addComponent<CapsuleCollider>();
        cap.center = {0, 1 - kPivot, 0};
        cap.radius = 0.4f;
        cap.height = 2;
        cap.setFriction(0);
        GameObject& anchor = object(name + "/anchor", {}, &o.transform());
        anchor.transform().setLocalPosition({0, 1.5f - kPivot, -0.5f});
        T& c = o.addComponent<T>();
        c.loginitpoint = anchor.transformRef();
        c.yvalue = 0.3f;
        c.zvalue = 0.4f;
        setup(c);
        o.setActive(true);
        return c;
    }
    template <class T>
    T& character(const std::string& name, Vec3 feet, float yaw = 0) {
        return character<T>(name, feet, yaw, [](T&) {});
    }

    // A log that is free at once (no pop-out): a body, a pickup trigger and a solid capsule.
    characters::Log& freeLog(Vec3 at) {
        GameObject& o = object("log", at);
        auto& rb = o.addComponent<Rigidbody>();
        rb.setIsKinematic(true);
        auto& trigger = o.addComponent<SphereCollider>();
        trigger.radius = 0.6f;
        trigger.setIsTrigger(true);
        auto& solid = o.addComponent<CapsuleCollider>();
        solid.radius = 0.15f;
        solid.height = 1;
        solid.direction = 0;
        auto& item = o.addComponent<characters::Log>();
        run(1);  // starts the pop-out, which is cut short here
        item.stopAllRoutines();
        Tweens::of(*engine).kill(o);
        o.transform().setPosition(at);
        item.collect = false;
        return item;
    }

    // A cuttable tree standing on its own root: the trigger sits on the Attackorb's object.
    Attackorb& tree(Vec3 at, int blocks = 3) {
        GameObject& root = object("tree", at);
        root.setActive(false);
        GameObject& orbObject = object("orb", at, &root.transform());
        auto& trigger = orbObject.addComponent<BoxCollider>();
        trigger.size = {1.5f, 3, 1.5f};
        trigger.center = {0, 1.5f, 0};
        trigger.setIsTrigger(true);
        auto& orb = orbObject.addComponent<Attackorb>();
        Transform* below = &root.transform();
        for (int i = 0; i < blocks; ++i) {
            GameObject& b = object("block", at + Vec3{0, float(i), 0}, below);
            object("piece", at + Vec3{0, float(i), 0}, &b.transform());
            orb.tree.push_back(b.ref());
        }
        GameObject& crown = object("crown", at + Vec3{0, float(blocks), 0}, &root.transform());
        orb.top = crown.ref();
        orb.parent = root.transformRef();
        root.setActive(true);
        return orb;
    }

    // A house zone: a trigger box and `tiles` inactive tiles, `multiplie` per log.
    Newhouse& house(Vec3 at, int tiles, int perLog = 1) {
        GameObject& o = object("house", at);
        o.setActive(false);
        auto& zone = o.addComponent<BoxCollider>();
        zone.size = {4, 3, 4};
        zone.center = {0, 1.5f, 0};
        zone.setIsTrigger(true);
        auto& h = o.addComponent<Newhouse>();
        h.multiplie = perLog;
        for (int i = 0; i < tiles; ++i) {
            GameObject& tile =
                object("tile", at + Vec3{float(i % 5), 4, float(i / 5)}, &o.transform());
            tile.setActive(false);
            h.floor.push_back(tile.ref());
        }
        GameObject& approach = object("aipos", at + Vec3{0, 0, -3}, &o.transform());
        h.Aipos = approach.transformRef();
        o.setActive(true);
        return h;
    }

    // Hands n logs to a character as pickups do, and lets them reach their slots.
    void give(Movementparent& c, int n) {
        for (int i = 0; i < n; ++i) {
            characters::Log& item = freeLog(c.transform().position() + Vec3{0, 6, 0});
            item.collect = true;
            c.spawnlogpoint(item);
        }
        run(40);
    }
};

}  // namespace hewn::test
