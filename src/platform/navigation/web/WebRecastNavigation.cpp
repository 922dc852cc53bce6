// Detour queries and DetourCrowd steering in the browser, with agents that move their bodies
// through physics: the desktop backend's rules, on the JavaScript library's mesh and crowd.
#include "platform/navigation/web/WebRecastNavigation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/web/NavMeshConfig.h"
#include "platform/physics/Rigidbody.h"

namespace hewn::web {

namespace {

// The desktop backend's limits and tolerances (navigation/recast/RecastNavigation.cpp).
constexpr int kMaxAgents = 128;
constexpr int kMaxQueryNodes = 4096;
constexpr int kMaxPathPolys = 256;
constexpr int kMaxCorners = 64;
// Agents a little off their crowd position are slid along the mesh; beyond this they are placed.
constexpr float kResyncDistance = 1.0f;
// An agent this close to the end of its path has arrived, even with no stopping distance.
constexpr float kArrivalDistance = 0.05f;
// A path whose end lands this far (sideways) from the requested end is only partial.
constexpr float kEndTolerance = 0.5f;

struct Point {
    float v[3];
    explicit Point(Vec3 p) : v{p.x, p.y, p.z} {}
};
Vec3 fromDt(const float* v) {
    return {v[0], v[1], v[2]};
}
float flatDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool pending(const AgentState& ag) {
    return ag.targetState == kTargetRequesting || ag.targetState == kTargetWaitingForQueue ||
           ag.targetState == kTargetWaitingForPath;
}

// Along the crowd's next corners; past them the rest is at least a straight line.
float remainingDistance(const AgentState& ag) {
    if (ag.ncorners == 0) return 0;
    float d = 0;
    Vec3 from = fromDt(ag.npos);
    for (int i = 0; i < ag.ncorners; ++i) {
        Vec3 c = fromDt(ag.cornerVerts + 3 * i);
        d += flatDistance(from, c);
        from = c;
    }
    if (!(ag.lastCornerFlags & kStraightPathEnd)) d += flatDistance(from, fromDt(ag.targetPos));
    return d;
}

const char* buildError(int32_t code) {
    switch (code) {
        case kNoLibrary:
            return "the navigation library (@recast-navigation/wasm) did not load";
        case kNothingWalkable:
            return "nothing walkable: no upward ground wide and high enough for the agent";
        case kTooManyVertices:
            return "too many vertices for one tile; use a larger cell size";
        case kDetourRejected:
            return "Detour could not take the polygons";
        case kDetourLoadFailed:
            return "Detour could not load the mesh";
        default:
            return "Recast could not build the mesh (out of memory or too many polygons)";
    }
}

// A body that physics moves: the agent steers it by velocity.
Rigidbody* drivenBody(const NavMeshAgent& a) {
    Rigidbody* rb = a.gameObject().getComponent<Rigidbody>();
    return rb && rb->isActiveAndEnabled() && !rb->isKinematic() ? rb : nullptr;
}

}  // namespace

MeshHandle& MeshHandle::operator=(MeshHandle&& o) noexcept {
    if (this != &o) {
        reset();
        id_ = o.release();
    }
    return *this;
}

void MeshHandle::reset() {
    if (id_ > 0) hewn_nav_free(id_);
    id_ = 0;
}

WebRecastNavigation::WebRecastNavigation(Engine& engine) : engine_(engine) {}

WebRecastNavigation::~WebRecastNavigation() {
    for (auto& r : agents_) simState(*r->agent).backend = nullptr;
}

// ---- The mesh -----------------------------------------------------------------------------

bool WebRecastNavigation::build(const NavMeshBuildSettings& settings,
                                const NavMeshGeometry& geometry) {
    std::string error;
    std::vector<float> verts;
    std::optional<BuildConfig> cfg = buildConfigFor(settings, geometry, verts, error);
    int32_t id = 0;
    if (cfg) {
        id = hewn_nav_build(&*cfg, verts.data(), static_cast<int32_t>(geometry.vertices.size()),
                            geometry.triangles.data(),
                            static_cast<int32_t>(geometry.triangles.size() / 3));
        if (id <= 0) error = buildError(id);
    }
    if (id <= 0) {
        engine_.log().error("navigation mesh not built: " + error);
        return false;
    }
    for (auto& r : agents_) r->index = -1;
    mesh_ = MeshHandle(id);
    float maxRadius = std::max(settings.agentRadius, 1.0f);
    for (auto& r : agents_) maxRadius = std::max(maxRadius, r->agent->radius);
    if (!hewn_nav_setup(id, kMaxQueryNodes, kMaxAgents, maxRadius)) {
        engine_.log().error("navigation mesh built but its queries could not be set up");
        clear();
        return false;
    }
    for (auto& r : agents_) join(*r);
    return true;
}

void WebRecastNavigation::clear() {
    for (auto& r : agents_) r->index = -1;
    mesh_.reset();
}

int WebRecastNavigation::polygonCount() const {
    return mesh_ ? hewn_nav_poly_count(mesh_.id()) : 0;
}

bool WebRecastNavigation::nearest(Vec3 p, float maxReach, uint32_t& ref, Vec3& onMesh) const {
    ref = 0;
    if (!mesh_ || !finite(p)) return false;
    Point pos(p);
    float out[3];
    for (float reach = 0.5f;; reach = std::min(reach * 4, maxReach)) {
        Point extents({reach, std::max(reach, 2.0f), reach});
        ref = hewn_nav_nearest(mesh_.id(), pos.v, extents.v, out);
        if (ref) {
            onMesh = fromDt(out);
            return true;
        }
        if (reach >= maxReach) return false;
    }
}

std::optional<Vec3> WebRecastNavigation::samplePosition(Vec3 position, float maxDistance) const {
    uint32_t ref;
    Vec3 onMesh;
    if (!std::isfinite(maxDistance) || maxDistance <= 0) maxDistance = 1e4f;
    if (!nearest(position, maxDistance, ref, onMesh) || distance(onMesh, position) > maxDistance)
        return std::nullopt;
    return onMesh;
}

bool WebRecastNavigation::calculatePath(Vec3 start, Vec3 end, NavMeshPath& path) const {
    path = {};
    uint32_t startRef, endRef;
    Vec3 s, e;
    if (!nearest(start, 4, startRef, s) || !nearest(end, 8, endRef, e)) return false;
    Point sp(s), ep(e);
    float corners[kMaxCorners * 3];
    int32_t partial = 0;
    int32_t n = hewn_nav_path(mesh_.id(), startRef, endRef, sp.v, ep.v, kMaxPathPolys, corners,
                              kMaxCorners, &partial);
    for (int i = 0; i < n; ++i) path.corners.push_back(fromDt(corners + 3 * i));
    if (path.corners.empty()) return false;
    bool partialEnd = partial || flatDistance(path.corners.back(), end) > kEndTolerance;
    path.status = partialEnd ? PathStatus::Partial : PathStatus::Complete;
    return true;
}

// ---- Agents -------------------------------------------------------------------------------

WebRecastNavigation::Agent* WebRecastNavigation::recordOf(NavMeshAgent& a) const {
    return static_cast<Agent*>(simState(a).backend);
}

AgentState WebRecastNavigation::stateOf(const Agent& r) const {
    AgentState st;
    hewn_nav_agent_state(mesh_.id(), r.index, &st);
    return st;
}

void WebRecastNavigation::attach(NavMeshAgent& a) {
    if (recordOf(a)) return;
    auto r = std::make_unique<Agent>();
    r->agent = &a;
    simState(a).backend = r.get();
    agents_.push_back(std::move(r));
    join(*agents_.back());
}

void WebRecastNavigation::detach(NavMeshAgent& a) {
    Agent* r = recordOf(a);
    if (!r) return;
    leave(*r);
    simState(a).backend = nullptr;
    simState(a).onNavMesh = false;
    std::erase_if(agents_, [r](auto& p) { return p.get() == r; });
}

Vec3 WebRecastNavigation::feetOf(const NavMeshAgent& a) const {
    return a.transform().position() - Vec3{0, drivenBody(a) ? 0 : a.baseOffset, 0};
}

AgentParams WebRecastNavigation::paramsOf(const NavMeshAgent& a) const {
    AgentParams p;
    p.radius = std::max(a.radius, 0.05f);
    p.height = std::max(a.height, 0.1f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.updateFlags = kAnticipateTurns | kOptimizeVis | kOptimizeTopo;
    if (a.obstacleAvoidance) p.updateFlags |= kObstacleAvoidance;
    p.obstacleAvoidanceType = 1;
    // Characters keep their distance through physics, not by pushing each other in the crowd.
    p.separationWeight = 0;
    return p;
}

void WebRecastNavigation::join(Agent& r) {
    if (!mesh_ || r.index >= 0) return;
    uint32_t ref;
    Vec3 onMesh;
    if (!nearest(feetOf(*r.agent), 4, ref, onMesh)) {
        report(r);
        return;
    }
    r.applied = paramsOf(*r.agent);
    Point pos(onMesh);
    r.index = hewn_nav_add_agent(mesh_.id(), pos.v, &r.applied);
    if (r.index < 0) {
        engine_.log().error("NavMeshAgent on '" + r.agent->gameObject().name() +
                            "': the crowd is full (" + std::to_string(kMaxAgents) + " agents)");
        report(r);
        return;
    }
    place(r, ref, onMesh);
    const auto& st = simState(*r.agent);
    if (st.hasDestination && !st.stopped) requestMove(r);
    report(r);
}

void WebRecastNavigation::leave(Agent& r) {
    if (mesh_ && r.index >= 0) hewn_nav_remove_agent(mesh_.id(), r.index);
    r.index = -1;
}

// Puts the crowd agent on the mesh at once: position, corridor and boundary reset, no speed.
void WebRecastNavigation::place(Agent& r, uint32_t ref, Vec3 onMesh) {
    Point pos(onMesh);
    hewn_nav_place(mesh_.id(), r.index, ref, pos.v);
}

void WebRecastNavigation::requestMove(Agent& r) {
    auto& st = simState(*r.agent);
    uint32_t ref;
    Vec3 onMesh;
    if (!mesh_ || r.index < 0 || !nearest(st.destination, 8, ref, onMesh)) return;
    Point pos(onMesh);
    hewn_nav_request_move(mesh_.id(), r.index, ref, pos.v);
    r.arrived = false;
}

// Stops dead: dropping the move target alone lets the agent coast on.
void WebRecastNavigation::halt(Agent& r) {
    if (!mesh_ || r.index < 0) return;
    hewn_nav_reset_move(mesh_.id(), r.index);
    hewn_nav_zero_velocities(mesh_.id(), r.index);
}

bool WebRecastNavigation::setDestination(NavMeshAgent& a, Vec3 target) {
    Agent* r = recordOf(a);
    uint32_t ref;
    Vec3 onMesh;
    if (!r || r->index < 0 || !nearest(target, 8, ref, onMesh)) {
        if (r) report(*r);
        return false;
    }
    requestMove(*r);
    report(*r);
    return true;
}

bool WebRecastNavigation::warp(NavMeshAgent& a, Vec3 position) {
    Agent* r = recordOf(a);
    uint32_t ref;
    Vec3 onMesh;
    if (!r || r->index < 0 || !nearest(position, 4, ref, onMesh)) return false;
    place(*r, ref, onMesh);
    if (Rigidbody* rb = drivenBody(a)) {
        rb->setPosition(position);
        rb->setVelocity({0, rb->velocity().y, 0});
    } else {
        a.transform().setPosition(position);
    }
    const auto& st = simState(a);
    if (st.hasDestination && !st.stopped) requestMove(*r);
    report(*r);
    return true;
}

void WebRecastNavigation::setStopped(NavMeshAgent& a, bool stopped) {
    Agent* r = recordOf(a);
    if (!r) return;
    const auto& st = simState(a);
    if (stopped)
        halt(*r);
    else if (st.hasDestination && !r->arrived)
        requestMove(*r);
    report(*r);
}

void WebRecastNavigation::resetPath(NavMeshAgent& a) {
    Agent* r = recordOf(a);
    if (!r) return;
    halt(*r);
    r->arrived = false;
    report(*r);
}

// ---- Each physics step --------------------------------------------------------------------

void WebRecastNavigation::physicsStep(Engine&, double dt) {
    if (!mesh_) return;
    auto fdt = static_cast<float>(dt);
    for (auto& r : agents_) {
        if (r->index < 0) join(*r);
        if (r->index < 0) continue;
        AgentParams p = paramsOf(*r->agent);
        if (std::memcmp(&p, &r->applied, sizeof(p)) != 0) {
            r->applied = p;
            hewn_nav_agent_params(mesh_.id(), r->index, &p);
        }
        followBody(*r);
    }
    hewn_nav_update(mesh_.id(), fdt);
    for (auto& r : agents_)
        if (r->index >= 0) steer(*r, fdt);
}

// The body may have been pushed, or the transform moved by game code: the crowd agent goes
// where the character really is.
void WebRecastNavigation::followBody(Agent& r) {
    Vec3 feet = feetOf(*r.agent);
    Vec3 at = fromDt(stateOf(r).npos);
    float gap = flatDistance(feet, at);
    if (gap < 1e-4f) return;
    if (gap > kResyncDistance) {
        uint32_t ref;
        Vec3 onMesh;
        if (!nearest(feet, 4, ref, onMesh)) return;
        place(r, ref, onMesh);
        const auto& st = simState(*r.agent);
        if (st.hasDestination && !st.stopped && !r.arrived) requestMove(r);
        return;
    }
    Point pos(feet);
    hewn_nav_set_position(mesh_.id(), r.index, pos.v);
}

void WebRecastNavigation::steer(Agent& r, float dt) {
    NavMeshAgent& a = *r.agent;
    const auto& st = simState(a);
    AgentState ag = stateOf(r);
    if (ag.targetState == kTargetValid && !pending(ag) &&
        remainingDistance(ag) <= std::max(a.stoppingDistance, kArrivalDistance)) {
        halt(r);
        r.arrived = true;
        ag = stateOf(r);
    }
    Vec3 v = st.stopped ? Vec3{} : fromDt(ag.vel);
    if (Rigidbody* rb = drivenBody(a)) {
        rb->setVelocity({v.x, rb->velocity().y, v.z});
    } else {
        a.transform().setPosition(fromDt(ag.npos) + Vec3{0, a.baseOffset, 0});
    }
    if (a.updateRotation) turn(a, v, dt);
    report(r);
}

void WebRecastNavigation::turn(NavMeshAgent& a, Vec3 velocity, float dt) {
    if (std::hypot(velocity.x, velocity.z) < 0.1f) return;
    Vec3 f = a.transform().forward();
    float current = std::atan2(f.x, f.z) * kRad2Deg;
    float target = std::atan2(velocity.x, velocity.z) * kRad2Deg;
    float limit = std::max(a.angularSpeed, 0.0f) * dt;
    float turnBy = std::clamp(deltaAngle(current, target), -limit, limit);
    Quat q = Quat::angleAxis(current + turnBy, Vec3::up());
    if (Rigidbody* rb = a.gameObject().getComponent<Rigidbody>())
        rb->setRotation(q);
    else
        a.transform().setRotation(q);
}

void WebRecastNavigation::report(Agent& r) {
    auto& st = simState(*r.agent);
    bool inCrowd = mesh_ && r.index >= 0;
    st.onNavMesh = inCrowd;
    if (!inCrowd) {
        st.velocity = {};
        st.pathPending = st.hasDestination && !st.stopped;
        st.hasPath = false;
        return;
    }
    const AgentState ag = stateOf(r);
    st.velocity = st.stopped ? Vec3{} : fromDt(ag.vel);
    st.pathPending = pending(ag);
    bool following = ag.targetState == kTargetValid;
    st.hasPath = st.hasDestination && (following || (st.stopped && !r.arrived && !st.pathPending));
    if (r.arrived) {
        st.remainingDistance = 0;
        st.hasPath = false;
    } else if (following) {
        st.remainingDistance = remainingDistance(ag);
    } else if (!st.pathPending) {
        st.remainingDistance = st.hasDestination ? st.remainingDistance : kInfinity;
    }
    if (following) {
        bool far = flatDistance(fromDt(ag.targetPos), st.destination) > kEndTolerance;
        st.pathStatus = ag.partial || far ? PathStatus::Partial : PathStatus::Complete;
    } else if (!st.hasDestination) {
        st.pathStatus = PathStatus::None;
    }
}

}  // namespace hewn::web

namespace hewn {

Navigation& addNavigation(Engine& engine) {
    return EngineHost(engine).addSystem(std::make_unique<web::WebRecastNavigation>(engine));
}

}  // namespace hewn
