// The player's controller: joystick steering, ground probe, stairs, pulses, hit and victory.
#include <gtest/gtest.h>

#include <vector>

#include "characters/CharacterScene.h"
#include "characters/Checknoofhit.h"
#include "characters/PlayerMovement.h"
#include "match/Gamemanager.h"
#include "platform/content/Prefs.h"
#include "platform/core/EngineHost.h"

using namespace hewn;
using namespace hewn::test;

namespace {

// Reads its object's velocity in the physics tick, after the components added before it.
class VelocityWatch : public Component {
  public:
    // Starts away from zero, so a reading of zero can only come from a tick that has run.
    Vec3 seen{1, 1, 1};
    void fixedUpdate() override { seen = gameObject().getComponent<Rigidbody>()->velocity(); }
};

// A character scene with its own preference store in a temporary folder. The upgrade level is
// written in the constructor, ahead of `makePlayer`, so the player finds it when it wakes.
struct PlayerScene : CharacterScene {
    TempDir dir;
    PlayerMovement* player = nullptr;
    Animator* anim = nullptr;

    explicit PlayerScene(int cuttingLevel = 0) {
        EngineHost(*engine).setPrefs(
            std::make_unique<Prefs>(dir.path / "prefs.json", &engine->log()));
        engine->prefs().setInt("fastcuttinglevel", cuttingLevel);
    }
    // The store saves on a thread of its own: done before its folder goes, ahead of the engine.
    ~PlayerScene() { engine->prefs().flush(); }
    PlayerScene(const PlayerScene&) = delete;
    PlayerScene& operator=(const PlayerScene&) = delete;
    // Sets `player` and `anim`, which `body()` and the tests rely on, so it has to be called
    // before them. The fields are filled in while the object is inactive and are therefore ready
    // when it wakes.
    PlayerMovement& makePlayer(Vec3 at = {}, float yaw = 0, float rotatespeed = 1000) {
        player = &character<PlayerMovement>("player", at, yaw, [&](PlayerMovement& p) {
            p._player = p.gameObject().transformRef();
            p.forwardspeed = 5;
            p.rotatespeed = rotatespeed;
            p.canhavehaptic = true;
            // `at` is a world position, so the model's origin lies at the feet, 0.5 below the
            // pivot of its parent.
            GameObject& model = object("model", at, &p.transform());
            anim = &model.addComponent<Animator>();
            anim->controller = "characters/animators/Character";
            p._Anim = anim->ref<Animator>();
            model.addComponent<Checknoofhit>()._player = p.ref<Movementparent>();
        });
        return *player;
    }
    Rigidbody& body() { return *player->gameObject().getComponent<Rigidbody>(); }
    // Drops the vertical part, so that gravity or settling on the ground doesn't disturb checks of
    // walking.
    Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
    // Sets the axes alone; the player steers once the screen is also held through `press()`.
    void stick(float h, float v) {
        input->setAxis("Horizontal", h);
        input->setAxis("Vertical", v);
    }
    void press() { input->injectPointerDown({500, 500}); }
    void release() { input->injectPointerUp({500, 500}); }
};

}  // namespace

TEST(PlayerMovement, SteeringStartsOnTheSecondHeldFrameAndStopsOnRelease) {
    PlayerScene s;
    s.ground();
    auto& p = s.makePlayer();
    s.run(2);
    s.stick(0, 1);
    s.press();
    s.run(1);
    EXPECT_FALSE(s.anim->getBool("Move"));
    // The first held frame merely registers the finger. Tests that want exactly one steering frame
    // therefore run two.
    EXPECT_TRUE(approx(s.flat(s.body().velocity()), Vec3::zero()));
    s.run(1);
    EXPECT_TRUE(s.anim->getBool("Move"));
    EXPECT_NEAR(s.body().velocity().z, 5.0f / 6.0f, 1e-3f);  // a sixth of the way at 60 fps
    s.run(60);
    EXPECT_NEAR(s.body().velocity().z, 5, 0.05f);
    EXPECT_GT(p.transform().position().z, 2);
    s.release();
    s.run(1);
    EXPECT_FALSE(s.anim->getBool("Move"));
    // The whole vector is compared, with no tolerance: letting go stops the body at once, unlike
    // the gradual braking in the dead zone.
    EXPECT_EQ(s.body().velocity(), Vec3::zero());
}

TEST(PlayerMovement, DeadZoneLeavesHeadingAndMoveAsTheyWereAndBrakes) {
    struct Case {
        float h, v;
        bool steers;
    };
    // The edge lies at 0.2, which still counts as inside. The pair 0.1, 0.15 has a length of about
    // 0.18 but a sum of 0.25, so adding the axes up would wrongly steer.
    for (const Case& c : {Case{0, 0, false}, Case{0.2f, 0, false}, Case{0.1f, 0.15f, false},
                          Case{0.21f, 0, true}}) {
        PlayerScene s;
        s.ground();
        auto& p = s.makePlayer();
        // Walks straight ahead first, so there is a heading to keep and a speed to lose.
        s.stick(0, 1);
        s.press();
        s.run(30);
        Vec3 v = s.flat(s.body().velocity());
        s.stick(c.h, c.v);
        s.run(40);
        std::string label = std::to_string(c.h) + ", " + std::to_string(c.v);
        // Holds in all four cases: the finger is still down, and that keeps the flag on even when
        // the body has braked to a stop.
        EXPECT_TRUE(s.anim->getBool("Move")) << label;
        EXPECT_EQ(approx(p.transform().forward(), Vec3::forward(), 1e-3f), !c.steers) << label;
        // Inside the dead zone nobody steers: the frictionless body brakes to a stop.
        EXPECT_EQ(approx(s.flat(s.body().velocity()), Vec3::zero(), 0.05f), !c.steers) << label;
        // Proves the body was moving before the stick changed; without it the braking check could
        // pass on a player that never walked.
        EXPECT_FALSE(approx(v, Vec3::zero(), 0.05f)) << label;
    }
}

TEST(PlayerMovement, TurnsTowardTheStick) {
    struct Case {
        float h, v, rotatespeed;
        float yaw;  // after one steering frame
    };
    // The share of the turn made in a frame is rotatespeed times the frame time. At 6 that is 6/60
    // = 0.1, so 9 of the 90 degrees; at 1000 it is over 1 and the turn is completed at once.
    for (const Case& c :
         {Case{1, 0, 1000, 90}, Case{0, -1, 1000, 180}, Case{-1, 1, 1000, -45}, Case{1, 0, 6, 9}}) {
        PlayerScene s;
        s.ground();
        auto& p = s.makePlayer({}, 0, c.rotatespeed);
        s.stick(c.h, c.v);
        s.press();
        s.run(2);
        Vec3 expected = Quat::angleAxis(c.yaw, Vec3::up()) * Vec3::forward();
        EXPECT_TRUE(approx(p.transform().forward(), expected, 1e-3f)) << c.h << ", " << c.v;
    }
}

TEST(PlayerMovement, HaltsWhereTheGroundEnds) {
    PlayerScene s;
    GameObject& ledge = s.object("ledge", {0, -0.5f, -3.5f});
    ledge.addComponent<BoxCollider>().size = {10, 1, 13};  // ends at z = 3
    auto& p = s.makePlayer();
    s.stick(0, 1);
    s.press();
    // At 5 units a second, 3 s would carry the player up to 15 units, far past the edge at 3, so
    // staying short of it means that the probe stopped the walk.
    s.runSeconds(3);
    EXPECT_LT(p.transform().position().z, 3);
    EXPECT_GT(p.transform().position().z, 2);
    // The pivot is still at its standing height, so the player has halted on the ledge and not
    // slipped off.
    EXPECT_NEAR(p.transform().position().y, CharacterScene::kPivot, 0.05f);
    EXPECT_EQ(s.body().velocity(), Vec3::zero());
}

TEST(PlayerMovement, StairRaysSeeOnlyTheStairsLayer) {
    struct Case {
        const char* what;
        int layer;
        float z;  // of the step's near face
        bool lifted;
        bool pushedBack;
    };
    for (const Case& c : {Case{"stairs ahead", 10, 1.0f, true, false},
                          Case{"other layer ahead", 0, 1.0f, false, false},
                          Case{"stairs behind", 10, -1.2f, false, true}}) {
        PlayerScene s;
        s.ground();
        auto& p = s.makePlayer();
        // Taller than the rays' start, 0.2 above the pivot.
        GameObject& step = s.object("step", {0, 0.5f, c.z > 0 ? c.z + 1 : c.z - 1});
        step.setLayer(c.layer);
        // The box is 2 deep and its centre lies 1 beyond the near face, which puts that face at
        // `c.z`: 1.0 ahead or -1.2 behind.
        step.addComponent<BoxCollider>().size = {4, 1, 2};
        s.stick(0, 0.5f);
        s.press();
        s.run(10);
        EXPECT_EQ(p.transform().position().y > CharacterScene::kPivot + 0.1f, c.lifted) << c.what;
        // The push back is recognised by the line it logs, not by the position, which forward
        // walking changes as well.
        EXPECT_EQ(s.engine->log().contains("hit1"), c.pushedBack) << c.what;
    }
}

TEST(PlayerMovement, CuttingSpeedFollowsTheUpgradeLevel) {
    struct Case {
        int level;
        float cutting;
    };
    // Each level adds a quarter to the animation speed: level 4 gives 1 + 4 * 0.25 = 2.
    for (const Case& c : {Case{0, 1.0f}, Case{1, 1.25f}, Case{2, 1.5f}, Case{4, 2.0f}}) {
        PlayerScene s(c.level);
        s.makePlayer();
        // No frame has run since `makePlayer`, so the speed must be set while the player wakes.
        EXPECT_FLOAT_EQ(s.anim->getFloat("cutting"), c.cutting) << "level " << c.level;
    }
}

TEST(PlayerMovement, StepPulsesComeEveryFourTenthsAtMost) {
    PlayerScene s;
    s.ground();
    std::vector<double> steps;
    s.haptics->setRumbleSink([&](HapticKind k, const Haptics::Pulse&) {
        if (k == HapticKind::Medium) steps.push_back(s.engine->time().time);
    });
    // Starts far back because 3 s of walking covers up to 15 units, and the ground ends at z = 30;
    // a halt at the edge would end the steps.
    auto& p = s.makePlayer({0, 0, -20});
    s.stick(0, 1);
    s.press();
    s.runSeconds(1.5);
    // A heavy pulse (a strike, a collision, a delivery) holds the next step pulse off.
    double heavyAt = s.engine->time().time;
    p.stophaptic();
    s.runSeconds(1.5);
    // Five pulses more than 0.41 s apart need over 1.64 s, longer than the first stretch of 1.5 s,
    // so at least one of them came after the heavy pulse.
    ASSERT_GE(steps.size(), 5u);
    // At 60 frames a second 24 frames are 0.4 s and 25 are about 0.417 s, so this asks for at
    // least 25 frames between pulses.
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i] - steps[i - 1], 0.41) << i;
    for (double t : steps)
        if (t > heavyAt) {
            EXPECT_GT(t - heavyAt, 0.41);
            break;
        }
}

TEST(PlayerMovement, FirstStepHidesTheTutorialOnce) {
    PlayerScene s;
    s.ground();
    GameObject& tut = s.object("tut", {});
    GameObject& holder = s.object("manager", {});
    // Inactive until its fields are set, so that the manager wakes with them, and awake before the
    // player is made.
    holder.setActive(false);
    auto& manager = holder.addComponent<Gamemanager>();
    manager._Levelname = {"characters/templates/Empty"};
    manager.leveltime = {60};
    manager.creatives = true;
    manager.tut = tut.ref();
    holder.setActive(true);
    s.makePlayer();
    s.run(1);
    ASSERT_TRUE(tut.activeSelf());
    s.stick(0, 1);
    s.press();
    s.run(3);
    EXPECT_FALSE(tut.activeSelf());
    // Shown again by hand: a new press with the stick still forward must leave it visible, since
    // the hiding happens on the first step alone.
    tut.setActive(true);
    s.release();
    s.run(2);
    s.press();
    s.run(10);
    EXPECT_TRUE(tut.activeSelf());
}

TEST(PlayerMovement, SpaceKnocksThePlayerDownOnlyWithDeveloperKeys) {
    for (bool devKeys : {true, false}) {
        PlayerScene s;
        s.ground();
        // Overrides the scene's constructor, which turns developer keys on.
        EngineHost(*s.engine).setDevKeys(devKeys);
        auto& p = s.makePlayer();
        s.give(p, 2);
        s.input->injectKey(Key::Space, true);
        s.run(2);
        s.input->injectKey(Key::Space, false);
        EXPECT_EQ(p.isfall, devKeys);
        EXPECT_EQ(p.logindex, devKeys ? 0 : 2);
        // The base fall: no hit animation.
        s.run(5);
        EXPECT_FALSE(s.anim->isInState("Hit"));
    }
}

TEST(PlayerMovement, HitPlaysTheHitAnimation) {
    PlayerScene s;
    s.ground();
    auto& p = s.makePlayer();
    s.give(p, 2);
    // Unlike the fall by the Space key above, a hit also plays its animation; both cost the player
    // all the logs.
    p.ishit();
    s.run(2);
    EXPECT_TRUE(s.anim->isInState("Hit"));
    EXPECT_FALSE(s.anim->getBool("Move"));
    EXPECT_EQ(p.logindex, 0);
}

TEST(PlayerMovement, VictoryScattersTheLogsAndHoldsTheBodyStill) {
    PlayerScene s;
    s.ground();
    auto& p = s.makePlayer();
    s.give(p, 3);
    p.Win();
    EXPECT_TRUE(s.engine->log().contains("victory"));
    // Checked before any frame runs: the logs are gone as soon as `Win` returns.
    EXPECT_EQ(p.logindex, 0);
    EXPECT_TRUE(p._alllogs.empty());
    s.run(2);
    EXPECT_TRUE(s.anim->isInState("Victory"));
    // Added after the player's controller, so in each tick it reads the velocity that the
    // controller has left.
    auto& watch = p.gameObject().addComponent<VelocityWatch>();
    for (int i = 0; i < 5; ++i) {
        // Pushed anew before every tick, so the body has to be stilled each time and not just once
        // at the victory.
        s.body().setVelocity({3, 2, 3});
        s.ticks(1);
        EXPECT_EQ(watch.seen, Vec3::zero());
    }
    s.runSeconds(3);
    EXPECT_TRUE(p.isfall);
}

TEST(PlayerMovement, MatchEndStopsThePlayerForGood) {
    PlayerScene s;
    s.ground();
    auto& p = s.makePlayer();
    s.stick(0, 1);
    s.press();
    s.run(20);
    p.gamestop();
    EXPECT_TRUE(p.isfall);
    EXPECT_FALSE(s.anim->getBool("Move"));
    EXPECT_EQ(s.flat(s.body().velocity()), Vec3::zero());
    Vec3 at = p.transform().position();
    // The finger is still down and the stick still forward, so a player that recovered as from a
    // fall would walk off within these 3 s.
    s.runSeconds(3);
    EXPECT_TRUE(approx(s.flat(p.transform().position()), s.flat(at), 0.05f));
}

TEST(PlayerMovement, CuttingAnimationStrikesFasterWithTheUpgrade) {
    struct Case {
        int level;
        int blocks;  // removed in 4 s of cutting
    };
    // The chop clip is 0.8 s long with one strike event: 5 strikes in 4 s, 10 at level 4.
    for (const Case& c : {Case{0, 5}, Case{4, 10}}) {
        PlayerScene s(c.level);
        s.ground();
        auto& p = s.makePlayer();
        // The trigger box begins at z = 0.25 and the player's capsule reaches 0.4, so they overlap
        // and cutting starts without input. Thirty blocks are more than the ten strikes expected
        // at most, so the tree can't run out.
        Attackorb& orb = s.tree({0, 0, 1}, 30);
        s.runSeconds(4);
        EXPECT_TRUE(s.anim->isInState("Chop"));
        EXPECT_EQ(p._orb.get(), &orb);
        // One block of slack, because the 4 s also include the start of the chop and may end just
        // before or after a strike.
        EXPECT_NEAR(orb.removedBlocks(), c.blocks, 1) << "level " << c.level;
    }
}
