// Detour queries and DetourCrowd steering in the browser: the crowd's raw calls, made through
// web/navigation.js on the JavaScript library's mesh and crowd.
#include "platform/navigation/web/WebRecastNavigation.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/navigation/NavigationSetup.h"
#include "platform/navigation/web/NavMeshConfig.h"

namespace hewn::web {

namespace {

// Turns the navigation calls of the engine into calls on an integer mesh id that stands for the
// mesh, queries and crowd held on the JavaScript side. Building flattens the geometry, gets a new
// id, lets go of the old crowd and mesh, sets up queries and crowd on the new one and then rejoins
// the agents. After that, path and agent calls convert their arguments to plain floats and flag
// bits, pass them with the id held in mesh_, and convert the answers back. These calls need a mesh
// that was built and set up.
static_assert(CrowdAgentState::kMaxCorners == kMaxAgentCorners);

// The bridge takes positions as pointers to three consecutive floats. A local Point provides that
// storage for the duration of a call.
struct Point {
    float v[3];
    explicit Point(Vec3 p) : v{p.x, p.y, p.z} {}
};
Vec3 fromDt(const float* v) {
    return {v[0], v[1], v[2]};
}
// The bridge's polygon references are Detour's 32 bits.
uint32_t toBridgeRef(NavPolyRef ref) {
    return static_cast<uint32_t>(ref);
}

// The three states in which Detour is still working on a request count as Pending. A failed target
// falls to the default and becomes None, so callers cannot tell it from an agent that has no
// target.
CrowdAgentState::Target targetOf(const AgentState& ag) {
    switch (ag.targetState) {
        case kTargetValid:
            return CrowdAgentState::Target::Valid;
        case kTargetRequesting:
        case kTargetWaitingForQueue:
        case kTargetWaitingForPath:
            return CrowdAgentState::Target::Pending;
        default:
            return CrowdAgentState::Target::None;
    }
}

// The flags start at 0 and each switch adds its own bit: anticipateTurns with optimizeTopology
// alone gives 1 | 16 = 17.
AgentParams toBridge(const CrowdAgentParams& a) {
    AgentParams p;
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.maxAcceleration;
    p.maxSpeed = a.maxSpeed;
    p.collisionQueryRange = a.collisionQueryRange;
    p.pathOptimizationRange = a.pathOptimizationRange;
    p.separationWeight = a.separationWeight;
    if (a.anticipateTurns) p.updateFlags |= kAnticipateTurns;
    if (a.obstacleAvoidance) p.updateFlags |= kObstacleAvoidance;
    if (a.optimizeVisibility) p.updateFlags |= kOptimizeVis;
    if (a.optimizeTopology) p.updateFlags |= kOptimizeTopo;
    p.obstacleAvoidanceType = a.obstacleAvoidanceType;
    return p;
}

// The default covers kRecastFailed and also a returned 0, which is no valid id but has no code of
// its own.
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

}  // namespace

// The old mesh is freed before the other handle's id is taken, and the other is left at 0, so one
// handle alone frees each mesh. Without the self check, reset() would free the very mesh being
// assigned.
MeshHandle& MeshHandle::operator=(MeshHandle&& o) noexcept {
    if (this != &o) {
        reset();
        id_ = o.release();
    }
    return *this;
}

// Zeroing the id makes a second reset(), or the destructor after it, do nothing.
void MeshHandle::reset() {
    if (id_ > 0) hewn_nav_free(id_);
    id_ = 0;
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
    // Covers both failures: a refused configuration, whose reason is already in error, and a
    // bridge code of 0 or less. The previous mesh and its crowd are still untouched here and stay
    // in use.
    if (id <= 0) {
        engine().log().error("navigation mesh not built: " + error);
        return false;
    }
    // Must come before the assignment below, which frees the old mesh together with the crowd the
    // agents belong to.
    forgetCrowd();
    mesh_ = MeshHandle(id);
    // From here on the old mesh is gone, so a failed setup leaves no mesh at all: clear() frees
    // the new one too.
    if (!hewn_nav_setup(id, kMaxQueryNodes, kMaxAgents, crowdRadius(settings))) {
        engine().log().error("navigation mesh built but its queries could not be set up");
        clear();
        return false;
    }
    joinCrowd();
    return true;
}

void WebRecastNavigation::clear() {
    forgetCrowd();
    mesh_.reset();
}

int WebRecastNavigation::polygonCount() const {
    // Without a mesh the answer is 0 and the bridge is not called.
    return mesh_ ? hewn_nav_poly_count(mesh_.id()) : 0;
}

// Returns 0 when no polygon was found, and then leaves onMesh as the caller had it.
NavPolyRef WebRecastNavigation::nearestPoly(Vec3 p, Vec3 halfExtents, Vec3& onMesh) const {
    Point pos(p), extents(halfExtents);
    float out[3];
    uint32_t ref = hewn_nav_nearest(mesh_.id(), pos.v, extents.v, out);
    if (ref) onMesh = fromDt(out);
    return ref;
}

void WebRecastNavigation::findPath(NavPolyRef startRef, NavPolyRef endRef, Vec3 start, Vec3 end,
                                   NavMeshPath& path) const {
    Point sp(start), ep(end);
    float corners[kMaxPathCorners * 3];
    int32_t partial = 0;
    int32_t n = hewn_nav_path(mesh_.id(), toBridgeRef(startRef), toBridgeRef(endRef), sp.v, ep.v,
                              kMaxPathPolys, corners, kMaxPathCorners, &partial);
    // Corners lie three floats apart, so corner 2 starts at corners + 6. They are appended to
    // whatever path.corners already holds.
    for (int i = 0; i < n; ++i) path.corners.push_back(fromDt(corners + 3 * i));
    path.status = partial ? PathStatus::Partial : PathStatus::Complete;
}

// ---- The crowd ----------------------------------------------------------------------------

int WebRecastNavigation::addAgent(Vec3 position, const CrowdAgentParams& params) {
    // The mesh id is passed on unchecked, here and in the other crowd calls; hasCrowd() is what
    // tells whether there is one.
    Point pos(position);
    AgentParams p = toBridge(params);
    return hewn_nav_add_agent(mesh_.id(), pos.v, &p);
}

void WebRecastNavigation::removeAgent(int index) {
    hewn_nav_remove_agent(mesh_.id(), index);
}

void WebRecastNavigation::setAgentParams(int index, const CrowdAgentParams& params) {
    AgentParams p = toBridge(params);
    hewn_nav_agent_params(mesh_.id(), index, &p);
}

void WebRecastNavigation::placeAgent(int index, NavPolyRef ref, Vec3 position) {
    Point pos(position);
    hewn_nav_place(mesh_.id(), index, toBridgeRef(ref), pos.v);
}

void WebRecastNavigation::slideAgent(int index, Vec3 position) {
    Point pos(position);
    hewn_nav_set_position(mesh_.id(), index, pos.v);
}

void WebRecastNavigation::requestMoveTarget(int index, NavPolyRef ref, Vec3 position) {
    Point pos(position);
    hewn_nav_request_move(mesh_.id(), index, toBridgeRef(ref), pos.v);
}

void WebRecastNavigation::resetMoveTarget(int index) {
    hewn_nav_reset_move(mesh_.id(), index);
}

void WebRecastNavigation::zeroVelocities(int index) {
    hewn_nav_zero_velocities(mesh_.id(), index);
}

CrowdAgentState WebRecastNavigation::agentState(int index) const {
    AgentState ag;
    hewn_nav_agent_state(mesh_.id(), index, &ag);
    CrowdAgentState st;
    st.position = fromDt(ag.npos);
    st.velocity = fromDt(ag.vel);
    st.target = fromDt(ag.targetPos);
    st.targetState = targetOf(ag);
    st.partial = ag.partial != 0;
    // The clamp keeps the loop below inside both corner arrays, whose equal sizes the assertion at
    // the top guarantees.
    st.cornerCount = std::clamp(ag.ncorners, 0, CrowdAgentState::kMaxCorners);
    for (int i = 0; i < st.cornerCount; ++i) st.corners[i] = fromDt(ag.cornerVerts + 3 * i);
    // Tests the end bit, 2, among the last corner's flags; with no corners the flags are ignored.
    st.lastCornerIsEnd = st.cornerCount > 0 && (ag.lastCornerFlags & kStraightPathEnd);
    return st;
}

void WebRecastNavigation::updateCrowd(float dt) {
    hewn_nav_update(mesh_.id(), dt);
}

}  // namespace hewn::web

namespace hewn {

// The engine receives the object, and callers see it only as a Navigation.
Navigation& addNavigation(Engine& engine) {
    return EngineHost(engine).addSystem(std::make_unique<web::WebRecastNavigation>(engine));
}

}  // namespace hewn
