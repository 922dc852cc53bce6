// A scripted first session on level 0, played headless through an input file by press, move and
// release only, as a finger plays it: start-up, a tap on an upgrade card that must not start the
// match, a press beside the cards that does and is held, then drags walk the player to a tree, it
// cuts, picks up the logs and, released at home, delivers them. The trace must show the logs on
// the back, the score, the level start reported at the first step, a house that agrees with the
// board and a match end whose board ranks as the winner rule says.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "game/GameComponents.h"
#include "platform/animation/AnimationSetup.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/InputSetup.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/NavigationSetup.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/sdk/Services.h"
#include "platform/tween/TweenSetup.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

using hewn::test::isEvent;
using nlohmann::json;

constexpr const char* kCard = "Canvas/Cards/Income";
constexpr uint64_t kSeed = 1;

// Input-file pixels: from the top-left corner.
struct Point {
    float x = 0, y = 0;
};

// The start screen as the game lays it out: where the card is, and whether a tap there and at
// the chosen spot beside the cards would land on a button (what refuses a start tap).
struct StartScreen {
    Point card;
    bool cardIsButton = false;
    bool besideIsButton = false;
};

bool buttonAt(hewn::UiSystem& ui, hewn::Vec2 screen) {
    for (const hewn::UiHit& hit : ui.raycastAll(screen))
        if (hit.object && hit.object->getComponent<hewn::Button>()) return true;
    return false;
}

StartScreen layOutStartScreen(Point beside) {
    auto registry = std::make_shared<hewn::ComponentRegistry>();
    hewn::registerAllComponents(*registry);
    hewn::EngineConfig cfg;
    cfg.assets = hewn::test::sourceAssets();
    hewn::Engine engine(cfg, registry);
    engine.log().setEcho(false);
    hewn::test::TempDir dir;
    hewn::EngineHost(engine).setPrefs(std::make_unique<hewn::Prefs>(dir.path / "prefs.json"));
    // The game's facilities but drawing, as a headless run has them.
    hewn::addInput(engine);
    hewn::addPhysics(engine);
    hewn::addNavigation(engine);
    hewn::addAnimation(engine);
    hewn::addTweens(engine);
    hewn::UiSystem& ui = hewn::addUi(engine);
    hewn::addHaptics(engine);
    hewn::addServices(engine);
    hewn::EngineHost(engine).loadSceneNow("scenes/Game");
    hewn::test::frames(engine, 2);

    StartScreen s;
    const float height = static_cast<float>(engine.screenHeight());
    hewn::GameObject* card = engine.scene().find(kCard);
    if (!card || !card->getComponent<hewn::RectTransform>()) return s;
    auto corners = card->getComponent<hewn::RectTransform>()->screenCorners();
    hewn::Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    s.card = {centre.x, height - centre.y};
    s.cardIsButton = buttonAt(ui, centre);
    s.besideIsButton = buttonAt(ui, {beside.x, height - beside.y});
    return s;
}

// The session, in game seconds. The start-up routine accepts taps from 2 s on. The route:
// seed 1 plants a tree at about (-3.4, -3.2), just west of the player's start (0, -4.5); the
// player's house is at (0, -9). Joystick up is +Z, right is +X.
constexpr double kCardTap = 3.0;
constexpr double kStartTap = 3.5;
constexpr double kFirstStep = 4.5;  // held still until here: no step, no level start
constexpr Point kBeside{540, 960};  // the middle of the screen, above the cards

// A drag this far from where the finger went down is past the joystick ring's edge: full speed.
constexpr float kDrag = 200;

std::string inputScript(const StartScreen& s) {
    auto at = [](const char* what, double t, Point p) {
        return json{{"t", t}, {"do", what}, {"x", p.x}, {"y", p.y}}.dump() + "\n";
    };
    auto toward = [](float east, float north) {
        // Input-file pixels grow downward: north on the screen is a smaller y.
        return Point{kBeside.x + east * kDrag, kBeside.y - north * kDrag};
    };
    auto dump = [](double t, const char* what) {
        return json{{"t", t}, {"do", "dump"}, {"what", what}}.dump() + "\n";
    };
    return at("press", kCardTap, s.card) + at("release", kCardTap + 0.2, s.card) +
           at("press", kStartTap, kBeside) +             // held through the whole walk
           at("move", kFirstStep, toward(-1, 0)) +       // west, level with the tree
           at("move", kFirstStep + 0.6, toward(0, 1)) +  // north into the trunk: cut, pick up
           dump(8.4, "world") +                          // logs on the back
           at("move", 8.5, toward(0.51f, -0.86f)) +      // south-east, home
           at("release", 10.2, toward(0.51f, -0.86f)) +  // standing in the house zone delivers
           dump(10.5, "ui") + dump(12.0, "world");
}

class FirstSession : public ::testing::Test {
  protected:
    void SetUp() override {
        screen = layOutStartScreen(kBeside);
        ASSERT_TRUE(screen.cardIsButton) << kCard << " is not under its own centre";
        ASSERT_FALSE(screen.besideIsButton) << "the start tap's spot lands on a button";
        dir.write("input.jsonl", inputScript(screen));
        run = hewn::test::runHewn("--headless --level 0 --seed " + std::to_string(kSeed) +
                                  " --prefs " + (dir.path / "prefs.json").string() + " --trace " +
                                  (dir.path / "trace.jsonl").string() + " --input " +
                                  (dir.path / "input.jsonl").string());
        trace = hewn::test::readTrace(dir.path / "trace.jsonl");
    }

    // The first event of a kind (and state, for "match") at or after a time; null when none.
    const json* first(const char* ev, double from = 0, const char* state = nullptr) const {
        for (const json& e : trace)
            if (isEvent(e, ev) && e["t"].get<double>() + 1e-6 >= from &&
                (!state || e.value("state", "") == state))
                return &e;
        return nullptr;
    }

    hewn::test::TempDir dir;
    StartScreen screen;
    hewn::test::HewnRun run;
    std::vector<json> trace;
};

TEST_F(FirstSession, CardTapIsRefusedTapBesideStartsStepReportsLogsScoreAndTheBoardRanks) {
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_FALSE(trace.empty());
    for (const json& e : trace) ASSERT_FALSE(e.is_discarded()) << "a trace line is not JSON";
    ASSERT_NE(first("scene"), nullptr);
    EXPECT_EQ((*first("scene"))["name"], "scenes/Game");

    // Start-up, then taps are taken; the card tap does not start the match, the tap beside does.
    const json* waiting = first("match", 0, "waiting");
    const json* running = first("match", 0, "running");
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(running, nullptr);
    EXPECT_LT((*waiting)["t"].get<double>(), kCardTap);
    EXPECT_NEAR((*running)["t"].get<double>(), kStartTap, 1.0 / 60) << "the card tap started it";
    for (const json& e : trace)
        if (isEvent(e, "pref")) {
            EXPECT_NE(e["key"], "pricelevel") << "the card tap bought an upgrade";
        }

    // The level start is reported once, at the first step on the ground, not at the tap.
    int starts = 0;
    for (const json& e : trace)
        if (isEvent(e, "analytics") && e.value("status", "") == "start") {
            ++starts;
            EXPECT_EQ(e["name"], "Level_00");
            EXPECT_NEAR(e["t"].get<double>(), kFirstStep, 2.0 / 60);
        }
    EXPECT_EQ(starts, 1);

    // Carried on the back after the cut, as the world dump sees it.
    const json* carrying = first("world", 8.4);
    ASSERT_NE(carrying, nullptr) << "no world dump";
    const json* me = nullptr;
    for (const json& c : (*carrying)["characters"])
        if (c["player"] == true) me = &c;
    ASSERT_NE(me, nullptr) << carrying->dump();
    EXPECT_EQ((*me)["state"], "player");
    EXPECT_GT((*me)["logs"].get<int>(), 0) << "the drags did not take the player to the tree";
    EXPECT_LT((*me)["pos"][0].get<double>(), -1.5) << "the player never walked west";

    // The screen mid-match, from the dump: level 0 is shown as "LEVEL 1".
    const json* ui = first("ui", 10.5);
    ASSERT_NE(ui, nullptr);
    bool caption = false;
    for (const json& label : (*ui)["labels"])
        caption = caption ||
                  (label["path"] == "Canvas/Gameplay/LevelCaption" && label["text"] == "LEVEL 1");
    EXPECT_TRUE(caption) << ui->dump();

    // Delivered logs score: the player's row climbs one point a tile, five tiles a log.
    std::map<int, int> lastPoints;
    const json* ended = first("match", 0, "ended");
    ASSERT_NE(ended, nullptr) << "the match never ended";
    int playerPoints = 0;
    for (const json& e : trace) {
        if (&e == ended) break;
        if (!isEvent(e, "score")) continue;
        int row = e["row"], points = e["points"];
        if (row == 0 && points > 0) {
            EXPECT_EQ(points, lastPoints[0] + 1);
            EXPECT_GT(e["t"].get<double>(), 8.5) << "scored before walking home";
        }
        lastPoints[row] = points;
        if (row == 0) playerPoints = points;
    }
    EXPECT_GE(playerPoints, 5) << "the route no longer delivers a log (did the level change?)";
    EXPECT_EQ(playerPoints % 5, 0);

    // The player's house shows what the board credits it.
    const json* later = first("world", 12.0);
    ASSERT_NE(later, nullptr);
    int pointsThen = 0;
    for (const json& e : trace)
        if (isEvent(e, "score") && e["row"] == 0 && e["t"].get<double>() <= 12.0)
            pointsThen = e["points"];
    EXPECT_GE(pointsThen, 5);
    bool sawHouse = false;
    for (const json& h : (*later)["houses"])
        if (h["owner"] == "Player") {
            sawHouse = true;
            EXPECT_EQ(h["revealed"].get<int>(), pointsThen) << later->dump();
        }
    EXPECT_TRUE(sawHouse) << later->dump();

    // The end: every row once, ranked by points with ties in row order, each with the points the
    // scoreboard last gave it, and the result by the winner rule.
    const json& board = (*ended)["board"];
    ASSERT_EQ(board.size(), lastPoints.size());
    for (size_t i = 0; i < board.size(); ++i) {
        SCOPED_TRACE("board place " + std::to_string(i + 1));
        EXPECT_EQ(board[i]["points"], lastPoints[board[i]["row"].get<int>()]);
        if (i == 0) continue;
        const json& above = board[i - 1];
        EXPECT_TRUE(above["points"] > board[i]["points"] ||
                    (above["points"] == board[i]["points"] && above["row"] < board[i]["row"]));
    }
    EXPECT_EQ((*ended)["result"], hewn::test::playerWins(board) ? "win" : "lose");
    std::string said = "match 1: " + (*ended)["result"].get<std::string>();
    EXPECT_NE(run.out.find(said), std::string::npos) << run.out;
}

}  // namespace
