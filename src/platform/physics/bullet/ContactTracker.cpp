// Enter / stay / exit from consecutive steps, delivered to every component of both objects.
#include "platform/physics/bullet/ContactTracker.h"

#include <exception>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/debug/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace hewn::bullet {

// Pairs survive from step to step; only their per-step state is reset. The fresh flag is left
// alone because endStep clears it once Enter is queued. Emptying the contacts here also means that
// a pair which ends in endStep reports its Exit without contact points.
void ContactTracker::beginStep() {
    for (auto& [key, p] : pairs_) {
        p.seen = false;
        p.quiet = false;
        p.contacts.clear();
    }
}

void ContactTracker::touch(const TrackedSide& a, const TrackedSide& b, bool trigger,
                           const RawContact* contact) {
    // Ordering by serial gives a pair one key whichever way round it is reported: sides 9 and 4
    // are stored as 4 and 9, with 4 as side A. The trigger flag is part of the key, so a pair that
    // turns from solid to trigger ends as one pair and begins as another.
    bool swap = b.serial < a.serial;
    const TrackedSide& lo = swap ? b : a;
    const TrackedSide& hi = swap ? a : b;
    auto [it, inserted] = pairs_.try_emplace(Key{lo.serial, hi.serial, trigger});
    Pair& p = it->second;
    if (inserted) {
        p.trigger = trigger;
        p.fresh = true;
    }
    // Both sides are stored again on each touch, because their velocities belong to the current
    // step.
    p.a = lo;
    p.b = hi;
    p.seen = true;
    if (!contact) return;
    RawContact c = *contact;
    // The contact was measured with the sides the other way round, so its points trade places and
    // its normal turns about to point from the new B toward the new A.
    if (swap) {
        std::swap(c.pointOnA, c.pointOnB);
        c.normalOnB = -c.normalOnB;
    }
    p.contacts.push_back(c);
}

void ContactTracker::keepQuiet(uint64_t a, uint64_t b, bool trigger) {
    auto it = pairs_.find(Key{std::min(a, b), std::max(a, b), trigger});
    // An unknown pair is not created, so sleeping bodies cannot cause an Enter.
    if (it == pairs_.end()) return;
    it->second.seen = true;
    it->second.quiet = true;
}

// A pair touched in steps 1 and 2 but not in 3 queues Enter and Stay, then Stay, then Exit. Events
// hold copies of the pair, so erasing it after queueing its Exit is fine.
void ContactTracker::endStep() {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Pair& p = it->second;
        if (!p.seen) {
            queue(Phase::Exit, p);
            it = pairs_.erase(it);
            continue;
        }
        if (p.fresh) queue(Phase::Enter, p);
        if (!p.quiet) queue(Phase::Stay, p);
        p.fresh = false;
        ++it;
    }
}

void ContactTracker::drop(uint64_t serial) {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        auto [a, b, trigger] = it->first;
        if (a != serial && b != serial) {
            ++it;
            continue;
        }
        // A pair that never reported Enter needs no Exit either.
        if (!it->second.fresh) {
            // The last step's points may still be here, so they are cleared to make this Exit look
            // like one from endStep.
            it->second.contacts.clear();
            queue(Phase::Exit, it->second);
        }
        it = pairs_.erase(it);
    }
}

void ContactTracker::clear() {
    pairs_.clear();
    queue_.clear();
}

void ContactTracker::deliver() {
    if (delivering_) return;
    delivering_ = true;
    while (!queue_.empty()) {
        // The event leaves the queue before any callback runs, since a callback may lead to more
        // events being queued or to the queue being cleared.
        Event e = std::move(queue_.front());
        queue_.pop_front();
        deliverEvent(e);
    }
    delivering_ = false;
}

void ContactTracker::deliverEvent(const Event& e) {
    deliverSide(e, true);
    deliverSide(e, false);
}

namespace {

// The collision as one side sees it: the other collider, normals toward this side.
Collision collisionFor(const TrackedSide& self, const TrackedSide& other,
                       const std::vector<RawContact>& contacts, bool selfIsA) {
    Collision c;
    c.collider = other.collider;
    if (Rigidbody* rb = other.collider->attachedRigidbody()) c.rigidbody = rb->ref<Rigidbody>();
    // Velocity of the other side as seen from this one: if self falls at (0, -5, 0) onto something
    // at rest, the result is (0, 5, 0).
    c.relativeVelocity = other.velocity - self.velocity;
    c.contacts.reserve(contacts.size());
    for (const RawContact& r : contacts) {
        ContactPoint p;
        // Each side gets the point on the other collider's surface. The stored normal already
        // points toward A, so only side B needs it negated.
        p.point = selfIsA ? r.pointOnB : r.pointOnA;
        p.normal = selfIsA ? r.normalOnB : -r.normalOnB;
        p.separation = r.distance;
        p.thisCollider = self.collider;
        p.otherCollider = other.collider;
        c.contacts.push_back(std::move(p));
    }
    return c;
}

}  // namespace

void ContactTracker::deliverSide(const Event& e, bool sideA) {
    const TrackedSide& self = sideA ? e.pair.a : e.pair.b;
    const TrackedSide& other = sideA ? e.pair.b : e.pair.a;
    Collider* me = self.collider.get();
    Collider* them = other.collider.get();
    // Either collider may be gone by the time the event is delivered; this side then hears
    // nothing.
    if (!me || !them) return;

    // The collider's own object, then the body's object when the body sits higher up.
    std::vector<Ref<Component>>& targets = targets_;
    targets.clear();
    GameObject* objects[2] = {&me->gameObject(), nullptr};
    // When body and collider share an object it is listed once, or its components would be called
    // twice.
    if (Rigidbody* rb = me->attachedRigidbody(); rb && &rb->gameObject() != objects[0])
        objects[1] = &rb->gameObject();
    // Only components whose type declares a callback of this kind would do anything.
    const uint8_t kind = e.pair.trigger ? kTriggerCallbacks : kCollisionCallbacks;
    for (GameObject* o : objects) {
        if (!o || o->destroyed()) continue;
        for (auto& c : o->components())
            if (c->hears(kind)) targets.push_back(c->ref());
    }
    if (targets.empty()) return;

    Collision collision;
    if (!e.pair.trigger) collision = collisionFor(self, other, e.pair.contacts, sideA);
    // The targets were gathered beforehand because callbacks may alter the component lists. Each
    // one is checked again here, as an earlier callback may have disabled or destroyed it or the
    // other collider.
    for (auto& ref : targets) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled() || !other.collider) continue;
        Collider& otherCollider = *other.collider;
        if (e.pair.trigger) {
            switch (e.phase) {
                case Phase::Enter:
                    call(*c, "onTriggerEnter", [&] { c->onTriggerEnter(otherCollider); });
                    break;
                case Phase::Stay:
                    call(*c, "onTriggerStay", [&] { c->onTriggerStay(otherCollider); });
                    break;
                case Phase::Exit:
                    call(*c, "onTriggerExit", [&] { c->onTriggerExit(otherCollider); });
                    break;
            }
        } else {
            switch (e.phase) {
                case Phase::Enter:
                    call(*c, "onCollisionEnter", [&] { c->onCollisionEnter(collision); });
                    break;
                case Phase::Stay:
                    call(*c, "onCollisionStay", [&] { c->onCollisionStay(collision); });
                    break;
                case Phase::Exit:
                    call(*c, "onCollisionExit", [&] { c->onCollisionExit(collision); });
                    break;
            }
        }
    }
}

void ContactTracker::call(Component& c, const char* what, const auto& fn) {
    // A throwing callback is reported and the other deliveries go on, as in every other phase.
    try {
        fn();
    } catch (const std::exception& ex) {
        log_.error(std::string(c.typeName()) + "." + what + ": " + ex.what());
    }
}

}  // namespace hewn::bullet
