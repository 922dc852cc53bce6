// The shipped game's sounds, played by a finger: every moment a player feels is heard, the
// music follows the match, and the Sound, Music and Vibration switches store and apply at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "characters/AiPlayer.h"
#include "platform/core/EngineHost.h"
#include "platform/ui/Toggle.h"
#include "presentation/Setting.h"
#include "support/GameOnAssets.h"
#include "world/Attackorb.h"

namespace {

using hewn::Attackorb;
using hewn::GameObject;
using hewn::HapticKind;
using hewn::Movementparent;
using hewn::Vec2;
using hewn::Vec3;
using hewn::test::GameOnAssets;
using hewn::test::GameSetup;

// Money for an upgrade.
GameSetup withMoney(std::map<std::string, int32_t> prefs = {}) {
    // The price entry overwrites one the caller passes, and the caller's other entries stay, so a
    // test can add switch settings and still afford an upgrade.
    prefs["price"] = 100000;
    return GameSetup{.level = 0, .seed = 1, .prefs = prefs, .overrides = {}};
}

// The clock of a started match, cut short once the moments under test are done: the last ten
// seconds come at once.
void endSoon(GameOnAssets& g) {
    // Half a second more than ten leaves the countdown still to come, so a test can count its
    // ticks from the first.
    g.manager().setRemainingTime(10.5f);
}

// Plays through presses, drags and taps, and reads the scene just to decide where to steer. It
// keeps a reference to the game, which must outlive it, and remembers between calls whether the
// finger is down.
class Finger {
  public:
    explicit Finger(GameOnAssets& g) : g_(g) {}

    // A missing element is a fatal failure, but ASSERT_TRUE returns from this helper alone: the
    // calling test goes on to its next line.
    void tapOn(const std::string& path) {
        auto at = g_.centreOf(path);
        ASSERT_TRUE(at) << path;
        g_.tap(*at);
    }

    // Steers toward what `target` names each frame until `done`, for at most `seconds`.
    bool chase(const std::function<bool(Vec3&)>& target, const std::function<bool()>& done,
               double seconds) {
        // Time is counted in frames, 60 to the second, so 25 seconds are at most 1500 passes.
        // `done` is asked before each pass, so a goal already met costs no steering.
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) {
            Vec3 at;
            // With nothing to steer at, the finger lifts. letGo() steps the game itself, so this
            // pass still uses up a frame and gives a target the chance to appear.
            if (!target(at)) {
                letGo();
                continue;
            }
            if (!held_) {
                g_.press(kAnchor);  // the ring goes where the finger lands; the drag comes next
                held_ = true;
            } else {
                // The drag has the same length however far the target is; only its direction
                // changes. World z runs against screen y: a target straight along +z puts the
                // finger at (540, 980), one along +x at (660, 1100). On top of the target the
                // vector is too short to normalise, and is left as it is to avoid dividing by
                // zero.
                Vec3 d = at - player().transform().position();
                d.y = 0;
                if (d.length() > 1e-3f) d = d * (1 / d.length());
                g_.move({kAnchor.x + d.x * kDrag, kAnchor.y - d.z * kDrag});
            }
            g_.step();
        }
        // Letting go runs one more frame, so `done` is asked again afterwards and a goal met in
        // that last frame counts.
        letGo();
        return done();
    }
    // The release is sent only for a finger that is down, but the frame is stepped either way,
    // which the waiting branch of chase() relies on.
    void letGo() {
        if (held_) g_.release(kAnchor);
        held_ = false;
        g_.step();
    }

    Movementparent& player() { return *g_.movementOf(0); }
    // Trees that cannot be hit are passed over, so after a felling the next call moves on to
    // another tree.
    bool nearestTree(Vec3& at) {
        return nearest<Attackorb>(at, [](Attackorb& t) { return t.canhit; });
    }
    // The player's stack is read afresh on each call, as it changes during the chase. The
    // comparison is strict: a rival with an equal stack is no target, and a player with no logs
    // finds none at all.
    bool rivalCarryingLess(Vec3& at) {
        const int32_t mine = player().logindex;
        return nearest<hewn::AiPlayer>(
            at, [mine](hewn::AiPlayer& r) { return !r.isfall && r.logindex < mine; });
    }

  private:
    // The starting distance doubles as the mark for nothing found: the result is then false and
    // `at` is left untouched. Of two objects equally near, the first one listed wins.
    template <class T>
    bool nearest(Vec3& at, const std::function<bool(T&)>& ok) {
        float best = 1e9f;
        const Vec3 me = player().transform().position();
        for (T* o : g_->scene().findObjectsOfType<T>()) {
            if (!ok(*o)) continue;
            const float d = hewn::distance(o->transform().position(), me);
            if (d < best) best = d, at = o->transform().position();
        }
        return best < 1e9f;
    }

    static constexpr Vec2 kAnchor{540, 1100};
    static constexpr float kDrag = 120;
    GameOnAssets& g_;
    bool held_ = false;
};

// Adds the counts up, so that a single comparison with zero proves a whole list silent.
int sounds(GameOnAssets& g, const std::vector<std::string>& names) {
    int n = 0;
    for (const auto& name : names) n += g.audio().count(name);
    return n;
}

// Serves both the check that the effects are shipped and the check that a muted match is silent.
// An effect missing from this list is covered by neither.
const std::vector<std::string> kEffects = {"chop",      "fell", "pickup",  "deliver", "reveal",
                                           "knockdown", "coin", "upgrade", "button",  "start",
                                           "tick",      "win",  "lose"};

TEST(GameSounds, EveryEffectTheGamePlaysIsShipped) {
    GameOnAssets g;
    for (const auto& name : kEffects) EXPECT_TRUE(g.audio().has(name)) << name;
    for (const char* loop : {"music_calm", "music_match"}) EXPECT_TRUE(g.audio().has(loop)) << loop;
}

TEST(GameSounds, AWonMatchIsHeardMomentByMoment) {
    GameOnAssets g(withMoney());
    Finger finger(g);
    g.untilTapsTaken();
    EXPECT_EQ(g.audio().music(), "music_calm");
    finger.tapOn("Canvas/Cards/Income");
    // One tap must be heard twice over: as a press of a button and as a purchase, which the money
    // in the prefs pays for.
    EXPECT_EQ(g.audio().count("upgrade"), 1);
    EXPECT_EQ(g.audio().count("button"), 1);
    g.startMatch();
    EXPECT_EQ(g.audio().count("start"), 1);
    EXPECT_EQ(g.audio().music(), "music_match");
    // Alone on the field, so that the house the player starts wins.
    for (hewn::AiPlayer* r : g->scene().findObjectsOfType<hewn::AiPlayer>())
        r->gameObject().setActive(false);

    Movementparent& player = finger.player();
    // The chase ends on the sound of the felling, not on the state of a tree, so a silent felling
    // also runs into the time limit.
    ASSERT_TRUE(finger.chase([&](Vec3& at) { return finger.nearestTree(at); },
                             [&] { return g.audio().count("fell") > 0; }, 25))
        << "the player never felled a tree";
    // Lower bounds, since the number of strikes and logs depends on how the chase went.
    EXPECT_GE(g.audio().count("chop"), 2);
    EXPECT_GE(g.audio().count("pickup"), 1);
    // Kept now because delivery brings logindex down to 0, and the pitch check needs the size the
    // stack had.
    const int32_t stack = player.logindex;
    ASSERT_GE(stack, 1);
    const Vec3 home = player._newhouse->transform().position();
    // The comma expression sets the target and then returns true: the house is there to steer at
    // in every frame.
    ASSERT_TRUE(finger.chase([&](Vec3& at) { return at = home, true; },
                             [&] { return player.logindex == 0; }, 15))
        << "the player never delivered";
    g.seconds(1);  // the last logs land
    EXPECT_GE(g.audio().count("deliver"), 1);
    EXPECT_GE(g.audio().count("reveal"), 1);
    // The last log of a stack plays lowest: the note rises with the stack.
    EXPECT_GT(g.audio().lastPitch("deliver"), 1.0f);
    // The bound grows with the stack: after 4 logs the last note must lie above 1.0 and below 1.1.
    EXPECT_LT(g.audio().lastPitch("deliver"), 1.0f + 0.025f * static_cast<float>(stack));

    endSoon(g);
    // Twelve seconds of frames cover the 10.5 left on the clock with some to spare. Stopping at
    // the first win sound lets the music be checked at that very moment.
    for (int i = 0; i < 60 * 12 && g.audio().count("win") == 0; ++i) g.step();
    EXPECT_EQ(g.audio().count("tick"), 10) << "one tick for each of the last ten seconds";
    EXPECT_EQ(g.audio().count("win"), 1);
    EXPECT_EQ(g.audio().count("lose"), 0);
    EXPECT_EQ(g.audio().music(), "") << "the music goes on under the sting";
}

TEST(GameSounds, KnocksALossAndItsRewardCoinsAreHeard) {
    GameOnAssets g(withMoney());
    Finger finger(g);
    g.startMatch();
    Movementparent& player = finger.player();
    // Two logs make rivals with none or one into targets for the next chase, which accepts only
    // those carrying less than the player.
    ASSERT_TRUE(finger.chase([&](Vec3& at) { return finger.nearestTree(at); },
                             [&] { return player.logindex >= 2; }, 20));
    ASSERT_TRUE(finger.chase([&](Vec3& at) { return finger.rivalCarryingLess(at); },
                             [&] { return g.audio().count("knockdown") > 0; }, 20))
        << "the player never knocked a rival down";
    // The logs stay on the player's back: the rivals' houses lead at the end.
    endSoon(g);
    for (int i = 0; i < 60 * 12 && g.audio().count("lose") == 0; ++i) g.step();
    // Fatal, because the tap on the claim button below needs the panel of a lost match.
    ASSERT_EQ(g.audio().count("lose"), 1);
    EXPECT_EQ(g.audio().count("win"), 0);
    g.seconds(1);
    finger.tapOn("Canvas/LosePanel/Claim");
    g.seconds(2);
    EXPECT_GT(g.audio().count("coin"), 0) << "reward coins landed unheard";
}

// Each switch as a finger finds it: off in the stored file, then turned on in the panel.
TEST(GameSounds, SwitchesStoreAndApplyAtOnce) {
    GameOnAssets g(withMoney({{"sound", 0}, {"music", 0}, {"vibration", 0}}));
    Finger finger(g);
    auto& audio = g.audio();
    auto& haptics = g.haptics();
    EXPECT_FALSE(audio.soundOn());
    EXPECT_FALSE(audio.musicOn());
    EXPECT_FALSE(haptics.enabled());

    // A muted game: a match's strikes, logs and deliveries make no sound and no pulse.
    g.startMatch();
    Movementparent& player = finger.player();
    ASSERT_TRUE(finger.chase([&](Vec3& at) { return finger.nearestTree(at); },
                             [&] { return player.logindex >= 2; }, 20));
    EXPECT_EQ(sounds(g, kEffects), 0);
    for (HapticKind k :
         {HapticKind::Medium, HapticKind::Heavy, HapticKind::Success, HapticKind::Failure})
        EXPECT_EQ(haptics.count(k), 0);

    struct Case {
        const char* path;
        const char* key;
        std::function<bool()> applied;
    };
    const Case cases[] = {
        {"Canvas/SettingsPanel/Sound", hewn::Setting::kSoundKey, [&] { return audio.soundOn(); }},
        {"Canvas/SettingsPanel/Music", hewn::Setting::kMusicKey, [&] { return audio.musicOn(); }},
        {"Canvas/SettingsPanel/Vibration", hewn::Setting::kVibrationKey,
         [&] { return haptics.enabled(); }},
    };
    finger.tapOn("Canvas/Settings");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GameObject* on = g->scene().find(std::string(c.path) + "/On");
        ASSERT_NE(on, nullptr);
        EXPECT_FALSE(on->activeInHierarchy()) << "an off switch shows ON";
        finger.tapOn(c.path);
        EXPECT_TRUE(c.applied());
        EXPECT_TRUE(on->activeInHierarchy()) << "an on switch does not show it";
        EXPECT_EQ(g->prefs().getInt(c.key, -1), 1);
        finger.tapOn(c.path);
        EXPECT_FALSE(c.applied());
        EXPECT_EQ(g->prefs().getInt(c.key, -1), 0);
        finger.tapOn(c.path);
    }
    // Saved at the frame's end on the store's writer thread: once it is done, a new game reads
    // them back.
    ASSERT_TRUE(g->prefs().flush());
    hewn::Prefs reread(g->prefs().path());
    for (const Case& c : cases) EXPECT_EQ(reread.getInt(c.key, -1), 1) << c.key;
    EXPECT_GE(audio.count("button"), 1) << "switching sound on is not heard";
}

TEST(GameSounds, TheDisplaySwitchesShowOnlyWithTheDeveloperKeys) {
    for (const bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "with --dev-keys" : "without");
        GameOnAssets g;
        // Set before the scene is loaded again, so that the panel examined below comes from a
        // scene loaded with the setting in force. Each pass has a game of its own, and nothing
        // carries over from the other.
        hewn::EngineHost(*g).setDevKeys(dev);
        hewn::EngineHost(*g).loadSceneNow("scenes/Game");
        g.step();
        Finger finger(g);
        finger.tapOn("Canvas/Settings");
        GameObject* group = g->scene().find("Canvas/SettingsPanel/Developer");
        ASSERT_NE(group, nullptr);
        // The group exists either way; the developer keys decide only whether it is active. That
        // is why its three switches are looked up in both passes.
        EXPECT_EQ(group->activeInHierarchy(), dev);
        for (const char* name : {"NewHouses", "Textures", "Outline"})
            EXPECT_NE(g->scene().find(std::string("Canvas/SettingsPanel/Developer/") + name),
                      nullptr)
                << name;
    }
}

}  // namespace
