// Straight-line paths over the walkable triangles, and agents that steer their bodies at their
// destination with the agent's speed and acceleration.
#include "platform/navigation/web/StraightNavigation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"

namespace hewn::web {

namespace {

// An agent this close to its destination has arrived, even with no stopping distance.
constexpr float kArrivalDistance = 0.05f;
// Horizontal gap allowed between the requested end and the ground point found for it.
// calculatePath() and report() both call a path Partial beyond it; a gap of exactly 0.5 is still
// Complete.
constexpr float kEndTolerance = 0.5f;

float flatDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection, 5.1.5).
Vec3 closestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
    Vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = dot(ab, ap), d2 = dot(ac, ap);
    // The early returns take the corner and edge regions in turn, so each later test may assume
    // the earlier ones failed. Here p lies behind both edges that leave a, which makes a itself
    // the closest point.
    if (d1 <= 0 && d2 <= 0) return a;
    Vec3 bp = p - b;
    float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    // d1 - d3 equals the squared length of ab, so the quotient is the fraction along the edge.
    // With ab 4 long and p 1 along it, d1 is 4 and d3 is -12, giving 4 / 16 = 0.25.
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vec3 cp = p - c;
    float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // p projects inside the face. The three terms add up to the squared length of the triangle's
    // cross product, which would vanish for a triangle without area; build() keeps those out of
    // ground_.
    float denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Null when the body is missing, disabled or kinematic. Callers then move the transform themselves
// instead of setting a velocity for physics to carry out.
Rigidbody* drivenBody(const NavMeshAgent& a) {
    Rigidbody* rb = a.gameObject().getComponent<Rigidbody>();
    return rb && rb->isActiveAndEnabled() && !rb->isKinematic() ? rb : nullptr;
}

// baseOffset counts only for agents moved through their transform: steer() adds it back when it
// writes the position. With a driven body the object's position is taken as the feet.
Vec3 feetOf(const NavMeshAgent& a) {
    return a.transform().position() - Vec3{0, drivenBody(a) ? 0 : a.baseOffset, 0};
}

}  // namespace

StraightNavigation::~StraightNavigation() {
    // The records die with this object, so each component's pointer to its record is cleared while
    // both still exist.
    for (auto& r : agents_) simState(*r->agent).backend = nullptr;
}

bool StraightNavigation::build(const NavMeshBuildSettings& settings,
                               const NavMeshGeometry& geometry) {
    // Limiting the slope to 89 degrees keeps the cosine above zero, so walls and downward faces
    // never pass. A slope of 45 demands an upward share of about 0.707.
    float minUp = std::cos(std::clamp(settings.agentSlope, 0.0f, 89.0f) * kDeg2Rad);
    std::vector<Triangle> ground;
    const auto& v = geometry.vertices;
    for (size_t i = 0; i + 2 < geometry.triangles.size(); i += 3) {
        int32_t ia = geometry.triangles[i], ib = geometry.triangles[i + 1],
                ic = geometry.triangles[i + 2];
        auto n = static_cast<int32_t>(v.size());
        // A bad index drops just this triangle; the rest of the geometry is still used.
        if (ia < 0 || ib < 0 || ic < 0 || ia >= n || ib >= n || ic >= n) continue;
        Vec3 normal = cross(v[ib] - v[ia], v[ic] - v[ia]);
        float len = normal.length();
        if (len > 1e-8f && normal.y / len >= minUp) ground.push_back({v[ia], v[ib], v[ic]});
    }
    // Failing here leaves the previous ground_ in use, because the new triangles are collected in
    // a local vector and moved over only on success.
    if (ground.empty()) {
        engine_.log().error("navigation mesh not built: no walkable triangles");
        return false;
    }
    ground_ = std::move(ground);
    for (auto& r : agents_) report(*r);
    return true;
}

void StraightNavigation::clear() {
    ground_.clear();
    // Agents stay attached and their records keep target and arrived, so after a later build()
    // they carry on towards the same point.
    for (auto& r : agents_) report(*r);
}

// maxReach limits the weighted score below, not the true distance. Ground 4 straight down scores 1
// and beats ground 1.5 to the side at the same height.
std::optional<Vec3> StraightNavigation::nearest(Vec3 p, float maxReach) const {
    if (ground_.empty() || !finite(p)) return std::nullopt;
    std::optional<Vec3> best;
    float bestD = maxReach;
    for (const Triangle& t : ground_) {
        Vec3 q = closestOnTriangle(p, t.a, t.b, t.c);
        // Sideways reach first, like a search box that is taller than it is wide.
        float d = flatDistance(p, q) + 0.25f * std::abs(p.y - q.y);
        if (d <= bestD) {
            bestD = d;
            best = q;
        }
    }
    return best;
}

std::optional<Vec3> StraightNavigation::samplePosition(Vec3 position, float maxDistance) const {
    if (!std::isfinite(maxDistance) || maxDistance <= 0) maxDistance = 1e4f;
    // The score can be far below the real distance, so that is checked afterwards: with
    // maxDistance 5, ground 8 straight down scores 2 and is found, then refused.
    auto q = nearest(position, maxDistance + 2);
    if (!q || distance(*q, position) > maxDistance) return std::nullopt;
    return q;
}

bool StraightNavigation::calculatePath(Vec3 start, Vec3 end, NavMeshPath& path) const {
    // Emptied before the searches, so a false return never leaves an old path behind.
    path = {};
    auto s = nearest(start, 4), e = nearest(end, 8);
    if (!s || !e) return false;
    path.corners = {*s, *e};
    path.status =
        flatDistance(*e, end) > kEndTolerance ? PathStatus::Partial : PathStatus::Complete;
    return true;
}

// Null before attach() and after detach(); the methods that take an agent use this as their check
// that it is registered.
StraightNavigation::Agent* StraightNavigation::recordOf(NavMeshAgent& a) const {
    return static_cast<Agent*>(simState(a).backend);
}

void StraightNavigation::attach(NavMeshAgent& a) {
    if (recordOf(a)) return;
    auto r = std::make_unique<Agent>();
    r->agent = &a;
    // The raw pointer stays valid while agents_ grows, since each record has its own heap
    // allocation and only the unique_ptr moves.
    simState(a).backend = r.get();
    agents_.push_back(std::move(r));
    report(*agents_.back());
}

void StraightNavigation::detach(NavMeshAgent& a) {
    Agent* r = recordOf(a);
    if (!r) return;
    simState(a).backend = nullptr;
    simState(a).onNavMesh = false;
    std::erase_if(agents_, [r](auto& p) { return p.get() == r; });
}

bool StraightNavigation::setDestination(NavMeshAgent& a, Vec3 target) {
    Agent* r = recordOf(a);
    if (!r) return false;
    auto onGround = nearest(target, 8);
    // Both ends must have ground in reach: the target within a score of 8, the agent's feet within
    // 4. A refusal leaves the earlier target and arrived flag as they were.
    if (!onGround || !nearest(feetOf(a), 4)) {
        report(*r);
        return false;
    }
    r->target = *onGround;
    r->arrived = false;
    report(*r);
    return true;
}

// The ground search only accepts or refuses; the agent is put at the given position, not at the
// ground point. A driven body keeps its vertical speed, so a fall continues.
bool StraightNavigation::warp(NavMeshAgent& a, Vec3 position) {
    Agent* r = recordOf(a);
    if (!r || !nearest(position, 4)) return false;
    r->velocity = {};
    if (Rigidbody* rb = drivenBody(a)) {
        rb->setPosition(position);
        rb->setVelocity({0, rb->velocity().y, 0});
    } else {
        a.transform().setPosition(position);
    }
    report(*r);
    return true;
}

void StraightNavigation::setStopped(NavMeshAgent& a, bool stopped) {
    Agent* r = recordOf(a);
    if (!r) return;
    // Zeroed so that an agent set going again accelerates from rest. What holds it still is the
    // stopped flag in its sim state, which steer() reads.
    if (stopped) r->velocity = {};
    report(*r);
}

void StraightNavigation::resetPath(NavMeshAgent& a) {
    Agent* r = recordOf(a);
    if (!r) return;
    r->velocity = {};
    r->arrived = false;
    report(*r);
}

void StraightNavigation::physicsStep(Engine&, double dt) {
    if (ground_.empty()) return;
    for (auto& r : agents_) steer(*r, static_cast<float>(dt));
}

void StraightNavigation::steer(Agent& r, float dt) {
    NavMeshAgent& a = *r.agent;
    const auto& st = simState(a);
    Vec3 feet = feetOf(a);
    bool moving = st.hasDestination && !st.stopped && !r.arrived;
    Vec3 want;
    if (moving) {
        float left = flatDistance(feet, r.target);
        if (left <= std::max(a.stoppingDistance, kArrivalDistance)) {
            r.arrived = true;
            r.velocity = {};
        } else {
            Vec3 dir{r.target.x - feet.x, 0, r.target.z - feet.z};
            // Slows into the stop rather than overshooting it.
            float speed = std::min(std::max(a.speed, 0.0f), left / std::max(dt, 1e-4f));
            // dir is exactly left long, so this scales it to speed. left is above kArrivalDistance
            // here and cannot be zero.
            want = dir * (speed / left);
        }
    }
    Vec3 change = want - r.velocity;
    float maxChange = std::max(a.acceleration, 0.0f) * dt;
    // Shortens the change without turning it. Acceleration 8 at dt 0.02 allows 0.16 per step.
    if (float c = change.length(); c > maxChange && c > 0) change = change * (maxChange / c);
    // Arriving or being stopped bypasses the acceleration limit and halts at once.
    r.velocity = r.arrived || st.stopped ? Vec3{} : r.velocity + change;
    if (Rigidbody* rb = drivenBody(a)) {
        // Only the horizontal part is steered; the body's own vertical speed stays, so gravity
        // keeps working.
        rb->setVelocity({r.velocity.x, rb->velocity().y, r.velocity.z});
    } else if (moving) {
        Vec3 next = feet + r.velocity * dt;
        // Without a driven body nothing else follows the terrain, so the height comes from the
        // ground. With none in reach the current height is kept.
        if (auto g = nearest(next, 4)) next.y = g->y;
        a.transform().setPosition(next + Vec3{0, a.baseOffset, 0});
    }
    // Below this speed the direction of travel says little, so the agent keeps its heading. Angles
    // are measured from +z towards +x: a velocity along +x gives 90. An angularSpeed of 120 at dt
    // 0.02 turns it by at most 2.4 degrees.
    if (a.updateRotation && std::hypot(r.velocity.x, r.velocity.z) >= 0.1f) {
        Vec3 f = a.transform().forward();
        float current = std::atan2(f.x, f.z) * kRad2Deg;
        float target = std::atan2(r.velocity.x, r.velocity.z) * kRad2Deg;
        float limit = std::max(a.angularSpeed, 0.0f) * dt;
        Quat q = Quat::angleAxis(current + std::clamp(deltaAngle(current, target), -limit, limit),
                                 Vec3::up());
        if (Rigidbody* rb = a.gameObject().getComponent<Rigidbody>())
            rb->setRotation(q);
        else
            a.transform().setRotation(q);
    }
    report(r);
}

// Publishes the record into the agent's sim state, so every change to ground_ or a record is
// followed by a call. Without ground, a destination that is not stopped shows as pending rather
// than failed.
void StraightNavigation::report(Agent& r) {
    auto& st = simState(*r.agent);
    st.onNavMesh = !ground_.empty();
    if (!st.onNavMesh) {
        st.velocity = {};
        st.pathPending = st.hasDestination && !st.stopped;
        st.hasPath = false;
        return;
    }
    st.velocity = st.stopped ? Vec3{} : r.velocity;
    st.pathPending = false;
    st.hasPath = st.hasDestination && !r.arrived;
    if (!st.hasDestination) {
        st.pathStatus = PathStatus::None;
        st.remainingDistance = kInfinity;
    } else if (r.arrived) {
        st.remainingDistance = 0;
        st.hasPath = false;
    } else {
        st.remainingDistance = flatDistance(feetOf(*r.agent), r.target);
        st.pathStatus = flatDistance(r.target, st.destination) > kEndTolerance
                            ? PathStatus::Partial
                            : PathStatus::Complete;
    }
}

}  // namespace hewn::web

namespace hewn {

// WebRecastNavigation.cpp defines this same function, so a program can link only one of the two.
Navigation& addNavigation(Engine& engine) {
    return EngineHost(engine).addSystem(std::make_unique<web::StraightNavigation>(engine));
}

}  // namespace hewn
