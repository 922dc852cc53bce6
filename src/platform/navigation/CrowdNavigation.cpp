// The crowd's rules, the same for every backend: agents that join the crowd when there is a mesh
// under them, walk it by moving their bodies through physics, and report what they do.
#include "platform/navigation/CrowdNavigation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/debug/FrameProfiler.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"

namespace hewn {

namespace {

// Agents a little off their crowd position are slid along the mesh; beyond this they are placed.
constexpr float kResyncDistance = 1.0f;
// An agent this close to the end of its path has arrived, even with no stopping distance.
constexpr float kArrivalDistance = 0.05f;
// A path whose end lands this far (sideways) from the requested end is only partial.
constexpr float kEndTolerance = 0.5f;

// Compared bytewise, so that a NaN field does not count as a change at every step.
static_assert(sizeof(CrowdAgentParams) == 9 * 4, "CrowdAgentParams has no padding");

// Height is left out, as a character and the mesh under it need not agree in y: (0, 0, 0) to (3,
// 9, 4) is 5.
float flatDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
// A body that physics moves: the agent steers it by velocity.
Rigidbody* drivenBody(const NavMeshAgent& a) {
    // A disabled or kinematic body does not count; such an agent is moved through its transform
    // instead.
    Rigidbody* rb = a.gameObject().getComponent<Rigidbody>();
    return rb && rb->isActiveAndEnabled() && !rb->isKinematic() ? rb : nullptr;
}

// A driven body's position is taken as the feet themselves. Otherwise baseOffset is taken off here
// and steer adds it back, so the two must stay in step: with an offset of 1, a transform at y 1
// has its feet at 0.
Vec3 feetOf(const NavMeshAgent& a) {
    return a.transform().position() - Vec3{0, drivenBody(a) ? 0 : a.baseOffset, 0};
}

CrowdAgentParams paramsOf(const NavMeshAgent& a) {
    // physicsStep compares the result bytewise with the last one applied, so every field has to be
    // set here.
    CrowdAgentParams p;
    p.radius = std::max(a.radius, 0.05f);
    p.height = std::max(a.height, 0.1f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    // Both ranges grow with the agent: a radius of 0.5 gives 6 and 15.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.anticipateTurns = p.optimizeVisibility = p.optimizeTopology = true;
    p.obstacleAvoidance = a.obstacleAvoidance;
    p.obstacleAvoidanceType = 1;
    // Characters keep their distance through physics, not by pushing each other in the crowd.
    p.separationWeight = 0;
    return p;
}

// Along the crowd's next corners; past them the rest is at least a straight line.
float remainingDistance(const CrowdAgentState& ag) {
    // With a valid target, steer reads this 0 as having arrived.
    if (ag.cornerCount == 0) return 0;
    float d = 0;
    Vec3 from = ag.position;
    for (int i = 0; i < ag.cornerCount; ++i) {
        d += flatDistance(from, ag.corners[i]);
        from = ag.corners[i];
    }
    // From (0, 0) by corners (3, 0) and (3, 4) to a target at (3, 10), in x and z, this makes 3 +
    // 4 + 6 = 13.
    if (!ag.lastCornerIsEnd) d += flatDistance(from, ag.target);
    return d;
}

void turn(NavMeshAgent& a, Vec3 velocity, float dt) {
    // The direction of a nearly zero velocity means little; the agent keeps facing as it did.
    if (std::hypot(velocity.x, velocity.z) < 0.1f) return;
    Vec3 f = a.transform().forward();
    float current = std::atan2(f.x, f.z) * kRad2Deg;
    float target = std::atan2(velocity.x, velocity.z) * kRad2Deg;
    // Never negative, because clamp needs its low end at or below its high end. At 120 degrees a
    // second and a step of 0.02 s, a turn of 90 is cut to 2.4.
    float limit = std::max(a.angularSpeed, 0.0f) * dt;
    float turnBy = std::clamp(deltaAngle(current, target), -limit, limit);
    Quat q = Quat::angleAxis(current + turnBy, Vec3::up());
    // Any body will do here, even a kinematic one, unlike in drivenBody.
    if (Rigidbody* rb = a.gameObject().getComponent<Rigidbody>())
        rb->setRotation(q);
    else
        a.transform().setRotation(q);
}

}  // namespace

// Agents may outlive this object, and their backend pointers lead to records that go with it.
CrowdNavigation::~CrowdNavigation() {
    for (auto& r : agents_) simState(*r->agent).backend = nullptr;
}

// ---- The mesh -----------------------------------------------------------------------------

void CrowdNavigation::forgetCrowd() {
    // Indices mean nothing once their crowd is gone. The records stay, so the agents can join the
    // next one.
    for (auto& r : agents_) r->index = -1;
}

float CrowdNavigation::crowdRadius(const NavMeshBuildSettings& settings) const {
    float maxRadius = std::max(settings.agentRadius, 1.0f);
    for (auto& r : agents_) maxRadius = std::max(maxRadius, r->agent->radius);
    return maxRadius;
}

// Agents already in the crowd are left as they are, since join returns at once for them.
void CrowdNavigation::joinCrowd() {
    for (auto& r : agents_) join(*r);
}

bool CrowdNavigation::nearest(Vec3 p, float maxReach, NavPolyRef& ref, Vec3& onMesh) const {
    ref = 0;
    if (!hasCrowd() || !finite(p)) return false;
    // Widens the search box in steps, so a close polygon is found before a wide query is needed: a
    // maxReach of 8 tries 0.5, 2 and 8. The first try is 0.5 even when maxReach is smaller, so a
    // strict limit needs its own check.
    for (float reach = 0.5f;; reach = std::min(reach * 4, maxReach)) {
        ref = nearestPoly(p, {reach, std::max(reach, 2.0f), reach}, onMesh);
        if (ref) return true;
        if (reach >= maxReach) return false;
    }
}

std::optional<Vec3> CrowdNavigation::samplePosition(Vec3 position, float maxDistance) const {
    ProfileScope profile(engine_.profiler(), FrameCost::Navigation);
    NavPolyRef ref;
    Vec3 onMesh;
    // Zero, negative, infinite or NaN distances all mean a search as good as unlimited.
    if (!std::isfinite(maxDistance) || maxDistance <= 0) maxDistance = 1e4f;
    // nearest looks in a box, whose corners lie further off than maxDistance, so the true distance
    // is measured as well.
    if (!nearest(position, maxDistance, ref, onMesh) || distance(onMesh, position) > maxDistance)
        return std::nullopt;
    return onMesh;
}

bool CrowdNavigation::calculatePath(Vec3 start, Vec3 end, NavMeshPath& path) const {
    ProfileScope profile(engine_.profiler(), FrameCost::Navigation);
    path = {};
    NavPolyRef startRef, endRef;
    Vec3 s, e;
    // The end may lie further off the mesh than the start, 8 against 4.
    if (!nearest(start, 4, startRef, s) || !nearest(end, 8, endRef, e)) return false;
    findPath(startRef, endRef, s, e, path);
    if (path.corners.empty()) {
        path.status = PathStatus::None;
        return false;
    }
    // Measured to the end asked for, not to its nearest point on the mesh: a full route to a point
    // 2 beyond the mesh edge is still partial.
    if (flatDistance(path.corners.back(), end) > kEndTolerance) path.status = PathStatus::Partial;
    return true;
}

// ---- Agents -------------------------------------------------------------------------------

CrowdNavigation::Agent* CrowdNavigation::recordOf(NavMeshAgent& a) const {
    // Null until attach and again after detach; the callers test for that.
    return static_cast<Agent*>(simState(a).backend);
}

void CrowdNavigation::attach(NavMeshAgent& a) {
    if (recordOf(a)) return;
    // Held by pointer because the agent keeps the record's address, which must not move when
    // agents_ grows.
    auto r = std::make_unique<Agent>();
    r->agent = &a;
    simState(a).backend = r.get();
    agents_.push_back(std::move(r));
    join(*agents_.back());
}

void CrowdNavigation::detach(NavMeshAgent& a) {
    Agent* r = recordOf(a);
    if (!r) return;
    // Goes first, as it needs the record's index to free the place in the crowd.
    leave(*r);
    simState(a).backend = nullptr;
    simState(a).onNavMesh = false;
    std::erase_if(agents_, [r](auto& p) { return p.get() == r; });
}

void CrowdNavigation::join(Agent& r) {
    if (!hasCrowd() || r.index >= 0) return;
    NavPolyRef ref;
    Vec3 onMesh;
    if (!nearest(feetOf(*r.agent), 4, ref, onMesh)) {
        // Not a failure for good: the index stays negative and physicsStep tries again.
        report(r);
        return;
    }
    r.applied = paramsOf(*r.agent);
    r.index = addAgent(onMesh, r.applied);
    if (r.index < 0) {
        engine_.log().error("NavMeshAgent on '" + r.agent->gameObject().name() +
                            "': the crowd is full (" + std::to_string(kMaxAgents) + " agents)");
        report(r);
        return;
    }
    placeAgent(r.index, ref, onMesh);
    const auto& st = simState(*r.agent);
    // Takes up a destination that was set while the agent was outside the crowd.
    if (st.hasDestination && !st.stopped) requestMove(r);
    report(r);
}

void CrowdNavigation::leave(Agent& r) {
    if (hasCrowd() && r.index >= 0) removeAgent(r.index);
    r.index = -1;
}

void CrowdNavigation::requestMove(Agent& r) {
    auto& st = simState(*r.agent);
    NavPolyRef ref;
    Vec3 onMesh;
    // With no mesh near the destination the previous target and arrived stay as they were.
    if (!hasCrowd() || r.index < 0 || !nearest(st.destination, 8, ref, onMesh)) return;
    requestMoveTarget(r.index, ref, onMesh);
    r.arrived = false;
}

// Stops dead: dropping the move target alone lets the agent coast on.
void CrowdNavigation::halt(Agent& r) {
    if (!hasCrowd() || r.index < 0) return;
    resetMoveTarget(r.index);
    zeroVelocities(r.index);
}

bool CrowdNavigation::setDestination(NavMeshAgent& a, Vec3 target) {
    ProfileScope profile(engine_.profiler(), FrameCost::Navigation);
    Agent* r = recordOf(a);
    NavPolyRef ref;
    Vec3 onMesh;
    // The target is only tested here. requestMove takes the destination from the agent's state, so
    // the caller must have stored it there before this call.
    if (!r || r->index < 0 || !nearest(target, 8, ref, onMesh)) {
        if (r) report(*r);
        return false;
    }
    requestMove(*r);
    report(*r);
    return true;
}

bool CrowdNavigation::warp(NavMeshAgent& a, Vec3 position) {
    ProfileScope profile(engine_.profiler(), FrameCost::Navigation);
    Agent* r = recordOf(a);
    NavPolyRef ref;
    Vec3 onMesh;
    // Nothing has been moved yet when this fails.
    if (!r || r->index < 0 || !nearest(position, 4, ref, onMesh)) return false;
    placeAgent(r->index, ref, onMesh);
    if (Rigidbody* rb = drivenBody(a)) {
        rb->setPosition(position);
        // Keeps the vertical speed, so a falling body goes on falling.
        rb->setVelocity({0, rb->velocity().y, 0});
    } else {
        a.transform().setPosition(position);
    }
    const auto& st = simState(a);
    // Does not look at arrived, unlike followBody: an agent warped away after arriving sets off
    // for its destination again.
    if (st.hasDestination && !st.stopped) requestMove(*r);
    report(*r);
    return true;
}

void CrowdNavigation::setStopped(NavMeshAgent& a, bool stopped) {
    Agent* r = recordOf(a);
    if (!r) return;
    // The stopped flag in the state is only read here and in report, so the caller has to set it
    // before this call.
    const auto& st = simState(a);
    if (stopped)
        halt(*r);
    else if (st.hasDestination && !r->arrived)
        requestMove(*r);
    report(*r);
}

void CrowdNavigation::resetPath(NavMeshAgent& a) {
    Agent* r = recordOf(a);
    if (!r) return;
    halt(*r);
    r->arrived = false;
    report(*r);
}

// ---- Each physics step --------------------------------------------------------------------

void CrowdNavigation::physicsStep(Engine&, double dt) {
    if (!hasCrowd()) return;
    auto fdt = static_cast<float>(dt);
    for (auto& r : agents_) {
        // Tried at every step, so an agent gets in as soon as there is mesh near its feet.
        if (r->index < 0) join(*r);
        if (r->index < 0) continue;
        CrowdAgentParams p = paramsOf(*r->agent);
        // Game code may change speed or radius at any time; the crowd hears of it only when
        // something differs.
        if (std::memcmp(&p, &r->applied, sizeof(p)) != 0) {
            r->applied = p;
            setAgentParams(r->index, p);
        }
        followBody(*r);
    }
    // Sits between the two loops on purpose: the crowd has to know where the bodies really are
    // before it plans, and steer then uses the velocities it worked out.
    updateCrowd(fdt);
    for (auto& r : agents_)
        if (r->index >= 0) steer(*r, fdt);
}

// The body may have been pushed, or the transform moved by game code: the crowd agent goes
// where the character really is.
void CrowdNavigation::followBody(Agent& r) {
    Vec3 feet = feetOf(*r.agent);
    float gap = flatDistance(feet, agentState(r.index).position);
    // Too small to matter, which spares a resting agent the work.
    if (gap < 1e-4f) return;
    if (gap > kResyncDistance) {
        NavPolyRef ref;
        Vec3 onMesh;
        if (!nearest(feet, 4, ref, onMesh)) return;
        placeAgent(r.index, ref, onMesh);
        const auto& st = simState(*r.agent);
        // An agent that has arrived and is then pushed away is not sent back.
        if (st.hasDestination && !st.stopped && !r.arrived) requestMove(r);
        return;
    }
    slideAgent(r.index, feet);
}

void CrowdNavigation::steer(Agent& r, float dt) {
    NavMeshAgent& a = *r.agent;
    const auto& st = simState(a);
    CrowdAgentState ag = agentState(r.index);
    // With a stopping distance of 0 the agent still arrives, at 0.05 from the end.
    if (ag.targetState == CrowdAgentState::Target::Valid &&
        remainingDistance(ag) <= std::max(a.stoppingDistance, kArrivalDistance)) {
        halt(r);
        r.arrived = true;
        // ag is a copy from before the halt; without a fresh one the old velocity would be applied
        // below.
        ag = agentState(r.index);
    }
    Vec3 v = st.stopped ? Vec3{} : ag.velocity;
    if (Rigidbody* rb = drivenBody(a)) {
        // Only the sideways speed is the crowd's; the vertical one stays with physics, so gravity
        // still works.
        rb->setVelocity({v.x, rb->velocity().y, v.z});
    } else {
        a.transform().setPosition(ag.position + Vec3{0, a.baseOffset, 0});
    }
    if (a.updateRotation) turn(a, v, dt);
    // Comes last so that the published state includes an arrival from this same step.
    report(r);
}

void CrowdNavigation::report(Agent& r) {
    auto& st = simState(*r.agent);
    bool inCrowd = hasCrowd() && r.index >= 0;
    st.onNavMesh = inCrowd;
    if (!inCrowd) {
        st.velocity = {};
        // Outside the crowd a wanted destination counts as pending, since join will ask for it.
        st.pathPending = st.hasDestination && !st.stopped;
        st.hasPath = false;
        return;
    }
    const CrowdAgentState ag = agentState(r.index);
    st.velocity = st.stopped ? Vec3{} : ag.velocity;
    st.pathPending = ag.targetState == CrowdAgentState::Target::Pending;
    bool following = ag.targetState == CrowdAgentState::Target::Valid;
    // halt drops the crowd's target, so an agent stopped halfway would seem to have no path; the
    // second half keeps it true until arrival.
    st.hasPath = st.hasDestination && (following || (st.stopped && !r.arrived && !st.pathPending));
    if (r.arrived) {
        st.remainingDistance = 0;
        st.hasPath = false;
    } else if (following) {
        st.remainingDistance = remainingDistance(ag);
    } else if (!st.pathPending) {
        // An agent stopped halfway keeps the last distance known; with no destination it is
        // infinite.
        st.remainingDistance = st.hasDestination ? st.remainingDistance : kInfinity;
    }
    if (following) {
        // The crowd's target is the nearest mesh point to the destination, so one 2 units off the
        // mesh reads Partial even when the route is whole.
        bool far = flatDistance(ag.target, st.destination) > kEndTolerance;
        st.pathStatus = ag.partial || far ? PathStatus::Partial : PathStatus::Complete;
    } else if (!st.hasDestination) {
        st.pathStatus = PathStatus::None;
    }
}

}  // namespace hewn
