// The four movements of a log, each a routine: pop-out, pickup flight, delivery flight, drop.
#include "characters/Log.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tweens.h"

namespace hewn::characters {

namespace {
constexpr float kPopOutTime = 0.2f;
constexpr float kPickupRate = 2.0f;    // t gained per second of the pickup flight
constexpr float kDeliveryRate = 3.0f;  // t gained per second of the rise and the flight
constexpr float kArrival = 0.8f;       // share of the flight at which the log counts as arrived
constexpr double kDropPhase = 1.0;
}  // namespace

void Log::start() {
    startRoutine(popout());
}

Routine Log::popout() {
    collect = true;
    float r = static_cast<float>(engine().random().range(1, 3));
    if (auto* tweens = engine().system<Tweens>()) {
        Transform& t = transform();
        tweens->move(t, t.position() + t.up().normalized() * r, kPopOutTime);
    }
    co_await wait(kPopOutTime);
    collect = false;
}

Routine Log::MOve(Ref<Transform> point, Action makeparent) {
    Ref<Log> self = ref<Log>();
    collect = true;
    setFlying(true);
    float t = 0;
    while (t <= 1) {
        // The log may be gone by the time the routine resumes.
        if (!self) co_return;
        t += kPickupRate * static_cast<float>(engine().time().deltaTime);
        if (point) {
            Transform& tr = transform();
            float k = clamp01(t);
            tr.setPosition(lerp(tr.position(), point->position(), k));
            tr.setRotation(slerp(tr.rotation(), point->rotation(), k));
        }
        // Dropped meanwhile: stays where it is.
        if (!collect) co_return;
        co_await next_frame();
    }
    if (!self) co_return;
    if (point) transform().setPositionAndRotation(point->position(), point->rotation());
    if (makeparent) makeparent();
}

Routine Log::SimpleMOve(Ref<Transform> point, Action _action) {
    Ref<Log> self = ref<Log>();
    transform().setParent(nullptr);
    float t = 0;
    // The rise: the height gained depends on the frame rate.
    while (t <= 1) {
        if (!self) co_return;
        t += kDeliveryRate * static_cast<float>(engine().time().deltaTime);
        Vec3 p = transform().position();
        transform().setPosition(lerp(p, p + Vec3::up(), clamp01(t)));
        co_await next_frame();
    }
    t = 0;
    while (true) {
        if (!self) co_return;
        t += kDeliveryRate * static_cast<float>(engine().time().deltaTime);
        if (point) {
            Transform& tr = transform();
            float k = clamp01(t);
            tr.setPosition(lerp(tr.position(), point->position(), k));
            tr.setRotation(slerp(tr.rotation(), point->rotation(), k));
        }
        co_await next_frame();
        if (!self) co_return;
        // Arrived: called back once, even when t passes 1 in the same frame.
        if (t > kArrival && !hasinvoke) {
            hasinvoke = true;
            if (_action) _action();
            co_return;
        }
        if (t > 1) co_return;
    }
}

void Log::Reassignlog() {
    transform().setParent(nullptr);
    if (auto* body = gameObject().getComponent<Rigidbody>()) body->removeAllConstraints();
    setFlying(false);
    startRoutine(reassignlog());
}

Routine Log::reassignlog() {
    co_await wait(kDropPhase);
    collect = false;
    co_await wait(kDropPhase);
    if (auto* body = gameObject().getComponent<Rigidbody>())
        body->setConstraints(RigidbodyConstraints::FreezeRotation);
}

void Log::setFlying(bool flying) {
    if (auto* body = gameObject().getComponent<Rigidbody>()) body->setIsKinematic(flying);
    gameObject().forEachComponent<Collider>([flying](Collider& c) { c.setEnabled(!flying); });
}

void Log::reflect(FieldTable<Log>& t) {
    t.field("collect", &Log::collect).field("buff", &Log::buff);
}

}  // namespace hewn::characters
