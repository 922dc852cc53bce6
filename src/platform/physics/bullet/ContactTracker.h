// Pairs of touching colliders from one step to the next, turned into enter / stay / exit
// callbacks on the components of both sides.
#pragma once
#ifndef HEWN_BACKEND_BULLET  // set by the build for this backend's own library only
#error \
    "platform/physics/bullet/ContactTracker.h belongs to the Bullet physics backend: reach it through its facility's header"
#endif

#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collision.h"

namespace hewn {
class Collider;
class Component;
class Log;
}  // namespace hewn

namespace hewn::bullet {

// One contact point as the backend saw it, with A the side of the lower serial.
struct RawContact {
    Vec3 pointOnA;
    Vec3 pointOnB;
    Vec3 normalOnB;  // from B toward A
    float distance = 0;
};

// A collider as the tracker knows it: a serial that is new every time it joins the world.
struct TrackedSide {
    uint64_t serial = 0;
    Ref<Collider> collider;
    Vec3 velocity;  // of its body before the step
};

class ContactTracker {
  public:
    explicit ContactTracker(Log& log);

    // Observations of one step: every touching pair once or more (contacts add up).
    void beginStep();
    void touch(const TrackedSide& a, const TrackedSide& b, bool trigger, const RawContact* contact);
    // One more point of the pair the last touch was about (sides as they were given there).
    void addToLast(const RawContact& contact);
    // A pair whose bodies both sleep: still touching, but it reports no stay.
    void keepQuiet(uint64_t a, uint64_t b, bool trigger);
    // Pairs not seen since beginStep end; queues exit, enter and stay in pair order.
    void endStep();

    // A collider left the world: its pairs end now and their exits are queued.
    void drop(uint64_t serial);
    // Delivers everything queued, including what callbacks queue meanwhile. Reentrant calls
    // return at once and leave the work to the outer call.
    void deliver();
    // Forgets every pair and queued event (scene unload).
    void clear();
    bool empty() const { return pairs_.empty() && next_ == queue_.size(); }

  private:
    using Key = std::tuple<uint64_t, uint64_t, bool>;
    struct Pair {
        Key key;
        TrackedSide a, b;
        bool trigger = false;
        bool seen = false;
        bool fresh = true;
        bool quiet = false;
        std::vector<RawContact> contacts;
    };
    enum class Phase { Enter, Stay, Exit };
    // A pair as it was when queued; its contacts are a run of the tracker's kept list.
    struct Event {
        Phase phase;
        TrackedSide a, b;
        bool trigger = false;
        size_t firstContact = 0, contactCount = 0;
    };

    void queue(Phase phase, const Pair& p);
    void deliverEvent(const Event& e);
    void deliverSide(const Event& e, bool sideA);
    void fillCollision(const Event& e, bool sideA);
    void call(Component& c, const char* what, const auto& fn);

    Log& log_;
    // By key, as a sorted list: pairs come and go every few steps, and a list that keeps its
    // room (and its pairs' contact lists, in spare_) allocates nothing once it has grown.
    std::vector<Pair> pairs_;
    std::vector<std::vector<RawContact>> spare_;
    Pair& pairAt(const Key& key, bool& inserted);
    void add(Pair& p, RawContact c, bool swap);
    size_t last_ = 0;           // the pair of the last touch, until the next touch or end of step
    bool lastSwapped_ = false;  // whether its sides came in the other order
    void erasePair(size_t i);
    // Queued events and their contacts, emptied (capacity kept) once everything is delivered.
    std::vector<Event> queue_;
    size_t next_ = 0;
    std::vector<RawContact> queuedContacts_;
    bool delivering_ = false;
    // The components one side's callbacks go to and the collision they get; deliveries never
    // nest, so one of each serves.
    std::vector<Ref<Component>> targets_;
    Collision collision_;
};

}  // namespace hewn::bullet
