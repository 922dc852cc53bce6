// The JavaScript side of the web navigation backend (web/navigation.js): Recast/Detour of
// @recast-navigation/wasm behind a mesh handle, with numbers passed as these structs.
#pragma once
#ifndef HEWN_BACKEND_NAV_WEB  // set by the build for this backend's own library only
#error \
    "platform/navigation/web/RecastBridge.h belongs to the web navigation backend: reach it through its facility's header"
#endif

#include <cstddef>
#include <cstdint>

namespace hewn::web {

// rcConfig's fields that the solo-mesh pipeline reads, and the agent sizes Detour keeps.
struct BuildConfig {
    int32_t width = 0, height = 0;
    float bmin[3]{}, bmax[3]{};
    float cs = 0, ch = 0, walkableSlopeAngle = 0;
    int32_t walkableHeight = 0, walkableClimb = 0, walkableRadius = 0, maxEdgeLen = 0;
    float maxSimplificationError = 0;
    int32_t minRegionArea = 0, mergeRegionArea = 0, maxVertsPerPoly = 0;
    float detailSampleDist = 0, detailSampleMaxError = 0;
    float agentHeight = 0, agentRadius = 0, agentClimb = 0;
};
static_assert(sizeof(BuildConfig) == 24 * 4 && offsetof(BuildConfig, agentClimb) == 23 * 4,
              "web/navigation.js reads BuildConfig by word");

// dtCrowdAgentParams without its pointer; compared bytewise to see a change.
struct AgentParams {
    float radius = 0, height = 0, maxAcceleration = 0, maxSpeed = 0;
    float collisionQueryRange = 0, pathOptimizationRange = 0, separationWeight = 0;
    int32_t updateFlags = 0, obstacleAvoidanceType = 0;
};
static_assert(sizeof(AgentParams) == 9 * 4, "web/navigation.js reads AgentParams by word");

constexpr int kMaxAgentCorners = 4;  // DT_CROWDAGENT_MAX_CORNERS

// What the backend reads of a dtCrowdAgent.
struct AgentState {
    float npos[3]{}, vel[3]{}, targetPos[3]{};
    int32_t targetState = 0, ncorners = 0, lastCornerFlags = 0, partial = 0;
    float cornerVerts[kMaxAgentCorners * 3]{};
};
static_assert(offsetof(AgentState, cornerVerts) == 13 * 4,
              "web/navigation.js writes AgentState by word");

// Detour's values for the fields above.
enum : int32_t {
    kTargetNone = 0,
    kTargetFailed = 1,
    kTargetValid = 2,
    kTargetRequesting = 3,
    kTargetWaitingForQueue = 4,
    kTargetWaitingForPath = 5,
};
constexpr int32_t kStraightPathEnd = 2;
constexpr int32_t kAnticipateTurns = 1, kObstacleAvoidance = 2, kOptimizeVis = 8,
                  kOptimizeTopo = 16;

// hewn_nav_build's reasons for giving no mesh.
enum : int32_t {
    kNoLibrary = -1,
    kRecastFailed = -2,
    kNothingWalkable = -3,
    kTooManyVertices = -4,
    kDetourRejected = -5,
    kDetourLoadFailed = -6,
};

}  // namespace hewn::web

extern "C" {
int32_t hewn_nav_build(const hewn::web::BuildConfig* cfg, const float* verts, int32_t nv,
                       const int32_t* tris, int32_t nt);
int32_t hewn_nav_setup(int32_t mesh, int32_t maxNodes, int32_t maxAgents, float maxRadius);
void hewn_nav_free(int32_t mesh);
int32_t hewn_nav_poly_count(int32_t mesh);
uint32_t hewn_nav_nearest(int32_t mesh, const float* pos, const float* halfExtents, float* out);
int32_t hewn_nav_path(int32_t mesh, uint32_t startRef, uint32_t endRef, const float* start,
                      const float* end, int32_t maxPolys, float* corners, int32_t maxCorners,
                      int32_t* partial);
int32_t hewn_nav_add_agent(int32_t mesh, const float* pos, const hewn::web::AgentParams* p);
void hewn_nav_remove_agent(int32_t mesh, int32_t idx);
void hewn_nav_agent_params(int32_t mesh, int32_t idx, const hewn::web::AgentParams* p);
void hewn_nav_request_move(int32_t mesh, int32_t idx, uint32_t ref, const float* pos);
void hewn_nav_reset_move(int32_t mesh, int32_t idx);
void hewn_nav_zero_velocities(int32_t mesh, int32_t idx);
void hewn_nav_place(int32_t mesh, int32_t idx, uint32_t ref, const float* pos);
// Slides the agent (its corridor) along the mesh to pos, as dtPathCorridor::movePosition.
void hewn_nav_set_position(int32_t mesh, int32_t idx, const float* pos);
void hewn_nav_update(int32_t mesh, float dt);
void hewn_nav_agent_state(int32_t mesh, int32_t idx, hewn::web::AgentState* out);
}
