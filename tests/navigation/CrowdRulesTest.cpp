// The crowd's rules on a crowd of plain numbers: when agents join, arrive, follow their bodies
// and hand the crowd new parameters, whatever library the backend calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/CrowdNavigation.h"
#include "platform/navigation/NavMeshAgent.h"
#include "support/TestEngine.h"

using namespace hewn;
using namespace hewn::test;

namespace {

using Target = CrowdAgentState::Target;

// A mesh that is the square |x|, |z| <= 10 at y = 0, and a crowd whose agents stay as they are
// put until a test moves them; every raw call is written down.
class FakeCrowd final : public CrowdNavigation {
  public:
    explicit FakeCrowd(Engine& engine) : CrowdNavigation(engine) {}

    // An entry stays in place after removeAgent(), so a crowd index keeps its meaning until the
    // next build() empties the list. Tests hold references into this vector, which last only while
    // no further agent is added.
    std::vector<CrowdAgentState> agents;  // by crowd index
    // Names of the mutating calls in the order they came in. The const queries are not written
    // down, so a test can compare the whole list.
    std::vector<std::string> calls;

    // Old agents are forgotten before the list is emptied, and meshed_ goes up before joinCrowd(),
    // so hasCrowd() already answers true while waiting agents join. Settings and geometry are
    // ignored.
    bool build(const NavMeshBuildSettings&, const NavMeshGeometry&) override {
        forgetCrowd();
        agents.clear();
        meshed_ = true;
        joinCrowd();
        return true;
    }
    void clear() override {
        forgetCrowd();
        meshed_ = false;
    }
    bool hasNavMesh() const override { return meshed_; }
    int polygonCount() const override { return meshed_ ? 1 : 0; }
    int called(const std::string& name) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), name));
    }

  private:
    bool hasCrowd() const override { return meshed_; }
    // Clamps the point to the square and refuses it when any axis had to move further than its
    // half extent. For (50, 0, 50) the nearest point is (10, 0, 10), 40 off on x and z, so a small
    // search box gets 0, which means no polygon, and onMesh stays untouched.
    NavPolyRef nearestPoly(Vec3 p, Vec3 half, Vec3& onMesh) const override {
        Vec3 q{std::clamp(p.x, -10.0f, 10.0f), 0, std::clamp(p.z, -10.0f, 10.0f)};
        if (std::abs(q.x - p.x) > half.x || std::abs(q.z - p.z) > half.z || std::abs(p.y) > half.y)
            return 0;
        onMesh = q;
        return 1;
    }
    // The square has no obstacles, so a path is its two ends and always complete. The partial
    // status tested below therefore comes from the agent's state, not from here.
    void findPath(NavPolyRef, NavPolyRef, Vec3 start, Vec3 end, NavMeshPath& path) const override {
        path.corners = {start, end};
        path.status = PathStatus::Complete;
    }
    int addAgent(Vec3 position, const CrowdAgentParams&) override {
        calls.push_back("add");
        agents.emplace_back().position = position;
        return static_cast<int>(agents.size()) - 1;
    }
    void removeAgent(int) override { calls.push_back("remove"); }
    void setAgentParams(int, const CrowdAgentParams&) override { calls.push_back("params"); }
    void placeAgent(int i, NavPolyRef, Vec3 position) override {
        calls.push_back("place");
        agents[i].position = position;
        agents[i].velocity = {};
    }
    // Unlike placeAgent(), this leaves the velocity alone, so a small push does not stop a moving
    // agent.
    void slideAgent(int i, Vec3 position) override {
        calls.push_back("slide");
        agents[i].position = position;
    }
    // The target stays Pending, as nothing in this crowd plans a path. A test that needs a planned
    // path sets Target::Valid and the corners by hand.
    void requestMoveTarget(int i, NavPolyRef, Vec3 position) override {
        calls.push_back("request");
        agents[i].target = position;
        agents[i].targetState = Target::Pending;
    }
    // Drops the target and corners but not the velocity. A full stop therefore shows up as two
    // calls, "reset" and then "zero".
    void resetMoveTarget(int i) override {
        calls.push_back("reset");
        agents[i].targetState = Target::None;
        agents[i].cornerCount = 0;
    }
    void zeroVelocities(int i) override {
        calls.push_back("zero");
        agents[i].velocity = {};
    }
    CrowdAgentState agentState(int i) const override { return agents[i]; }
    // Moves nobody. The entry only marks when the update ran, which lets a test tell the calls
    // made before it from those after.
    void updateCrowd(float) override { calls.push_back("update"); }

    bool meshed_ = false;
};

struct CrowdScene {
    std::unique_ptr<Engine> engine;
    // Borrowed: ownership of the crowd passes to the engine in addSystem().
    FakeCrowd* crowd = nullptr;

    CrowdScene() {
        auto registry = std::make_shared<ComponentRegistry>();
        registerNavigationComponents(*registry);
        engine = makeEngine(registry);
        crowd = &EngineHost(*engine).addSystem(std::make_unique<FakeCrowd>(*engine));
    }
    // Without a body: the agent moves its transform.
    NavMeshAgent& agent(Vec3 feet) {
        GameObject& o = engine->scene().createObject("rival");
        o.transform().setPosition(feet);
        return o.addComponent<NavMeshAgent>();
    }
    void build() { crowd->build({}, {}); }
    // One frame of one physics step.
    void step() {
        // Clearing first makes called() count this frame alone, plus whatever a test triggers
        // before the next step.
        crowd->calls.clear();
        stepEngine(*engine, engine->time().fixedDeltaTime);
    }
};

}  // namespace

TEST(CrowdRules, AgentWaitsOffTheMeshAndJoinsWithItsDestination) {
    CrowdScene s;
    NavMeshAgent& a = s.agent({0, 0, 0});
    NavMeshAgent& far = s.agent({50, 0, 50});
    // The call fails for want of a mesh, yet the destination is remembered: the path counts as
    // pending and is requested once the mesh is built.
    EXPECT_FALSE(a.setDestination({5, 0, 0}));  // no mesh yet
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_TRUE(a.pathPending());
    EXPECT_FALSE(a.hasPath());
    s.build();
    // All three calls belong to the near agent. The one at (50, 0, 50) finds no polygon and leaves
    // no trace.
    EXPECT_EQ(s.crowd->calls, (std::vector<std::string>{"add", "place", "request"}));
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_TRUE(a.pathPending());
    EXPECT_NEAR(s.crowd->agents[0].target.x, 5, 1e-6f);
    // Too far from the mesh to join, at the build or at any step.
    s.step();
    EXPECT_FALSE(far.isOnNavMesh());
    EXPECT_EQ(s.crowd->called("add"), 0);
    EXPECT_EQ(s.crowd->agents.size(), 1u);
}

TEST(CrowdRules, ArrivesWithinItsStoppingDistance) {
    struct Case {
        const char* name;
        float stoppingDistance;
        Vec3 corner;
        bool cornerIsEnd;
        bool arrives;
        float remaining;
    };
    // The target is (3, 0, 0) in each case. In the last row the corner is 1 m off but is not the
    // end, so the distance is the whole 3 m, which is beyond 2.5, and the agent goes on. The third
    // row arrives from 0.04 m with a stopping distance of 0, so arrival has a small tolerance of
    // its own.
    const Case cases[] = {
        {"a metre to go", 0, {1, 0, 0}, true, false, 1},
        {"within the stopping distance", 1.5f, {1, 0, 0}, true, true, 0},
        {"at the end with none", 0, {0.04f, 0, 0}, true, true, 0},
        {"more path past the corners", 2.5f, {1, 0, 0}, false, false, 3},
    };
    for (const Case& c : cases) {
        CrowdScene s;
        NavMeshAgent& a = s.agent({0, 0, 0});
        a.stoppingDistance = c.stoppingDistance;
        s.build();
        ASSERT_TRUE(a.setDestination({3, 0, 0})) << c.name;
        CrowdAgentState& ag = s.crowd->agents[0];
        // From here the test plays the crowd's planner, writing the state of an agent that is
        // under way at 2 m/s.
        ag.targetState = Target::Valid;
        ag.velocity = {2, 0, 0};
        ag.cornerCount = 1;
        ag.corners[0] = c.corner;
        ag.lastCornerIsEnd = c.cornerIsEnd;
        s.step();
        EXPECT_EQ(s.crowd->called("reset") == 1 && s.crowd->called("zero") == 1, c.arrives)
            << c.name;
        EXPECT_EQ(a.hasPath(), !c.arrives) << c.name;
        // An agent that has arrived reports exactly 0, not the 1 m or 0.04 m it stopped short.
        EXPECT_NEAR(a.remainingDistance(), c.remaining, 1e-5f) << c.name;
        EXPECT_NEAR(a.velocity().x, c.arrives ? 0 : 2, 1e-6f) << c.name;
        // Lifting the halt flag sends an agent on only while it has not arrived.
        a.setIsStopped(false);
        // The list still holds the frame's calls, so a count of 1 also shows that the step itself
        // requested nothing.
        EXPECT_EQ(s.crowd->called("request"), c.arrives ? 0 : 1) << c.name;
    }
}

TEST(CrowdRules, HaltKeepsThePathAndStatusTellsPartial) {
    CrowdScene s;
    NavMeshAgent& a = s.agent({0, 0, 0});
    s.build();
    a.setDestination({5, 0, 0});
    CrowdAgentState& ag = s.crowd->agents[0];
    ag.targetState = Target::Valid;
    ag.velocity = {1, 0, 0};
    ag.cornerCount = 1;
    ag.corners[0] = {5, 0, 0};
    ag.lastCornerIsEnd = true;
    s.step();
    EXPECT_EQ(a.pathStatus(), PathStatus::Complete);
    // The destination is (5, 0, 0), so a target 1 m beside it is enough to make the path partial,
    // even with the crowd's own flag unset.
    ag.target = {5, 0, 1};  // the nearest the mesh came to the destination
    s.step();
    EXPECT_EQ(a.pathStatus(), PathStatus::Partial);
    // With the target back on the destination, only the crowd's partial flag is left to decide the
    // status.
    ag.target = {5, 0, 0};
    ag.partial = true;
    s.step();
    EXPECT_EQ(a.pathStatus(), PathStatus::Partial);
    s.crowd->calls.clear();
    a.setIsStopped(true);
    EXPECT_EQ(s.crowd->calls, (std::vector<std::string>{"reset", "zero"}));
    EXPECT_TRUE(a.hasPath());  // kept while halted
    EXPECT_EQ(a.velocity().x, 0);
    s.crowd->calls.clear();
    // The destination was kept through the halt, so lifting it asks for the target again without a
    // new setDestination().
    a.setIsStopped(false);
    EXPECT_EQ(s.crowd->calls, (std::vector<std::string>{"request"}));
}

TEST(CrowdRules, CrowdAgentFollowsItsBody) {
    struct Case {
        const char* name;
        float pushedBy;
        std::vector<std::string> calls;  // before the crowd's update
    };
    // The limits lie between these cases: 0.00005 m is ignored, 0.5 m slides and 2 m places.
    // Placing is followed by a new request, so the agent still heads for (5, 0, 5).
    const Case cases[] = {
        {"where it was", 0.00005f, {}},
        {"pushed a little: slid along the mesh", 0.5f, {"slide"}},
        {"moved far: placed, and sent on", 2, {"place", "request"}},
    };
    for (const Case& c : cases) {
        CrowdScene s;
        NavMeshAgent& a = s.agent({0, 0, 0});
        s.build();
        a.setDestination({5, 0, 5});
        a.transform().setPosition({c.pushedBy, 0, 0});
        s.step();
        std::vector<std::string> before(
            s.crowd->calls.begin(),
            std::find(s.crowd->calls.begin(), s.crowd->calls.end(), "update"));
        EXPECT_EQ(before, c.calls) << c.name;
        // For the smallest push the crowd must keep its old 0: the tolerance of 1e-6 would expose
        // a copied 0.00005.
        EXPECT_NEAR(s.crowd->agents[0].position.x, c.pushedBy > 1e-4f ? c.pushedBy : 0, 1e-6f)
            << c.name;
    }
}

TEST(CrowdRules, ParametersReachTheCrowdWhenTheyChange) {
    CrowdScene s;
    NavMeshAgent& a = s.agent({0, 0, 0});
    s.build();
    s.step();
    // addAgent() was given the parameters on joining, so an unchanged agent has nothing to hand
    // over.
    EXPECT_EQ(s.crowd->called("params"), 0);
    a.speed = 5;
    s.step();
    EXPECT_EQ(s.crowd->called("params"), 1);
    s.step();
    EXPECT_EQ(s.crowd->called("params"), 0);
    // A field that is not a number is a change once, not at every step.
    a.speed = std::numeric_limits<float>::quiet_NaN();
    // NaN compares unequal even to itself, so a plain != against the last value sent would report
    // a change at every step.
    s.step();
    EXPECT_EQ(s.crowd->called("params"), 1);
    s.step();
    EXPECT_EQ(s.crowd->called("params"), 0);
}
