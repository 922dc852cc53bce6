// Ray casts, the ray against one collider, sphere sweeps and overlaps.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "physics/PhysicsScene.h"

using namespace hewn;
using namespace hewn::test;

namespace {

// Three slabs stacked under a downward ray: layer 0 lowest, layer 2 in the middle, layer 10 on
// top.
struct LayerCase {
    const char* name;
    // A slab can be hit only if the bit of its own layer is set here; the ray then reports the
    // nearest slab left.
    uint32_t mask;
    const char* expected;  // nearest hit, or "" for none
};
class LayerMasks : public ::testing::TestWithParam<LayerCase> {};

}  // namespace

// The slabs' top faces lie at y 0.1, 1.1 and 2.1 and the ray runs from 5 down to -5, so it could
// reach all three. Only the mask decides which one answers.
TEST_P(LayerMasks, IncludeAndExcludeAsAsked) {
    LayerCase lc = GetParam();
    PhysicsScene s;
    s.staticBox("floor0", {0, 0, 0}, {4, 0.2f, 4}, 0);
    s.staticBox("ignore2", {0, 1, 0}, {4, 0.2f, 4}, 2);
    s.staticBox("stairs10", {0, 2, 0}, {4, 0.2f, 4}, 10);
    auto hit = s.physics->raycast({0, 5, 0}, {0, -1, 0}, 10, lc.mask);
    if (std::string(lc.expected).empty()) {
        EXPECT_FALSE(hit);
    } else {
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->gameObject().name(), lc.expected);
    }
}

// With layer 10 masked out of the default layers, the next slab down is the one on layer 2.
// Getting "floor0" instead shows that the default mask leaves layer 2 out as well. No slab is on
// layer 5, so that ray finds nothing. The names become test name suffixes, so they must stay
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Masks, LayerMasks,
    ::testing::Values(LayerCase{"all", kAllLayers, "stairs10"},
                      LayerCase{"stairs_only", layerBit(10), "stairs10"},
                      LayerCase{"default_skips_2", kDefaultRaycastLayers & ~layerBit(10), "floor0"},
                      LayerCase{"only_2", layerBit(2), "ignore2"},
                      LayerCase{"layer_5_only", layerBit(5), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The two slabs to be skipped lie above the floor, so either would be the nearest hit if its
// filter failed. The distance is 5 less the floor's half thickness: 5 - 0.1 = 4.9.
TEST(Queries, DefaultRaySkipsLayerTwoAndTriggers) {
    PhysicsScene s;
    s.staticBox("floor", {0, 0, 0}, {4, 0.2f, 4});
    s.staticBox("ignored", {0, 1, 0}, {4, 0.2f, 4}, kIgnoreRaycastLayer);
    s.staticBox("zone", {0, 2, 0}, {4, 0.2f, 4}).setIsTrigger(true);
    auto hit = s.physics->raycast({0, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject().name(), "floor");
    EXPECT_NEAR(hit->distance, 4.9f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-4f);
    // The zone is on layer 0, which the default mask already lets through, so it is the trigger
    // option, not the wider mask, that brings it in.
    auto withTriggers =
        s.physics->raycast({0, 5, 0}, {0, -1, 0}, kInfinity, kAllLayers, QueryTriggers::Collide);
    ASSERT_TRUE(withTriggers);
    EXPECT_EQ(withTriggers->gameObject().name(), "zone");
}

TEST(Queries, RayLengthIsRespected) {
    PhysicsScene s;
    s.staticBox("floor", {0, 0, 0}, {4, 0.2f, 4});
    // The top face is 4.9 below: just under, at and just over the length.
    EXPECT_FALSE(s.physics->raycast({0, 5, 0}, {0, -1, 0}, 4.89f));
    EXPECT_TRUE(s.physics->raycast({0, 5, 0}, {0, -1, 0}, 4.91f));
}

TEST(Queries, RayStartingInsideDoesNotSeeThatCollider) {
    PhysicsScene s;
    s.staticBox("floor", {0, 0, 0}, {4, 0.2f, 4});
    // This box spans y 2 to 4 with the ray's origin at its centre. Its bottom face is crossed on
    // the way out and must not count.
    s.staticBox("around", {0, 3, 0}, {2, 2, 2});
    auto hit = s.physics->raycast({0, 3, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject().name(), "floor");
}

TEST(Queries, RayFromASurfaceHitsIt) {
    // A feet-level probe: the origin just above, on, just under and well under the top face.
    PhysicsScene s;
    // Centre -0.5 and height 1 put the top face at y 0, level with the plane mesh, so one table of
    // cases serves both shapes.
    s.staticBox("box", {0, -0.5f, 0}, {4, 1, 4});
    GameObject& plane = s.object("mesh", {10, 0, 0});
    plane.transform().setLocalScale({4, 1, 4});
    plane.addComponent<MeshCollider>().mesh = "plane";
    struct Case {
        float y;
        bool hits;
        float distance;
    };
    // An origin 2 mm below the surface still hits, at distance 0, while one 20 mm below misses.
    // The tolerance has to fall between the two.
    for (Case c : {Case{0.01f, true, 0.01f}, Case{0, true, 0}, Case{-0.002f, true, 0},
                   Case{-0.02f, false, 0}}) {
        // x 0 probes the box and x 10 the mesh.
        for (float x : {0.0f, 10.0f}) {
            auto hit = s.physics->raycast({x, c.y, 0}, {0, -1, 0}, 4);
            ASSERT_EQ(hit.has_value(), c.hits) << "x " << x << " y " << c.y;
            if (hit) {
                EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << "x " << x << " y " << c.y;
            }
        }
    }
}

// Rays onto a box turned about its up axis and onto each box of a body with two: the hit lies
// on the face the ray meets, at its exact distance, with that face's normal.
TEST(Queries, RaysMeetTurnedBoxesAndABodysBoxesOnTheirFaces) {
    PhysicsScene s;
    s.staticBox("turned", {0, 0, 0}, {2, 2, 2}).transform().setRotation(Quat::euler({0, 45, 0}));
    GameObject& pair = s.object("pair", {0, 0, 10});
    pair.addComponent<Rigidbody>().setIsKinematic(true);
    pair.addComponent<BoxCollider>();
    auto& upper = pair.addComponent<BoxCollider>();
    // The lower box spans y -0.5 to 0.5 and this one 1.5 to 2.5, so a ray can meet one without
    // touching the other.
    upper.center = {0, 2, 0};
    const float edge = std::sqrt(2.0f);  // the turned box's vertical edge, from its centre
    struct Case {
        Vec3 origin, direction;
        const char* name;
        float distance;
        Vec3 normal;
    };
    // In the second case the turned box's face follows |x| + |z| = 1.414. At x 0.5 it is met at z
    // -0.914, which is 4.086 from the origin at z -5. The third ray starts beyond the turned box
    // and meets the pair's face at z 9.5. The last passes at y 2.2, where only the upper box is,
    // and stops at x 0.5.
    for (Case c :
         {Case{{0, 5, 0}, {0, -1, 0}, "turned", 4, {0, 1, 0}},
          Case{{0.5f, 0, -5}, {0, 0, 1}, "turned", 5 - (edge - 0.5f), {0.7071f, 0, -0.7071f}},
          Case{{0, 0, 5}, {0, 0, 1}, "pair", 4.5f, {0, 0, -1}},
          Case{{0, 5, 10}, {0, -1, 0}, "pair", 2.5f, {0, 1, 0}},
          Case{{3, 2.2f, 10}, {-1, 0, 0}, "pair", 2.5f, {1, 0, 0}}}) {
        auto hit = s.physics->raycast(c.origin, c.direction, 20);
        ASSERT_TRUE(hit) << c.name << " from " << c.origin.x << "," << c.origin.z;
        EXPECT_EQ(hit->gameObject().name(), c.name);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.name;
        EXPECT_NEAR(hit->normal.x, c.normal.x, 1e-3f) << c.name;
        EXPECT_NEAR(hit->normal.y, c.normal.y, 1e-3f) << c.name;
        EXPECT_NEAR(hit->normal.z, c.normal.z, 1e-3f) << c.name;
    }
}

// The target is a trigger, on the ignored layer and behind another slab. Asking the collider
// itself gets past all three, but the length still applies: its top face is 4.9 away, so a ray of
// 4 misses.
TEST(Queries, RayAgainstOneColliderOnly) {
    PhysicsScene s;
    s.staticBox("near", {0, 1, 0}, {4, 0.2f, 4});
    auto& far = s.staticBox("far", {0, 0, 0}, {4, 0.2f, 4}, kIgnoreRaycastLayer);
    far.setIsTrigger(true);
    auto hit = far.raycast({0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &far);
    EXPECT_NEAR(hit->point.y, 0.1f, 1e-3f);
    EXPECT_FALSE(far.raycast({0, 5, 0}, {0, -1, 0}, 4));
}

TEST(Queries, SphereSweepReturnsEachCrossedColliderOnceNearestFirst) {
    PhysicsScene s;
    // A mesh wall (many triangles), a body with two colliders, boxes, and one on another layer.
    GameObject& wall = s.object("meshwall", {0, 0, 4});
    auto& mesh = wall.addComponent<MeshCollider>();
    std::vector<Vec3> v;
    std::vector<int32_t> t;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) v.push_back({x - 1.5f, y - 1.5f, 0});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // The vertices lie in rows of four, so i + 4 is the one above i. Cell 0 gives
            // triangles 0, 4, 1 and 1, 4, 5. This winding turns both normals toward -z, the side
            // the sweep comes from.
            int i = y * 4 + x;
            t.insert(t.end(), {i, i + 4, i + 1, i + 1, i + 4, i + 5});
        }
    mesh.setTriangles(v, t);
    GameObject& pair = s.object("pair", {0, 0, 8});
    pair.addComponent<Rigidbody>().setIsKinematic(true);
    pair.addComponent<BoxCollider>();
    auto& second = pair.addComponent<SphereCollider>();
    second.center = {0, 0, 0.5f};
    s.staticBox("box12", {0, 0, 12}, {2, 2, 0.5f});
    s.staticBox("start", {0, 0, 0}, {1, 1, 1});
    // It stands between the mesh wall and the pair, so it would show up third in the list if the
    // mask were ignored.
    s.staticBox("other_layer", {0, 0, 6}, {2, 2, 0.5f}, 4);

    auto hits = s.physics->sphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 20, ~layerBit(4));
    std::vector<std::string> names;
    std::set<Collider*> seen;
    // Starting below zero lets the first hit, at distance 0, pass the order check.
    float last = -1;
    for (auto& h : hits) {
        names.push_back(h.gameObject().name());
        EXPECT_TRUE(seen.insert(h.collider).second) << "twice: " << h.gameObject().name();
        EXPECT_GE(h.distance, last);
        last = h.distance;
    }
    // "pair" is expected twice because hits are kept per collider, not per body.
    std::vector<std::string> expected = {"start", "meshwall", "pair", "pair", "box12"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(hits.front().distance, 0);  // overlapped at the start
    // The sphere touches when its centre is one radius short of the wall: 4 - 0.5 = 3.5.
    EXPECT_NEAR(hits[1].distance, 3.5f, 0.02f);

    // Into a caller's list that still holds an earlier frame's hits: emptied, then the same.
    std::vector<RaycastHit> kept = hits;
    s.physics->sphereCastAll(kept, {0, 0, 0}, 0.5f, {0, 0, 1}, 20, ~layerBit(4));
    ASSERT_EQ(kept.size(), hits.size());
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].collider, hits[i].collider);
    // Nothing on layer 4 is within reach, and the box overlapping the start is on layer 0. A sweep
    // without hits must still empty the list.
    s.physics->sphereCastAll(kept, {0, 0, 0}, 0.5f, {0, 0, 1}, 0.01f, layerBit(4));
    EXPECT_TRUE(kept.empty());
}

TEST(Queries, MeshColliderFromANamedMeshIsHitFromItsFrontOnly) {
    PhysicsScene s;
    GameObject& g = s.object("ground", {0, 0, 0});
    g.transform().setLocalScale({10, 1, 10});
    g.addComponent<MeshCollider>().mesh = "plane";
    auto down = s.physics->raycast({1, 3, 1}, {0, -1, 0}, 10);
    ASSERT_TRUE(down);
    EXPECT_NEAR(down->point.y, 0, 1e-3f);
    EXPECT_GT(down->normal.y, 0.99f);
    // From below, the ray has the same plane well within its length but meets the back of its
    // triangles.
    EXPECT_FALSE(s.physics->raycast({1, -3, 1}, {0, 1, 0}, 10));
}

TEST(Queries, BadMeshIsReportedAndLeftOut) {
    PhysicsScene s;
    GameObject& g = s.object("broken", {0, 0, 0});
    // Index 7 is out of range for three vertices. The ray below aims inside the outline those
    // vertices span, so a miss means the collider was left out, not that the aim was off.
    g.addComponent<MeshCollider>().setTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 7});
    EXPECT_FALSE(s.physics->raycast({0.2f, 3, 0.2f}, {0, -1, 0}, 10));
    bool reported = false;
    // One log line has to hold both the object's name and the word "triangles"; where it stands in
    // the history doesn't matter.
    for (auto& line : s.engine->log().history())
        reported |=
            line.find("broken") != std::string::npos && line.find("triangles") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST(Queries, OverlapSphereFindsTouchingColliders) {
    PhysicsScene s;
    // This box begins at x 0.7, inside the radius of 1, although its centre is outside. The other
    // begins at 2.5.
    s.staticBox("touching", {1.2f, 0, 0}, {1, 1, 1});
    s.staticBox("apart", {3, 0, 0}, {1, 1, 1});
    auto found = s.physics->overlapSphere({0, 0, 0}, 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject().name(), "touching");
}
