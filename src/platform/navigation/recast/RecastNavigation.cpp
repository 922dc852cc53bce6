// Detour queries and DetourCrowd steering: the crowd's raw calls on Debian's Recast/Detour.
#include "platform/navigation/recast/RecastNavigation.h"

#include <DetourCommon.h>  // dtVcopy

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/debug/FrameProfiler.h"
#include "platform/navigation/NavigationSetup.h"

namespace hewn::recast {

namespace {

// Polygon references pass through the shared rules as NavPolyRef and come back through toDtRef;
// the width check means that round trip loses no bits.
static_assert(sizeof(dtPolyRef) <= sizeof(NavPolyRef), "a polygon reference fits a NavPolyRef");
// agentState copies Detour's corners into an array of this size. With equal sizes no corner is
// dropped, so the flag read from the last one belongs to the true last corner.
static_assert(CrowdAgentState::kMaxCorners == DT_CROWDAGENT_MAX_CORNERS);

void toDt(Vec3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
Vec3 fromDt(const float* v) {
    return {v[0], v[1], v[2]};
}
dtPolyRef toDtRef(NavPolyRef ref) {
    return static_cast<dtPolyRef>(ref);
}

// Clears the current, the desired and the avoidance-adjusted velocity together, because the
// crowd's update accelerates the current one toward the adjusted one and a leftover in either
// would keep the agent drifting.
void zeroSpeeds(dtCrowdAgent& ag) {
    std::fill(std::begin(ag.vel), std::end(ag.vel), 0.0f);
    std::fill(std::begin(ag.dvel), std::end(ag.dvel), 0.0f);
    std::fill(std::begin(ag.nvel), std::end(ag.nvel), 0.0f);
    ag.desiredSpeed = 0;
}

// The three waiting stages count as one Pending. The default takes in no target, a failed request
// and Detour's velocity-steered mode.
CrowdAgentState::Target targetOf(const dtCrowdAgent& ag) {
    switch (ag.targetState) {
        case DT_CROWDAGENT_TARGET_VALID:
            return CrowdAgentState::Target::Valid;
        case DT_CROWDAGENT_TARGET_REQUESTING:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
            return CrowdAgentState::Target::Pending;
        default:
            return CrowdAgentState::Target::None;
    }
}

dtCrowdAgentParams toDt(const CrowdAgentParams& a) {
    // Value-initialised, so the flags start at zero before the ORs below, and the fields not set
    // here, such as the query filter index, are zero as well.
    dtCrowdAgentParams p{};
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.maxAcceleration;
    p.maxSpeed = a.maxSpeed;
    p.collisionQueryRange = a.collisionQueryRange;
    p.pathOptimizationRange = a.pathOptimizationRange;
    p.separationWeight = a.separationWeight;
    if (a.anticipateTurns) p.updateFlags |= DT_CROWD_ANTICIPATE_TURNS;
    if (a.obstacleAvoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    if (a.optimizeVisibility) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    if (a.optimizeTopology) p.updateFlags |= DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = static_cast<unsigned char>(a.obstacleAvoidanceType);
    return p;
}

// Avoidance set-ups from cheap to thorough; agents use the second.
void setAvoidanceQualities(dtCrowd& crowd) {
    dtObstacleAvoidanceParams p;
    // Starts from the crowd's own defaults, since only four fields are changed below and the
    // remaining weights must keep usable values.
    std::memcpy(&p, crowd.getObstacleAvoidanceParams(0), sizeof(p));
    // One pass tries the centre plus divs times rings velocities, repeated depth times: the first
    // set-up samples up to (5 * 2 + 1) * 1 = 11, the last (7 * 3 + 1) * 3 = 66.
    const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        p.velBias = 0.5f;
        p.adaptiveDivs = divs[i];
        p.adaptiveRings = rings[i];
        p.adaptiveDepth = depth[i];
        crowd.setObstacleAvoidanceParams(i, &p);
    }
}

// Exact float comparison is intended: the slightest difference, or a NaN, counts as changed and
// leads to a full build.
bool sameInput(const NavMeshBuildSettings& a, const NavMeshBuildSettings& b) {
    return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight &&
           a.agentClimb == b.agentClimb && a.agentSlope == b.agentSlope &&
           a.cellSize == b.cellSize && a.cellHeight == b.cellHeight &&
           a.minRegionArea == b.minRegionArea;
}

bool sameInput(const NavMeshGeometry& a, const NavMeshGeometry& b) {
    // Order matters: the same triangles collected in another order count as changed. Comparing the
    // sizes here keeps the index into b in range below.
    if (a.triangles != b.triangles || a.vertices.size() != b.vertices.size()) return false;
    for (size_t i = 0; i < a.vertices.size(); ++i)
        if (a.vertices[i].x != b.vertices[i].x || a.vertices[i].y != b.vertices[i].y ||
            a.vertices[i].z != b.vertices[i].z)
            return false;
    return true;
}

}  // namespace

// ---- The mesh -----------------------------------------------------------------------------

bool RecastNavigation::build(const NavMeshBuildSettings& settings,
                             const NavMeshGeometry& geometry) {
    // Recast's work is navigation wherever it is asked from (a start, a tick).
    ProfileScope profile(engine().profiler(), FrameCost::Navigation);
    // The same input gives the same mesh, which nothing changes once built: a rebuild of an
    // unchanged level keeps it and only starts the crowd afresh, as a new mesh would.
    NavMeshPtr mesh;
    bool unchanged = mesh_ && builtFrom_ && sameInput(builtFrom_->first, settings) &&
                     sameInput(builtFrom_->second, geometry);
    if (!unchanged) {
        std::string error;
        // Built into a local first, so that a failure returns with the old mesh, query, crowd and
        // agents untouched.
        mesh = buildNavMesh(settings, geometry, error);
        if (!mesh) {
            engine().log().error("navigation mesh not built: " + error);
            return false;
        }
    }
    // The agents' indices are dropped before the crowd they point into. The crowd and the query go
    // next, because both hold plain pointers to the mesh that may be replaced below.
    forgetCrowd();
    crowd_.reset();
    query_.reset();
    if (!unchanged) {
        mesh_ = std::move(mesh);
        // Keeps a copy of the input for the next call to compare with.
        builtFrom_.emplace(settings, geometry);
    }
    query_.reset(dtAllocNavMeshQuery());
    crowd_.reset(dtAllocCrowd());
    // The order of the tests matters: each object is checked for null before its init runs. The
    // crowd's radius has to be known here, as init sizes its search structures by it.
    if (!query_ || dtStatusFailed(query_->init(mesh_.get(), kMaxQueryNodes)) || !crowd_ ||
        !crowd_->init(kMaxAgents, crowdRadius(settings), mesh_.get())) {
        engine().log().error("navigation mesh built but its queries could not be set up");
        clear();
        return false;
    }
    // Must follow init, which fills in the set-ups that are read and overwritten here; agents join
    // only once the crowd is ready.
    setAvoidanceQualities(*crowd_);
    joinCrowd();
    return true;
}

// Takes things down in the order of dependence, mesh last. Forgetting the input as well makes the
// next build start from scratch.
void RecastNavigation::clear() {
    forgetCrowd();
    crowd_.reset();
    query_.reset();
    mesh_.reset();
    builtFrom_.reset();
}

int RecastNavigation::polygonCount() const {
    if (!mesh_) return 0;
    // The const reference is needed: on a non-const mesh the call below would pick dtNavMesh's
    // private getTile overload and not compile.
    const dtNavMesh& m = *mesh_;
    int n = 0;
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

NavPolyRef RecastNavigation::nearestPoly(Vec3 p, Vec3 halfExtents, Vec3& onMesh) const {
    float pos[3], extents[3], out[3];
    toDt(p, pos);
    toDt(halfExtents, extents);
    dtPolyRef ref = 0;
    // Detour reports success with a zero reference when the box holds no polygon, so both are
    // tested. On failure onMesh is left as it was.
    if (dtStatusFailed(query_->findNearestPoly(pos, extents, &filter_, &ref, out)) || !ref)
        return 0;
    onMesh = fromDt(out);
    return ref;
}

// Finds the chain of polygons first, then pulls a straight line through it. Corners are appended
// and the status is set only on success, so the caller must pass in an empty path with status
// None.
void RecastNavigation::findPath(NavPolyRef startRef, NavPolyRef endRef, Vec3 start, Vec3 end,
                                NavMeshPath& path) const {
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    float sp[3], ep[3];
    toDt(start, sp);
    toDt(end, ep);
    dtStatus st = query_->findPath(toDtRef(startRef), toDtRef(endRef), sp, ep, &filter_, polys,
                                   &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return;
    // The second test also catches a route longer than kMaxPathPolys: the chain is cut after 256
    // polygons, and its last one is then not the end's.
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != toDtRef(endRef);
    // Moves the end onto the last polygon reached, so that the corners finish at the closest point
    // there and not at a place the chain never gets to.
    if (partial) query_->closestPointOnPoly(polys[npolys - 1], ep, ep, nullptr);
    float corners[kMaxPathCorners * 3];
    int ncorners = 0;
    query_->findStraightPath(sp, ep, polys, npolys, corners, nullptr, nullptr, &ncorners,
                             kMaxPathCorners);
    for (int i = 0; i < ncorners; ++i) path.corners.push_back(fromDt(corners + 3 * i));
    path.status = partial ? PathStatus::Partial : PathStatus::Complete;
}

// ---- The crowd ----------------------------------------------------------------------------

int RecastNavigation::addAgent(Vec3 position, const CrowdAgentParams& params) {
    float pos[3];
    toDt(position, pos);
    dtCrowdAgentParams p = toDt(params);
    return crowd_->addAgent(pos, &p);
}

void RecastNavigation::removeAgent(int index) {
    crowd_->removeAgent(index);
}

void RecastNavigation::setAgentParams(int index, const CrowdAgentParams& params) {
    dtCrowdAgentParams p = toDt(params);
    crowd_->updateAgentParameters(index, &p);
}

// The corridor shrinks to the single polygon under the agent, and the neighbours and corners of
// the old place are dropped, as they would steer it wrongly. The move target's state is not
// touched here.
void RecastNavigation::placeAgent(int index, NavPolyRef ref, Vec3 position) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(index);
    toDt(position, ag->npos);
    ag->corridor.reset(toDtRef(ref), ag->npos);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    ag->ncorners = 0;
    // The crowd's update moves only agents in the walking state, so one that had lost the mesh
    // needs this to go again.
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    zeroSpeeds(*ag);
}

void RecastNavigation::slideAgent(int index, Vec3 position) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(index);
    float pos[3];
    toDt(position, pos);
    ag->corridor.movePosition(pos, query_.get(), &filter_);
    // Reads the position back from the corridor because the slide may stop at an edge of the mesh,
    // short of the point asked for. The agent and its corridor must agree on where it is.
    dtVcopy(ag->npos, ag->corridor.getPos());
}

void RecastNavigation::requestMoveTarget(int index, NavPolyRef ref, Vec3 position) {
    float pos[3];
    toDt(position, pos);
    // Only files the request: the path is worked out during later updates, and until then
    // agentState reports Pending.
    crowd_->requestMoveTarget(index, toDtRef(ref), pos);
}

void RecastNavigation::resetMoveTarget(int index) {
    crowd_->resetMoveTarget(index);
}

void RecastNavigation::zeroVelocities(int index) {
    zeroSpeeds(*crowd_->getEditableAgent(index));
}

CrowdAgentState RecastNavigation::agentState(int index) const {
    const dtCrowdAgent& ag = *crowd_->getAgent(index);
    CrowdAgentState st;
    st.position = fromDt(ag.npos);
    st.velocity = fromDt(ag.vel);
    st.target = fromDt(ag.targetPos);
    st.targetState = targetOf(ag);
    st.partial = ag.partial;
    st.cornerCount = std::min(ag.ncorners, CrowdAgentState::kMaxCorners);
    // Corners lie packed as x, y, z, so corner 2 starts at float 6.
    for (int i = 0; i < st.cornerCount; ++i) st.corners[i] = fromDt(ag.cornerVerts + 3 * i);
    // The count is tested first, as an agent without corners would otherwise index the flags at
    // -1.
    st.lastCornerIsEnd =
        st.cornerCount > 0 && (ag.cornerFlags[st.cornerCount - 1] & DT_STRAIGHTPATH_END);
    return st;
}

void RecastNavigation::updateCrowd(float dt) {
    crowd_->update(dt, nullptr);
}

}  // namespace hewn::recast

namespace hewn {

Navigation& addNavigation(Engine& engine) {
    // The engine takes ownership; the returned reference is only for the caller's use.
    return EngineHost(engine).addSystem(std::make_unique<recast::RecastNavigation>(engine));
}

}  // namespace hewn
