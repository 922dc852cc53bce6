// A whole match on a small level: the player, steered through the on-screen joystick by a
// simple bot, and two rivals cut, carry and deliver until the house is full; the final board's
// points add up to the tiles revealed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>  // reading the trace back

#include "characters/AiPlayer.h"
#include "characters/Log.h"
#include "characters/PlayerMovement.h"
#include "game/GameComponents.h"
#include "match/Gamemanager.h"
#include "platform/animation/AnimationSetup.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/InputSetup.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/NavigationSetup.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/tween/TweenSetup.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"
#include "support/TestEngine.h"
#include "world/Attackorb.h"
#include "world/Newhouse.h"
#include "world/Treemanager.h"

using namespace hewn;
using namespace hewn::test;

namespace {

// Height is left out, so a log lying on the ground and one in the air above it count as equally
// far.
float flat(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Plays the player's side as a finger on the joystick would: holds the screen and points the
// joystick axes toward the next tree, a free log, or the house.
class JoystickBot {
  public:
    JoystickBot(Engine& e, PlayerMovement& p, Newhouse& h) : engine_(e), player_(p), house_(h) {}

    // Meant to run once before every engine step, and picks its target afresh each time. The order
    // is: house when loaded, then a free log close by, then the nearest cuttable tree.
    void frame() {
        Vec3 at = player_.transform().position();
        Vec3 home = house_.transform().position();
        // With 4 logs and a cuttable tree left the bot goes on cutting; with 4 logs and no such
        // tree it goes home, so a part load is still delivered at the end.
        bool deliver = player_.logindex >= 9 || (player_.logindex > 0 && !nearestTree(at));
        std::optional<Vec3> target;
        if (deliver) {
            // The arrival area is 6 by 4 units around the house's position. Lifting the finger
            // here keeps the player standing in it while the logs go, instead of circling the
            // exact centre.
            if (std::fabs(at.x - home.x) < 3 && std::fabs(at.z - home.z) < 2) return lift();
            target = home;
        } else if (auto log = nearestFreeLog(at, 3)) {
            target = log;
        } else {
            target = nearestTree(at);
        }
        // Nothing carried, no tree to cut and no free log nearby: the bot waits, and looks again
        // next frame.
        if (!target) return lift();
        Vec2 dir{target->x - at.x, target->z - at.z};
        float len = dir.length();
        // Must come before the division below, which has no meaning when the player stands on the
        // target.
        if (len < 1e-3f) return lift();
        dir = dir * (1 / len);
        dir = unstick(at, dir);
        hold(dir);
    }

  private:
    static constexpr Vec2 kFinger{540, 1000};

    Input& input() { return *engine_.system<Input>(); }
    // The press is sent once, when the finger goes down, while the axes are renewed each frame
    // because the direction changes as the player walks.
    void hold(Vec2 dir) {
        if (!held_) input().injectPointerDown(kFinger);
        held_ = true;
        input().setAxis("Horizontal", dir.x);
        input().setAxis("Vertical", dir.y);
    }
    void lift() {
        if (held_) input().injectPointerUp(kFinger);
        held_ = false;
        input().setAxis("Horizontal", 0);
        input().setAxis("Vertical", 0);
    }
    // Walking into a corner: slide sideways for a moment.
    Vec2 unstick(Vec3 at, Vec2 dir) {
        double now = engine_.time().time;
        // During an escape the sideways direction is kept whatever the target is, or the bot would
        // turn straight back into the corner.
        if (now < escapeUntil_) return escape_;
        // A lifted finger also restarts the clock. Otherwise a long wait at the house would count
        // as being stuck on the first frame of walking again.
        if (flat(at, lastPos_) > 0.3f || !held_) {
            lastPos_ = at;
            lastMoved_ = now;
        } else if (now - lastMoved_ > 1.5 && !player_.isfall) {
            // A quarter turn of the heading: (1, 0) becomes (0, 1). It keeps its length of 1, and
            // takes effect from the next call, as this one still returns `dir`.
            escape_ = Vec2{-dir.y, dir.x};
            escapeUntil_ = now + 0.6;
            // Restarts the 1.5 s as the 0.6 s escape begins, so a second escape needs another 0.9
            // s without progress after the first.
            lastMoved_ = now;
        }
        return dir;
    }
    std::optional<Vec3> nearestTree(Vec3 at) {
        std::optional<Vec3> best;
        float bestD = std::numeric_limits<float>::max();
        for (Attackorb* orb : engine_.scene().findObjectsOfType<Attackorb>()) {
            if (!orb->canhit) continue;
            Vec3 p = orb->transform().position();
            if (float d = flat(at, p); d < bestD) {
                bestD = d;
                best = p;
            }
        }
        return best;
    }
    // Starting the best distance at `within` makes it the search radius: a log exactly that far
    // away is not taken, and with none nearer the result is empty.
    std::optional<Vec3> nearestFreeLog(Vec3 at, float within) {
        std::optional<Vec3> best;
        float bestD = within;
        for (auto* item : engine_.scene().findObjectsOfType<characters::Log>()) {
            if (item->collect) continue;
            Vec3 p = item->transform().position();
            if (float d = flat(at, p); d < bestD) {
                bestD = d;
                best = p;
            }
        }
        return best;
    }

    Engine& engine_;
    PlayerMovement& player_;
    Newhouse& house_;
    bool held_ = false;
    // Where progress was last noted, not last frame's position: slow creeping adds up against it
    // until it passes 0.3.
    Vec3 lastPos_;
    double lastMoved_ = 0;
    double escapeUntil_ = -1;
    Vec2 escape_;
};

// `dir` is declared before `engine`, so the engine is destroyed first and its preferences and
// trace files still have their folder at that moment. Keep this order.
struct ScenarioMatch {
    TempDir dir;
    std::unique_ptr<Engine> engine;

    explicit ScenarioMatch(uint64_t seed) {
        auto registry = std::make_shared<ComponentRegistry>();
        registerAllComponents(*registry);
        EngineConfig cfg;
        cfg.assets = fixtures() / "characters" / "match";
        cfg.seed = seed;
        engine = std::make_unique<Engine>(cfg, registry);
        // Preferences, trace and systems are all in place before the scene loads at the end, so
        // its components can find them from the start.
        EngineHost(*engine).setPrefs(
            std::make_unique<Prefs>(dir.path / "prefs.json", &engine->log()));
        engine->trace().open((dir.path / "trace.jsonl").string());
        addInput(*engine);
        addPhysics(*engine);
        addNavigation(*engine);
        addAnimation(*engine);
        addTweens(*engine);
        addUi(*engine);
        addHaptics(*engine);
        EngineHost(*engine).loadSceneNow("scenes/Match");
    }
    // The board written to the trace when the match ended.
    nlohmann::json finalBoard() {
        // The trace is read through a second stream while the engine still has it open, so
        // buffered lines have to reach the file first.
        engine->trace().flush();
        std::ifstream in(dir.path / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j.value("ev", "") == "match" && j.value("state", "") == "ended") return j["board"];
        }
        // An empty array rather than an exception: the test's check for three rows then reports
        // the missing board.
        return nlohmann::json::array();
    }
    template <class T>
    T& one() {
        // Throws because a gtest ASSERT can't be used in a function that returns a value; the test
        // fails with this message.
        T* c = engine->scene().findObjectOfType<T>();
        if (!c) throw std::runtime_error("scene lacks a component");
        return *c;
    }
};

}  // namespace

TEST(MatchScenario, PlayerAndTwoRivalsFillTheHouseAndTheBoardAddsUp) {
    // A seed in which both rivals reach their appetite (15 logs or more) before the house is
    // full: in some seeds the player fills it first and a rival never delivers.
    ScenarioMatch m(14);
    Engine& e = *m.engine;
    stepEngine(e, kFrame);
    ASSERT_NE(Gamemanager::instance, nullptr);
    Gamemanager& gm = *Gamemanager::instance;
    auto& player = m.one<PlayerMovement>();
    Newhouse& house = m.one<Newhouse>();
    ASSERT_EQ(gm._allcharcter.size(), 3u);

    JoystickBot bot(e, player, house);
    // 250 s of game time, about 15000 frames at 60 a second, so that a match that never ends fails
    // instead of hanging.
    const int limit = static_cast<int>(250 / kFrame);
    for (int f = 0; f < limit && !gm.stopped(); ++f) {
        // Input goes in before the step, so the frame about to run already sees it.
        bot.frame();
        stepEngine(e, kFrame);
    }
    ASSERT_TRUE(gm.stopped()) << "the match did not end";
    int revealed = 0;
    for (auto& tile : house.floor)
        if (tile && tile->activeSelf()) ++revealed;
    EXPECT_EQ(revealed, static_cast<int>(house.floor.size())) << "the house did not fill";

    nlohmann::json board = m.finalBoard();
    ASSERT_EQ(board.size(), 3u);
    int total = 0;
    for (auto& row : board) {
        EXPECT_GT(row["points"].get<int>(), 0) << row["name"] << " delivered nothing";
        total += row["points"].get<int>();
    }
    // One point per revealed tile, summed over the player and both rivals.
    EXPECT_EQ(total, revealed);
    // Nothing lands after the end: the board stays as it was written.
    frames(e, 180);
    // The live scores are summed this time, against the total from the trace, to catch a log that
    // scores after the board was written.
    int after = 0;
    for (auto& [row, points] : gm.scoreBoard) after += points;
    EXPECT_EQ(after, total);
    // The end of the match leaves characters in the same `isfall` state as a knockdown, so the
    // flag shows that each one has been stopped.
    for (auto& entry : gm._allcharcter) {
        auto* c = entry.character->getComponent<Movementparent>();
        EXPECT_TRUE(c->isfall) << entry.character->name() << " still active after the end";
    }
}
