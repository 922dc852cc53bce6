// Enter / stay / exit from consecutive steps, delivered to every component of both objects.
#include "platform/physics/bullet/ContactTracker.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/debug/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace hewn::bullet {

namespace {
// The room the tracker starts with: the touching pairs of a busy level and the points of each,
// so that a match's new pairs take lists kept from the start instead of allocating.
constexpr size_t kPairRoom = 512;
// A list that outgrows this keeps its larger capacity when it goes through spare_ to a later pair.
constexpr size_t kPointRoom = 8;
}  // namespace

ContactTracker::ContactTracker(Log& log) : log_(log) {
    pairs_.reserve(kPairRoom);
    spare_.resize(kPairRoom);
    for (auto& list : spare_) list.reserve(kPointRoom);
    // Twice the pairs, because a new pair queues both Enter and Stay in its first step: 512 new
    // pairs make 1024 events.
    queue_.reserve(kPairRoom * 2);
    queuedContacts_.reserve(kPairRoom * kPointRoom);
}

// Opens a step: touch, addToLast and keepQuiet then mark what still touches, and endStep ends the
// pairs left unmarked. Clearing the contacts here is also why an Exit queued by endStep carries no
// points.
void ContactTracker::beginStep() {
    for (Pair& p : pairs_) {
        p.seen = false;
        p.quiet = false;
        p.contacts.clear();
    }
}

// Finds the pair by binary search or inserts it where the search ended, which keeps pairs_ sorted.
// The key ends with the trigger flag, so a trigger contact and a solid one between the same two
// serials are separate pairs. The returned reference lasts only until the next insertion or
// erasure.
ContactTracker::Pair& ContactTracker::pairAt(const Key& key, bool& inserted) {
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                               [](const Pair& p, const Key& k) { return p.key < k; });
    inserted = it == pairs_.end() || it->key != key;
    if (!inserted) return *it;
    Pair fresh;
    fresh.key = key;
    if (!spare_.empty()) {
        fresh.contacts = std::move(spare_.back());
        spare_.pop_back();
    }
    return *pairs_.insert(it, std::move(fresh));
}

void ContactTracker::erasePair(size_t i) {
    std::vector<RawContact>& contacts = pairs_[i].contacts;
    contacts.clear();
    spare_.push_back(std::move(contacts));
    // The following pair moves into slot i, so the loops in endStep and drop must not advance
    // after an erasure.
    pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
}

void ContactTracker::touch(const TrackedSide& a, const TrackedSide& b, bool trigger,
                           const RawContact* contact) {
    // The lower serial becomes side A, so both argument orders reach one pair: serials 7 and 3
    // give the key (3, 7), with the sides swapped.
    bool swap = b.serial < a.serial;
    const TrackedSide& lo = swap ? b : a;
    const TrackedSide& hi = swap ? a : b;
    bool inserted = false;
    Pair& p = pairAt(Key{lo.serial, hi.serial, trigger}, inserted);
    if (inserted) {
        p.trigger = trigger;
        p.fresh = true;
    }
    // The sides are stored again on each touch, so Enter and Stay carry this step's velocities,
    // while a later Exit carries those of the last touch.
    p.a = lo;
    p.b = hi;
    p.seen = true;
    // Kept as an index because an insertion can move the pairs in memory. It is meant for
    // addToLast calls that follow this touch directly, before another insertion or erasure shifts
    // the list.
    last_ = static_cast<size_t>(&p - pairs_.data());
    lastSwapped_ = swap;
    if (contact) add(p, *contact, swap);
}

void ContactTracker::addToLast(const RawContact& contact) {
    add(pairs_[last_], contact, lastSwapped_);
}

// Takes the contact by value so that it can be turned to the stored side order. When the sides
// were swapped the points trade places and the normal is negated: (0, 1, 0) becomes (0, -1, 0),
// still pointing from B toward A.
void ContactTracker::add(Pair& p, RawContact c, bool swap) {
    if (swap) {
        std::swap(c.pointOnA, c.pointOnB);
        c.normalOnB = -c.normalOnB;
    }
    p.contacts.push_back(c);
}

// Only marks a pair that already exists; an unknown one is ignored, since no sides are given here
// to build it from.
void ContactTracker::keepQuiet(uint64_t a, uint64_t b, bool trigger) {
    Key key{std::min(a, b), std::max(a, b), trigger};
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                               [](const Pair& p, const Key& k) { return p.key < k; });
    if (it == pairs_.end() || it->key != key) return;
    it->seen = true;
    it->quiet = true;
}

void ContactTracker::endStep() {
    for (size_t i = 0; i < pairs_.size();) {
        Pair& p = pairs_[i];
        if (!p.seen) {
            queue(Phase::Exit, p);
            erasePair(i);
            continue;
        }
        // A new pair gets Enter and then Stay in the same step, unless it was marked quiet, which
        // holds back only the Stay.
        if (p.fresh) queue(Phase::Enter, p);
        if (!p.quiet) queue(Phase::Stay, p);
        p.fresh = false;
        ++i;
    }
}

void ContactTracker::drop(uint64_t serial) {
    for (size_t i = 0; i < pairs_.size();) {
        auto [a, b, trigger] = pairs_[i].key;
        if (a != serial && b != serial) {
            ++i;
            continue;
        }
        // A pair that never reported Enter needs no Exit either.
        if (!pairs_[i].fresh) {
            // Matches the exits from endStep, which carry no contact points either.
            pairs_[i].contacts.clear();
            queue(Phase::Exit, pairs_[i]);
        }
        erasePair(i);
    }
}

void ContactTracker::queue(Phase phase, const Pair& p) {
    // The start is read before the contacts are appended: with 5 already kept, a pair with 2 gets
    // firstContact 5 and count 2, covering entries 5 and 6. Positions stay valid when the list
    // grows, where pointers would not.
    queue_.push_back({phase, p.a, p.b, p.trigger, queuedContacts_.size(), p.contacts.size()});
    queuedContacts_.insert(queuedContacts_.end(), p.contacts.begin(), p.contacts.end());
}

void ContactTracker::clear() {
    for (Pair& p : pairs_) {
        p.contacts.clear();
        spare_.push_back(std::move(p.contacts));
    }
    pairs_.clear();
    queue_.clear();
    queuedContacts_.clear();
    next_ = 0;
}

void ContactTracker::deliver() {
    if (delivering_) return;
    delivering_ = true;
    // Callbacks may queue more (a destroyed collider's exits): the list grows behind us.
    while (next_ < queue_.size()) {
        // Copied, because a callback may queue more events and so reallocate queue_ under a
        // reference. Advancing next_ first means that the event is not taken twice.
        Event e = queue_[next_++];
        deliverEvent(e);
    }
    // Emptied only after the loop, since events still waiting refer to their contacts by position.
    queue_.clear();
    queuedContacts_.clear();
    next_ = 0;
    delivering_ = false;
}

void ContactTracker::deliverEvent(const Event& e) {
    deliverSide(e, true);
    deliverSide(e, false);
}

// The collision as one side sees it: the other collider, normals toward this side.
void ContactTracker::fillCollision(const Event& e, bool selfIsA) {
    const TrackedSide& self = selfIsA ? e.a : e.b;
    const TrackedSide& other = selfIsA ? e.b : e.a;
    Collision& c = collision_;
    c.collider = other.collider;
    // collision_ is reused between deliveries, so the previous body must not remain when this
    // collider has none.
    c.rigidbody.reset();
    if (Rigidbody* rb = other.collider->attachedRigidbody()) c.rigidbody = rb->ref<Rigidbody>();
    // The other side's motion as seen from this one: falling at (0, -5, 0) onto something still
    // gives (0, 5, 0).
    c.relativeVelocity = other.velocity - self.velocity;
    c.contacts.clear();
    for (size_t i = 0; i < e.contactCount; ++i) {
        const RawContact& r = queuedContacts_[e.firstContact + i];
        ContactPoint p;
        p.point = selfIsA ? r.pointOnB : r.pointOnA;
        // The stored normal points toward A, so side B gets it negated.
        p.normal = selfIsA ? r.normalOnB : -r.normalOnB;
        p.separation = r.distance;
        p.thisCollider = self.collider;
        p.otherCollider = other.collider;
        c.contacts.push_back(std::move(p));
    }
}

void ContactTracker::deliverSide(const Event& e, bool sideA) {
    const TrackedSide& self = sideA ? e.a : e.b;
    const TrackedSide& other = sideA ? e.b : e.a;
    Collider* me = self.collider.get();
    Collider* them = other.collider.get();
    // Looked up again for each side, so if a callback of side A makes either collider go away,
    // side B hears nothing.
    if (!me || !them) return;

    // The collider's own object, then the body's object when the body sits higher up.
    std::vector<Ref<Component>>& targets = targets_;
    targets.clear();
    GameObject* objects[2] = {&me->gameObject(), nullptr};
    // When the body sits on the collider's own object, the second slot stays null; otherwise its
    // components would be called twice.
    if (Rigidbody* rb = me->attachedRigidbody(); rb && &rb->gameObject() != objects[0])
        objects[1] = &rb->gameObject();
    // Only components whose type declares a callback of this kind would do anything.
    const uint8_t kind = e.trigger ? kTriggerCallbacks : kCollisionCallbacks;
    // The targets are gathered as refs before the first call, so a callback that adds or removes
    // components does not disturb this walk.
    for (GameObject* o : objects) {
        if (!o || o->destroyed()) continue;
        for (auto& c : o->components())
            if (c->hears(kind)) targets.push_back(c->ref());
    }
    if (targets.empty()) return;

    if (!e.trigger) fillCollision(e, sideA);
    const Collision& collision = collision_;
    for (auto& ref : targets) {
        Component* c = ref.get();
        // Checked before each call, because an earlier callback in this loop may have destroyed or
        // disabled the component, or removed the other collider.
        if (!c || !c->isActiveAndEnabled() || !other.collider) continue;
        Collider& otherCollider = *other.collider;
        if (e.trigger) {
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
