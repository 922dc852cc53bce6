// Follow camera: easing toward the captured offset, the sweep on layer 11 and its length, fading
// occluders and restoring them, and isstop.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/TweenSetup.h"
#include "platform/tween/Tweens.h"
#include "presentation/CameraMovement.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::test::frames;
using hewn::test::kFrame;
using BlendMode = CameraMovement::BlendMode;

namespace {

// Runs a CameraMovement in a small scene of a player and a camera, moves the player or a wall
// between steps, then reads the camera's position, the wall's material and the wasrender list. The
// component captures its offset to the player on its first enabled step, so tests that move the
// player step once beforehand. Fading and restoring are judged from material settings through
// faded() and opaque(). The last test applies ChangeRenderMode to plain materials, with no engine.
// Loops that need a clean scene call SetUp again, which replaces the engine and everything in it.
constexpr double kStep = 0.02;  // one physics step per frame
const Vec3 kCamera{0, 10, -10};
const Vec3 kPlayer{0, 0, 0};
const Vec3 kAim = kPlayer + Vec3{0, 3, 0};

// SetUp may run several times in one test. Each run replaces the engine and points player and
// follow at the new objects, so a wall reference taken before it must not be used afterwards.
class FollowCamera : public ::testing::Test {
  protected:
    void SetUp() override {
        engine = test::makeEngine();
        addPhysics(*engine);
        addTweens(*engine);
        player = &engine->scene().createObject("Player");
        player->transform().setPosition(kPlayer);
        GameObject& cam = engine->scene().createObject("Camera");
        cam.transform().setPosition(kCamera);
        follow = &cam.addComponent<CameraMovement>();
        follow->Character = player->transformRef();
        // At kStep this covers 5 x 0.02 = 0.1 of the remaining distance per step. While the player
        // stands still the target equals kCamera, so the camera stays put and walls placed from
        // kCamera remain in its way.
        follow->followSpeed = 5;
    }

    // A wall across the line of sight, `along` units from the camera toward the aim point.
    GameObject& wall(float along, int layer = CameraMovement::kFadeLayer, int colliders = 1) {
        const Vec3 dir = (kAim - kCamera).normalized();
        GameObject& w = engine->scene().createObject("Wall");
        w.setLayer(layer);
        w.transform().setPosition(kCamera + dir * along);
        // Turns the box's thin z side along the line of sight, so the 3 x 3 face stands square to
        // it and the near face lies 0.1 before `along`.
        w.transform().setRotation(Quat::lookRotation(dir));
        for (int i = 0; i < colliders; ++i) {
            auto& box = w.addComponent<BoxCollider>();
            box.size = {3, 3, 0.2f};
            // Further boxes line up behind the first at 0.3, 0.6 and so on. Being 0.2 thick they
            // do not touch, so one sweep can meet several colliders of the same object.
            box.center = {0, 0, 0.3f * i};
        }
        auto& r = w.addComponent<MeshRenderer>();
        r.setSharedMaterial(std::make_shared<Material>("Wall"));
        return w;
    }
    // Reads through material(), the renderer's own copy, which is the one the camera changes. The
    // shared material would show no fade.
    static Material& materialOf(GameObject& o) {
        return *o.getComponent<MeshRenderer>()->material();
    }
    // True only when the whole transparent set-up is in place together with alpha 0.3; a
    // half-applied mode counts as not faded.
    static bool faded(GameObject& o) {
        Material& m = materialOf(o);
        return m.getInt("_SrcBlend") == 1 && m.getInt("_DstBlend") == 10 &&
               m.getInt("_ZWrite") == 0 && m.isKeywordEnabled("_ALPHAPREMULTIPLY_ON") &&
               m.renderQueue() == kQueueTransparent && approx(m.color().a, 0.3f);
    }
    // Leaves alpha out, since restoring does not put it back. The stored queue is compared, not
    // the resolved one, to show that the override itself is gone.
    static bool opaque(GameObject& o) {
        Material& m = materialOf(o);
        return m.getInt("_SrcBlend") == 1 && m.getInt("_DstBlend") == 0 &&
               m.getInt("_ZWrite") == 1 && m.keywords().empty() &&
               m.storedRenderQueue() == kQueueShaderDefault;
    }
    // Over 100 units to the side, far beyond a sweep of about 15.4 units.
    void moveAway(GameObject& o) { o.transform().setPosition({100, 0, 100}); }

    // Owns the scene, so the two raw pointers below are valid only until the engine is replaced.
    std::unique_ptr<Engine> engine;
    GameObject* player = nullptr;
    CameraMovement* follow = nullptr;
};

TEST_F(FollowCamera, EasesTowardTheCapturedOffset) {
    struct Case {
        float followSpeed;
        float share;  // of the remaining distance, per physics step
    };
    // speed x step: 0.5 covers half the way; 1 and more jump onto the target.
    for (Case c : {Case{25, 0.5f}, Case{50, 1}, Case{80, 1}}) {
        // A fresh scene per speed, as the offset and the camera position left by the previous case
        // would shift the expected result.
        SetUp();
        follow->followSpeed = c.followSpeed;
        // Captures the offset while the player is still at the origin. Moving the player first
        // would build the move into the offset and leave nothing to ease.
        stepEngine(*engine, kStep);
        ASSERT_EQ(follow->offset(), kPlayer - kCamera);
        player->transform().setPosition({4, 0, 0});
        stepEngine(*engine, kStep);
        // The offset is (0, -10, 10), so the target is (4, 10, -10). A share of 0.5 puts the
        // camera at x = 2 after one step; speed 80 gives 1.6, which must be held to 1 or the
        // camera would overshoot to x = 6.4.
        const Vec3 target = Vec3{4, 0, 0} - follow->offset();
        EXPECT_TRUE(approx(follow->transform().position(), lerp(kCamera, target, c.share), 1e-5f))
            << c.followSpeed;
        if (c.share == 1) {
            EXPECT_EQ(follow->transform().position(), target);
        }
    }
}

TEST_F(FollowCamera, CapturesTheOffsetWhenFirstEnabled) {
    // The disabled frames must not capture anything. An offset taken from kCamera would pull the
    // camera off its new pose once it is enabled.
    follow->setEnabled(false);
    frames(*engine, 3, kStep);
    follow->transform().setPosition({0, 20, -5});  // the play pose, after the intro move
    follow->setEnabled(true);
    stepEngine(*engine, kStep);
    EXPECT_EQ(follow->offset(), kPlayer - Vec3(0, 20, -5));
    EXPECT_TRUE(approx(follow->transform().position(), {0, 20, -5}));
}

TEST_F(FollowCamera, StopsFollowingAfterIsstop) {
    GameObject& w = wall(6);
    stepEngine(*engine, kStep);
    ASSERT_TRUE(faded(w));
    // No step runs between this call and the check, so the call itself has to restore the wall,
    // not the next sweep.
    follow->isstop();
    EXPECT_TRUE(opaque(w)) << "restored at once";
    player->transform().setPosition({10, 0, 0});
    frames(*engine, 20, kStep);
    EXPECT_EQ(follow->transform().position(), kCamera);
    // Occluders are still swept after the stop.
    player->transform().setPosition(kPlayer);
    // The player is back at the origin, which puts the wall between it and the unmoved camera
    // again.
    stepEngine(*engine, kStep);
    EXPECT_TRUE(faded(w));
    moveAway(w);
    stepEngine(*engine, kStep);
    EXPECT_TRUE(opaque(w));
}

TEST_F(FollowCamera, FadesAWallInTheWayAndRestoresItWhenItLeaves) {
    GameObject& w = wall(6);
    // Taken before the first step, so that the shared material can be checked after the renderer
    // has its own copy. Fading the shared one would also fade other objects that use it.
    const MaterialPtr shared = w.getComponent<MeshRenderer>()->sharedMaterial();
    stepEngine(*engine, kStep);
    EXPECT_TRUE(faded(w));
    EXPECT_EQ(follow->wasrender.size(), 1u);
    EXPECT_EQ(shared->renderQueue(), kQueueGeometry) << "only the wall's own copy changes";

    // A second sweep over an already faded wall must neither restore it nor toggle it.
    stepEngine(*engine, kStep);
    EXPECT_TRUE(faded(w)) << "still in the way";
    moveAway(w);
    stepEngine(*engine, kStep);
    EXPECT_TRUE(opaque(w));
    EXPECT_TRUE(follow->wasrender.empty());
    // The alpha stays at 0.3, but the opaque set-up draws it solid.
    EXPECT_FLOAT_EQ(materialOf(w).color().a, 0.3f);
    EXPECT_FALSE(materialOf(w).state().writesAlpha());
    EXPECT_FALSE(materialOf(w).state().transparentQueue());
}

TEST_F(FollowCamera, NothingInTheWayChangesNothing) {
    GameObject& w = wall(6);
    moveAway(w);
    // Reading the version through materialOf() settles which material copy is watched before the
    // frames run. An equal version afterwards shows that nothing was written, not even the same
    // values again.
    const uint32_t before = materialOf(w).version();
    frames(*engine, 5, kStep);
    EXPECT_EQ(materialOf(w).version(), before);
    EXPECT_TRUE(follow->wasrender.empty());
}

TEST_F(FollowCamera, FadesOnlyLayerEleven) {
    struct Case {
        int layer;
        bool fades;
    };
    // Layers 10 and 12 are the direct neighbours, so an off-by-one in the layer mask would show.
    for (Case c : {Case{0, false}, Case{10, false}, Case{11, true}, Case{12, false}}) {
        SetUp();
        GameObject& w = wall(6, c.layer);
        frames(*engine, 3, kStep);
        EXPECT_EQ(faded(w), c.fades) << "layer " << c.layer;
        EXPECT_EQ(follow->wasrender.size(), c.fades ? 1u : 0u) << "layer " << c.layer;
    }
}

TEST_F(FollowCamera, SweepLengthIsFromThreeAboveTheCameraLessTheOffset) {
    // |C + 3U - P| - fadeoffset, longer here than the way to the aim point.
    const float length = (kCamera + Vec3{0, 3, 0} - kPlayer).length() - 1;
    // The length is about 15.4 and the aim point about 12.2 away. The gap ensures that a sweep
    // ending at the aim point would miss the first wall and fail the test.
    ASSERT_GT(length, (kAim - kCamera).length() + 1);
    // The sphere (radius 1) meets a wall of half-thickness 0.1 at its distance less 1.1.
    struct Case {
        float hitDistance;
        bool fades;
    };
    // The wall centres lie near 16.35 and 16.65, so the sphere would touch them at about 15.25 and
    // 15.55, just either side of the sweep's end.
    for (Case c : {Case{length - 0.15f, true}, Case{length + 0.15f, false}}) {
        SetUp();
        GameObject& w = wall(c.hitDistance + 1.1f);
        stepEngine(*engine, kStep);
        EXPECT_EQ(faded(w), c.fades) << c.hitDistance << " of " << length;
    }
}

TEST_F(FollowCamera, AnObjectWithSeveralCollidersIsFadedOnce) {
    GameObject& one = wall(6);
    stepEngine(*engine, kStep);
    // Copied out as a number because the next SetUp destroys this wall and its material.
    const uint32_t oneCollider = materialOf(one).version();
    SetUp();
    GameObject& three = wall(6, CameraMovement::kFadeLayer, 3);
    stepEngine(*engine, kStep);
    EXPECT_EQ(follow->_allrenderer.size(), 1u);
    EXPECT_EQ(follow->wasrender.size(), 1u);
    EXPECT_EQ(materialOf(three).version(), oneCollider) << "the same changes, made once";
}

TEST_F(FollowCamera, TwoOccludersLeavingTogetherAreBothRestored) {
    GameObject& a = wall(4);
    GameObject& b = wall(8);
    stepEngine(*engine, kStep);
    ASSERT_TRUE(faded(a));
    ASSERT_TRUE(faded(b));
    // Both leave before the same step, so two entries go in one pass. A loop that skipped the
    // entry after a removed one would leave a wall faded.
    moveAway(a);
    b.transform().setPosition({-100, 0, 100});
    stepEngine(*engine, kStep);
    EXPECT_TRUE(opaque(a));
    EXPECT_TRUE(opaque(b));
    EXPECT_TRUE(follow->wasrender.empty());
}

TEST_F(FollowCamera, AFadedWallThatIsDestroyedLeavesTheList) {
    GameObject& w = wall(6);
    stepEngine(*engine, kStep);
    ASSERT_EQ(follow->wasrender.size(), 1u);
    // The list must drop the entry without restoring it, as there is no renderer left to restore.
    // The reference w is not used after this.
    engine->scene().destroy(w);
    frames(*engine, 2, kStep);
    EXPECT_TRUE(follow->wasrender.empty());
}

TEST_F(FollowCamera, AnOccluderStaysFadedWhateverElseChangesItsMaterial) {
    GameObject& w = wall(6);
    auto& r = *w.getComponent<MeshRenderer>();
    stepEngine(*engine, kStep);
    ASSERT_TRUE(faded(w));
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases run in order on one wall without a new SetUp, so each change hits a wall that the
    // previous case left faded.
    const Case cases[] = {
        {"alpha set",
         [&] {
             materialOf(w).setColor({1, 1, 1, 1});
         }},
        {"opaque again",
         [&] { CameraMovement::ChangeRenderMode(materialOf(w), BlendMode::Opaque); }},
        {"a colour tween on the renderer",
         [&] {
             // The tween keeps this material alive and lasts one second, while the case runs for
             // only 0.06. It is still pulling alpha toward 1 on each checked frame, so the fade
             // must have the last word in the step.
             MaterialPtr m = r.material();
             Tweens::of(*engine).to([m] { return m->color(); }, [m](Color c) { m->setColor(c); },
                                    Color{1, 1, 1, 1}, 1.0f, TweenTarget(r));
         }},
        {"a new material", [&] { r.setSharedMaterial(std::make_shared<Material>("Other")); }},
    };
    for (const Case& c : cases) {
        c.change();
        for (int f = 0; f < 3; ++f) {
            stepEngine(*engine, kStep);
            EXPECT_TRUE(faded(w)) << c.what << ", frame " << f;
        }
    }
}

TEST(BlendModes, EachModeSetsItsBlendDepthKeywordsAndQueue) {
    struct Row {
        BlendMode mode;
        int src, dst, zwrite;
        bool test, blend, premultiply;
        int queue;
    };
    // Columns follow Row: source, destination, depth write, the three keywords, then the stored
    // queue. The Opaque and Transparent rows hold the settings that opaque() and faded() look for
    // above.
    const Row rows[] = {
        {BlendMode::Opaque, 1, 0, 1, false, false, false, -1},
        {BlendMode::Cutout, 1, 0, 1, true, false, false, 2450},
        {BlendMode::Fade, 5, 10, 0, false, true, false, 3000},
        {BlendMode::Transparent, 1, 10, 0, false, false, true, 3000},
    };
    for (const Row& r : rows) {
        Material m;
        // Start from the opposite of every row, so that each setting is seen to change.
        m.enableKeyword("_ALPHATEST_ON");
        m.enableKeyword("_ALPHABLEND_ON");
        m.enableKeyword("_ALPHAPREMULTIPLY_ON");
        CameraMovement::ChangeRenderMode(m, BlendMode::Transparent);
        CameraMovement::ChangeRenderMode(m, r.mode);
        const int mode = static_cast<int>(r.mode);
        EXPECT_EQ(m.getInt("_SrcBlend"), r.src) << mode;
        EXPECT_EQ(m.getInt("_DstBlend"), r.dst) << mode;
        EXPECT_EQ(m.getInt("_ZWrite"), r.zwrite) << mode;
        EXPECT_EQ(m.isKeywordEnabled("_ALPHATEST_ON"), r.test) << mode;
        EXPECT_EQ(m.isKeywordEnabled("_ALPHABLEND_ON"), r.blend) << mode;
        EXPECT_EQ(m.isKeywordEnabled("_ALPHAPREMULTIPLY_ON"), r.premultiply) << mode;
        EXPECT_EQ(m.storedRenderQueue(), r.queue) << mode;
    }
    Material m;
    const uint32_t before = m.version();
    // 7 matches no row of the table. The version is compared so that a partial write would be
    // noticed too.
    CameraMovement::ChangeRenderMode(m, static_cast<BlendMode>(7));
    EXPECT_EQ(m.version(), before) << "an unknown mode changes nothing";
}

}  // namespace
