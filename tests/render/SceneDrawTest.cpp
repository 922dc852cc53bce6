// Drawing the world: faces cull the right way round, the camera's projection lands where the
// picture shows an object, shadows darken the ground, effects and trails appear and go.
#include "platform/render/ParticleEffect.h"
#include "platform/render/Screenshot.h"
#include "platform/render/TrailRenderer.h"
#include "render/RenderFixture.h"

using namespace hewn;
using namespace hewn::test;

using SceneDraw = RenderFixture;

// Judges pictures by their pixels, either one looked up under a world point or the number that
// changed between two draws. The fixture supplies a black background, a camera and a sun, which
// the tests move before drawing. Unlit boxes give known colours, while the shadow test needs lit
// ones. Effects and trails change as the engine runs frames, so those tests take a picture first,
// run frames, and compare a second draw with it.
TEST_F(SceneDraw, APlaneShowsFromAboveOnly) {
    box({0, 0, 0}, {10, 1, 10}, {0, 1, 0, 1}, true, "plane");
    struct Case {
        const char* name;
        Vec3 pos, euler;
        bool seen;
    };
    const Case cases[] = {{"from above", {0, 5, 0}, {90, 0, 0}, true},
                          {"from below", {0, -5, 0}, {-90, 0, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->transform().setPosition(c.pos);
        camera->transform().setEulerAngles(c.euler);
        Rgb p = at(draw(), kW / 2, kH / 2);
        // The plane is pure green on black, so one threshold settles both cases: green is above
        // 200 exactly when the plane should be seen.
        EXPECT_EQ(p.g > 200, c.seen);
    }
}

TEST_F(SceneDraw, WorldToScreenPointFindsTheDrawnObject) {
    camera->transform().setPosition({2, 3, -6});
    camera->transform().setEulerAngles({20, -10, 5});
    camera->fieldOfView = 50;
    Vec3 spot{1.5f, 1.2f, 3};
    box(spot, {0.3f, 0.3f, 0.3f}, {1, 1, 1, 1}, true);
    auto px = draw();
    Rgb on = atWorld(px, spot);
    // 1.5 units to the side is well clear of a box 0.3 wide, so this pixel must be background.
    Rgb off = atWorld(px, spot + Vec3{1.5f, 0, 0});
    EXPECT_GT(on.r + on.g + on.b, 700);
    EXPECT_LT(off.r + off.g + off.b, 30);
    // The ray through that pixel passes through the object.
    Vec3 s = camera->worldToScreenPoint(spot);
    Ray ray = camera->screenPointToRay(Vec2{s.x, s.y});
    // Distance along the ray to its point nearest the box centre, which holds for a direction of
    // unit length; what remains between the two is the ray's miss.
    float along = dot(spot - ray.origin, ray.direction);
    EXPECT_LT(distance(ray.point(along), spot), 1e-3f);
}

TEST_F(SceneDraw, ABoxShadesTheGroundOnTheFarSideFromTheSun) {
    camera->transform().setPosition({9, 6, 0});
    camera->transform().setEulerAngles({30, -90, 0});
    light->transform().setEulerAngles({50, 0, 0});  // travels down and towards +Z
    light->shadowStrength = 1;
    box({0, 0, 0}, {30, 1, 30}, {0.8f, 0.8f, 0.8f, 1}, false, "plane");
    box({0, 1, 0}, {1, 1, 1}, {0.8f, 0.3f, 0.2f, 1});
    // At 50 degrees a point at height h throws its shadow h / tan 50, about 0.84 h, towards +Z.
    // The cube's top far edge, y 1.5 and z 0.5, lands near z 1.76, so 1.2 is in shadow, while -2.5
    // lies on the sunward side.
    const Vec3 shaded{0, 0, 1.2f}, open{0, 0, -2.5f};
    auto px = draw();
    Rgb a = atWorld(px, shaded), b = atWorld(px, open);
    EXPECT_LT(a.r + 60, b.r);
    // The same two points must now match, which ties the darkness to the shadow and not to the
    // viewing angle.
    light->shadows = false;
    px = draw();
    a = atWorld(px, shaded);
    b = atWorld(px, open);
    EXPECT_NEAR(a.r, b.r, 6);
}

TEST_F(SceneDraw, ParticlesAppearWhenPlayedAndGoWhenCleared) {
    GameObject& fx = engine->scene().createObject("Fx");
    auto& effect = fx.addComponent<ParticleEffect>();
    effect.kind = "sparkles";
    frames(*engine, 1);
    auto before = draw();
    effect.play();
    EXPECT_TRUE(effect.isPlaying());
    frames(*engine, 20);
    EXPECT_GT(differing(before, draw()), 20);
    effect.clear();
    EXPECT_FALSE(effect.isPlaying());
    // A pixel counts as different when its channels together change by more than 24, so zero here
    // still allows slight rounding.
    EXPECT_EQ(differing(before, draw()), 0);
}

TEST_F(SceneDraw, ATrailFollowsAMovingObjectUntilItsLifetimeGoesNegative) {
    GameObject& hand = engine->scene().createObject("Hand");
    auto& trail = hand.addComponent<TrailRenderer>();
    trail.time = 1;
    trail.startWidth = 0.3f;
    trail.startColor = {1, 1, 1, 1};
    auto before = draw();
    for (int i = 0; i < 30; ++i) {
        // Runs from x -1.5 to 1.4 in steps of 0.1, with an engine frame after each step so the
        // trail can pick up the new place.
        hand.transform().setPosition({-1.5f + 0.1f * static_cast<float>(i), 0, 0});
        frames(*engine, 1);
    }
    EXPECT_GT(trail.points().size(), 10u);
    EXPECT_GT(differing(before, draw()), 100);
    trail.time = -1;
    frames(*engine, 1);
    EXPECT_TRUE(trail.points().empty());
    EXPECT_EQ(differing(before, draw()), 0);
}

TEST_F(SceneDraw, AScreenshotIsThePictureAsAPng) {
    box({0, 0, 0}, {1, 1, 1}, {1, 0.5f, 0, 1}, true);
    TempDir dir;
    auto file = dir.path / "shot.png";
    ASSERT_TRUE(renderer->writeScreenshot(file));
    int w = 0, h = 0;
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(readPng(file, w, h, png, error)) << error;
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    // PNG is lossless, so the bytes can be compared for equality, which also checks size, row
    // order and channel layout.
    EXPECT_EQ(png, renderer->readPixels());
}
