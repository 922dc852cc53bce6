// Small physics scenes built in code: an engine with the physics system, shapes placed by one
// call, and a component that counts the contact callbacks it receives.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestEngine.h"

namespace hewn::test {

// Counts every contact callback and keeps the last collision with each other object.
class ContactLog : public Component {
  public:
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    std::vector<std::string> others;  // the other collider's object, per trigger callback
    Collision lastCollision;
    std::map<std::string, Collision> lastWith;  // by the other object's name
    void onTriggerEnter(Collider& c) override {
        ++triggerEnter;
        note(c);
    }
    void onTriggerStay(Collider& c) override {
        ++triggerStay;
        note(c);
    }
    void onTriggerExit(Collider& c) override {
        ++triggerExit;
        note(c);
    }
    void onCollisionEnter(const Collision& c) override {
        ++collisionEnter;
        keep(c);
    }
    void onCollisionStay(const Collision& c) override {
        ++collisionStay;
        keep(c);
    }
    void onCollisionExit(const Collision&) override { ++collisionExit; }

  private:
    void note(Collider& c) { others.push_back(c.gameObject().name()); }
    void keep(const Collision& c) {
        lastCollision = c;
        if (GameObject* o = c.gameObject()) lastWith[o->name()] = c;
    }
};

// Sets its body's velocity before every physics step, as a character controller does.
class VelocityDriver : public Component {
  public:
    Vec3 velocity;
    void fixedUpdate() override {
        if (auto* rb = gameObject().getComponent<Rigidbody>()) {
            Vec3 v = velocity;
            v.y = rb->velocity().y;
            rb->setVelocity(v);
        }
    }
};

// Counts physics steps.
class StepCounter : public Component {
  public:
    int steps = 0;
    void fixedUpdate() override { ++steps; }
};

struct PhysicsScene {
    std::unique_ptr<Engine> engine;
    Physics* physics = nullptr;

    PhysicsScene() {
        auto registry = std::make_shared<ComponentRegistry>();
        registerPhysicsComponents(*registry);
        engine = makeEngine(registry);
        physics = &addPhysics(*engine);
    }

    Scene& scene() { return engine->scene(); }
    void run(int frameCount) { frames(*engine, frameCount); }
    void runSeconds(double s) { frames(*engine, static_cast<int>(s / kFrame + 0.5)); }

    GameObject& object(const std::string& name, Vec3 at, Transform* parent = nullptr) {
        GameObject& o = scene().createObject(name, parent);
        o.transform().setPosition(at);
        return o;
    }
    // A static box (no body) of the given full size.
    BoxCollider& staticBox(const std::string& name, Vec3 center, Vec3 size, int layer = 0) {
        GameObject& o = object(name, center);
        o.setLayer(layer);
        auto& b = o.addComponent<BoxCollider>();
        b.size = size;
        return b;
    }
    GameObject& ground(float half = 20) {
        return staticBox("ground", {0, -0.5f, 0}, {2 * half, 1, 2 * half}).gameObject();
    }
    // A character: pivot at its feet, a frictionless upright capsule, rotation frozen.
    GameObject& character(const std::string& name, Vec3 feet, bool kinematic = false) {
        GameObject& o = object(name, feet);
        auto& rb = o.addComponent<Rigidbody>();
        rb.setConstraints(RigidbodyConstraints::FreezeRotation);
        rb.setIsKinematic(kinematic);
        auto& cap = o.addComponent<CapsuleCollider>();
        cap.center = {0, 1, 0};
        cap.radius = 0.5f;
        cap.height = 2;
        cap.setFriction(0);
        return o;
    }
};

}  // namespace hewn::test
