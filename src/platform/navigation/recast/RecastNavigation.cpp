// Detour queries and DetourCrowd steering, with agents that move their bodies through physics.
#include "platform/navigation/recast/RecastNavigation.h"

#include <DetourCommon.h>  // dtVcopy

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/debug/FrameProfiler.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"

namespace hewn::recast {

namespace {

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

void toDt(Vec3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
Vec3 fromDt(const float* v) {
    return {v[0], v[1], v[2]};
}
float flatDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void zeroVelocities(dtCrowdAgent& ag) {
    std::fill(std::begin(ag.vel), std::end(ag.vel), 0.0f);
    std::fill(std::begin(ag.dvel), std::end(ag.dvel), 0.0f);
    std::fill(std::begin(ag.nvel), std::end(ag.nvel), 0.0f);
    ag.desiredSpeed = 0;
}

bool pending(const dtCrowdAgent& ag) {
    return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Avoidance set-ups from cheap to thorough; agents use the second.
void setAvoidanceQualities(dtCrowd& crowd) {
    dtObstacleAvoidanceParams p;
    std::memcpy(&p, crowd.getObstacleAvoidanceParams(0), sizeof(p));
    const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        p.velBias = 0.5f;
        p.adaptiveDivs = divs[i];
        p.adaptiveRings = rings[i];
        p.adaptiveDepth = depth[i];
        crowd.setObstacleAvoidanceParams(i, &p);
    }
}

// A body that physics moves: the agent steers it by velocity.
Rigidbody* drivenBody(const NavMeshAgent& a) {
    Rigidbody* rb = a.gameObject().getComponent<Rigidbody>();
    return rb && rb->isActiveAndEnabled() && !rb->isKinematic() ? rb : nullptr;
}

}  // namespace

RecastNavigation::RecastNavigation(Engine& engine) : engine_(engine) {}

RecastNavigation::~RecastNavigation() {
    for (auto& r : agents_) simState(*r->agent).backend = nullptr;
}

// ---- The mesh -----------------------------------------------------------------------------

namespace {

bool sameInput(const NavMeshBuildSettings& a, const NavMeshBuildSettings& b) {
    return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight &&
           a.agentClimb == b.agentClimb && a.agentSlope == b.agentSlope &&
           a.cellSize == b.cellSize && a.cellHeight == b.cellHeight &&
           a.minRegionArea == b.minRegionArea;
}

bool sameInput(const NavMeshGeometry& a, const NavMeshGeometry& b) {
    if (a.triangles != b.triangles || a.vertices.size() != b.vertices.size()) return false;
    for (size_t i = 0; i < a.vertices.size(); ++i)
        if (a.vertices[i].x != b.vertices[i].x || a.vertices[i].y != b.vertices[i].y ||
            a.vertices[i].z != b.vertices[i].z)
            return false;
    return true;
}

}  // namespace

bool RecastNavigation::build(const NavMeshBuildSettings& settings,
                             const NavMeshGeometry& geometry) {
    // Recast's work is navigation wherever it is asked from (a start, a tick).
    ProfileScope profile(engine_.profiler(), FrameCost::Navigation);
    // The same input gives the same mesh, which nothing changes once built: a rebuild of an
    // unchanged level keeps it and only starts the crowd afresh, as a new mesh would.
    NavMeshPtr mesh;
    bool unchanged = mesh_ && builtFrom_ && sameInput(builtFrom_->first, settings) &&
                     sameInput(builtFrom_->second, geometry);
    if (!unchanged) {
        std::string error;
        mesh = buildNavMesh(settings, geometry, error);
        if (!mesh) {
            engine_.log().error("navigation mesh not built: " + error);
            return false;
        }
    }
    for (auto& r : agents_) r->index = -1;
    crowd_.reset();
    query_.reset();
    if (!unchanged) {
        mesh_ = std::move(mesh);
        builtFrom_.emplace(settings, geometry);
    }
    query_.reset(dtAllocNavMeshQuery());
    crowd_.reset(dtAllocCrowd());
    float maxRadius = std::max(settings.agentRadius, 1.0f);
    for (auto& r : agents_) maxRadius = std::max(maxRadius, r->agent->radius);
    if (!query_ || dtStatusFailed(query_->init(mesh_.get(), kMaxQueryNodes)) || !crowd_ ||
        !crowd_->init(kMaxAgents, maxRadius, mesh_.get())) {
        engine_.log().error("navigation mesh built but its queries could not be set up");
        clear();
        return false;
    }
    setAvoidanceQualities(*crowd_);
    for (auto& r : agents_) join(*r);
    return true;
}

void RecastNavigation::clear() {
    for (auto& r : agents_) r->index = -1;
    crowd_.reset();
    query_.reset();
    mesh_.reset();
    builtFrom_.reset();
}

int RecastNavigation::polygonCount() const {
    if (!mesh_) return 0;
    const dtNavMesh& m = *mesh_;
    int n = 0;
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

bool RecastNavigation::nearest(Vec3 p, float maxReach, dtPolyRef& ref, Vec3& onMesh) const {
    ref = 0;
    if (!query_ || !finite(p)) return false;
    float pos[3], out[3];
    toDt(p, pos);
    for (float reach = 0.5f;; reach = std::min(reach * 4, maxReach)) {
        const float extents[3] = {reach, std::max(reach, 2.0f), reach};
        if (dtStatusSucceed(query_->findNearestPoly(pos, extents, &filter_, &ref, out)) && ref) {
            onMesh = fromDt(out);
            return true;
        }
        if (reach >= maxReach) return false;
    }
}

std::optional<Vec3> RecastNavigation::samplePosition(Vec3 position, float maxDistance) const {
    dtPolyRef ref;
    Vec3 onMesh;
    if (!std::isfinite(maxDistance) || maxDistance <= 0) maxDistance = 1e4f;
    if (!nearest(position, maxDistance, ref, onMesh) || distance(onMesh, position) > maxDistance)
        return std::nullopt;
    return onMesh;
}

bool RecastNavigation::calculatePath(Vec3 start, Vec3 end, NavMeshPath& path) const {
    path = {};
    dtPolyRef startRef, endRef;
    Vec3 s, e;
    if (!nearest(start, 4, startRef, s) || !nearest(end, 8, endRef, e)) return false;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    float sp[3], ep[3];
    toDt(s, sp);
    toDt(e, ep);
    dtStatus st =
        query_->findPath(startRef, endRef, sp, ep, &filter_, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
    if (partial) query_->closestPointOnPoly(polys[npolys - 1], ep, ep, nullptr);
    float corners[kMaxCorners * 3];
    int ncorners = 0;
    query_->findStraightPath(sp, ep, polys, npolys, corners, nullptr, nullptr, &ncorners,
                             kMaxCorners);
    for (int i = 0; i < ncorners; ++i) path.corners.push_back(fromDt(corners + 3 * i));
    if (path.corners.empty()) return false;
    partial = partial || flatDistance(path.corners.back(), end) > kEndTolerance;
    path.status = partial ? PathStatus::Partial : PathStatus::Complete;
    return true;
}

// ---- Agents -------------------------------------------------------------------------------

RecastNavigation::Agent* RecastNavigation::recordOf(NavMeshAgent& a) const {
    return static_cast<Agent*>(simState(a).backend);
}

void RecastNavigation::attach(NavMeshAgent& a) {
    if (recordOf(a)) return;
    auto r = std::make_unique<Agent>();
    r->agent = &a;
    simState(a).backend = r.get();
    agents_.push_back(std::move(r));
    join(*agents_.back());
}

void RecastNavigation::detach(NavMeshAgent& a) {
    Agent* r = recordOf(a);
    if (!r) return;
    leave(*r);
    simState(a).backend = nullptr;
    simState(a).onNavMesh = false;
    std::erase_if(agents_, [r](auto& p) { return p.get() == r; });
}

Vec3 RecastNavigation::feetOf(const NavMeshAgent& a) const {
    return a.transform().position() - Vec3{0, drivenBody(a) ? 0 : a.baseOffset, 0};
}

dtCrowdAgentParams RecastNavigation::paramsOf(const NavMeshAgent& a) const {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.05f);
    p.height = std::max(a.height, 0.1f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (a.obstacleAvoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 1;
    // Characters keep their distance through physics, not by pushing each other in the crowd.
    p.separationWeight = 0;
    return p;
}

void RecastNavigation::join(Agent& r) {
    if (!crowd_ || r.index >= 0) return;
    dtPolyRef ref;
    Vec3 onMesh;
    if (!nearest(feetOf(*r.agent), 4, ref, onMesh)) {
        report(r);
        return;
    }
    r.applied = paramsOf(*r.agent);
    float pos[3];
    toDt(onMesh, pos);
    r.index = crowd_->addAgent(pos, &r.applied);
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

void RecastNavigation::leave(Agent& r) {
    if (crowd_ && r.index >= 0) crowd_->removeAgent(r.index);
    r.index = -1;
}

// Puts the crowd agent on the mesh at once: position, corridor and boundary reset, no speed.
void RecastNavigation::place(Agent& r, dtPolyRef ref, Vec3 onMesh) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(r.index);
    toDt(onMesh, ag->npos);
    ag->corridor.reset(ref, ag->npos);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    ag->ncorners = 0;
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    zeroVelocities(*ag);
}

void RecastNavigation::requestMove(Agent& r) {
    auto& st = simState(*r.agent);
    dtPolyRef ref;
    Vec3 onMesh;
    if (!crowd_ || r.index < 0 || !nearest(st.destination, 8, ref, onMesh)) return;
    float pos[3];
    toDt(onMesh, pos);
    crowd_->requestMoveTarget(r.index, ref, pos);
    r.arrived = false;
}

// Stops dead: dropping the move target alone lets the agent coast on.
void RecastNavigation::halt(Agent& r) {
    if (!crowd_ || r.index < 0) return;
    crowd_->resetMoveTarget(r.index);
    zeroVelocities(*crowd_->getEditableAgent(r.index));
}

bool RecastNavigation::setDestination(NavMeshAgent& a, Vec3 target) {
    Agent* r = recordOf(a);
    dtPolyRef ref;
    Vec3 onMesh;
    if (!r || r->index < 0 || !nearest(target, 8, ref, onMesh)) {
        if (r) report(*r);
        return false;
    }
    requestMove(*r);
    report(*r);
    return true;
}

bool RecastNavigation::warp(NavMeshAgent& a, Vec3 position) {
    Agent* r = recordOf(a);
    dtPolyRef ref;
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

void RecastNavigation::setStopped(NavMeshAgent& a, bool stopped) {
    Agent* r = recordOf(a);
    if (!r) return;
    const auto& st = simState(a);
    if (stopped)
        halt(*r);
    else if (st.hasDestination && !r->arrived)
        requestMove(*r);
    report(*r);
}

void RecastNavigation::resetPath(NavMeshAgent& a) {
    Agent* r = recordOf(a);
    if (!r) return;
    halt(*r);
    r->arrived = false;
    report(*r);
}

// ---- Each physics step --------------------------------------------------------------------

void RecastNavigation::physicsStep(Engine&, double dt) {
    if (!crowd_) return;
    auto fdt = static_cast<float>(dt);
    for (auto& r : agents_) {
        if (r->index < 0) join(*r);
        if (r->index < 0) continue;
        dtCrowdAgentParams p = paramsOf(*r->agent);
        if (std::memcmp(&p, &r->applied, sizeof(p)) != 0) {
            r->applied = p;
            crowd_->updateAgentParameters(r->index, &p);
        }
        followBody(*r);
    }
    crowd_->update(fdt, nullptr);
    for (auto& r : agents_)
        if (r->index >= 0) steer(*r, fdt);
}

// The body may have been pushed, or the transform moved by game code: the crowd agent goes
// where the character really is.
void RecastNavigation::followBody(Agent& r) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(r.index);
    Vec3 feet = feetOf(*r.agent);
    Vec3 at = fromDt(ag->npos);
    float gap = flatDistance(feet, at);
    if (gap < 1e-4f) return;
    if (gap > kResyncDistance) {
        dtPolyRef ref;
        Vec3 onMesh;
        if (!nearest(feet, 4, ref, onMesh)) return;
        place(r, ref, onMesh);
        const auto& st = simState(*r.agent);
        if (st.hasDestination && !st.stopped && !r.arrived) requestMove(r);
        return;
    }
    float pos[3];
    toDt(feet, pos);
    ag->corridor.movePosition(pos, query_.get(), &filter_);
    dtVcopy(ag->npos, ag->corridor.getPos());
}

void RecastNavigation::steer(Agent& r, float dt) {
    NavMeshAgent& a = *r.agent;
    dtCrowdAgent* ag = crowd_->getEditableAgent(r.index);
    const auto& st = simState(a);
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !pending(*ag) &&
        remainingDistance(*ag) <= std::max(a.stoppingDistance, kArrivalDistance)) {
        halt(r);
        r.arrived = true;
    }
    Vec3 v = st.stopped ? Vec3{} : fromDt(ag->vel);
    if (Rigidbody* rb = drivenBody(a)) {
        rb->setVelocity({v.x, rb->velocity().y, v.z});
    } else {
        a.transform().setPosition(fromDt(ag->npos) + Vec3{0, a.baseOffset, 0});
    }
    if (a.updateRotation) turn(a, v, dt);
    report(r);
}

void RecastNavigation::turn(NavMeshAgent& a, Vec3 velocity, float dt) {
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

float RecastNavigation::remainingDistance(const dtCrowdAgent& ag) const {
    if (ag.ncorners == 0) return 0;
    float d = 0;
    Vec3 from = fromDt(ag.npos);
    for (int i = 0; i < ag.ncorners; ++i) {
        Vec3 c = fromDt(ag.cornerVerts + 3 * i);
        d += flatDistance(from, c);
        from = c;
    }
    // The crowd keeps only the next few corners; past them the rest is at least a straight line.
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
        d += flatDistance(from, fromDt(ag.targetPos));
    return d;
}

void RecastNavigation::report(Agent& r) {
    auto& st = simState(*r.agent);
    bool inCrowd = crowd_ && r.index >= 0;
    st.onNavMesh = inCrowd;
    if (!inCrowd) {
        st.velocity = {};
        st.pathPending = st.hasDestination && !st.stopped;
        st.hasPath = false;
        return;
    }
    const dtCrowdAgent& ag = *crowd_->getAgent(r.index);
    st.velocity = st.stopped ? Vec3{} : fromDt(ag.vel);
    st.pathPending = pending(ag);
    bool following = ag.targetState == DT_CROWDAGENT_TARGET_VALID;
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

}  // namespace hewn::recast

namespace hewn {

Navigation& addNavigation(Engine& engine) {
    return EngineHost(engine).addSystem(std::make_unique<recast::RecastNavigation>(engine));
}

}  // namespace hewn
