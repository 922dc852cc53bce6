// The shipped game played without a pointer: a match with the keyboard only and one with a
// gamepad only, through the start screen's cards, the settings and their switches, the pause
// panel and the lose panel's Claim and Continue into the next match; the win panel's Next and an
// interstitial's Close with the bot on keys and on a pad; a pad pulled out and plugged in again
// mid-match.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/content/Prefs.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

using hewn::test::isEvent;
using nlohmann::json;

constexpr int kShortLevel = 11;  // the 60 s level: standing about loses it

// An input file written as a player's hands go: each tap is a press and, a moment later, its
// release.
class Hands {
  public:
    explicit Hands(double start) : t_(start) {}
    void key(const char* name, double gap = 0.15) {
        line({{"do", "key"}, {"key", name}, {"action", "down"}});
        line({{"do", "key"}, {"key", name}, {"action", "up"}}, 0.05);
        t_ += gap;
    }
    void button(const char* name, double gap = 0.15) {
        line({{"do", "pad"}, {"button", name}, {"action", "down"}});
        line({{"do", "pad"}, {"button", name}, {"action", "up"}}, 0.05);
        t_ += gap;
    }
    void hold(const char* name, bool down) {
        line({{"do", "key"}, {"key", name}, {"action", down ? "down" : "up"}});
    }
    void stick(const char* axis, double value) {
        line({{"do", "pad"}, {"axis", axis}, {"value", value}});
    }
    void plug(bool in) { line({{"do", "pad"}, {"connected", in}}); }
    void dump(const char* what = "ui") { line({{"do", "dump"}, {"what", what}}); }
    void wait(double s) { t_ += s; }
    void at(double t) { t_ = t; }
    const std::string& text() const { return text_; }

  private:
    void line(json j, double later = 0) {
        j["t"] = std::round((t_ + later) * 1000) / 1000;
        text_ += j.dump() + "\n";
    }
    double t_;
    std::string text_;
};

struct Played {
    std::vector<json> trace;
    std::vector<std::string> clicks;
};

Played play(const std::string& args, const std::string& input = "") {
    hewn::test::TempDir dir;
    {
        hewn::Prefs store(dir.path / "prefs.json");
        store.setInt("price", 1000);  // enough for a card
        store.flush();
    }
    std::string cmd = "--headless " + args + " --prefs " + (dir.path / "prefs.json").string() +
                      " --trace " + (dir.path / "trace.jsonl").string();
    if (!input.empty()) {
        dir.write("input.jsonl", input);
        cmd += " --input " + (dir.path / "input.jsonl").string();
    }
    auto run = hewn::test::runHewn(cmd);
    EXPECT_EQ(run.status, 0) << run.out;
    Played p;
    p.trace = hewn::test::readTrace(dir.path / "trace.jsonl");
    for (const json& e : p.trace)
        if (isEvent(e, "click")) p.clicks.push_back(e["path"]);
    return p;
}

// Whether `want` appears in `seen` in this order, other clicks between them allowed.
bool inOrder(const std::vector<std::string>& seen, const std::vector<std::string>& want) {
    size_t i = 0;
    for (const std::string& s : seen)
        if (i < want.size() && s == want[i]) ++i;
    return i == want.size();
}

std::vector<json> events(const Played& p, const char* ev) {
    std::vector<json> out;
    for (const json& e : p.trace)
        if (isEvent(e, ev)) out.push_back(e);
    return out;
}

// The player's position in each world dump, in order.
std::vector<json> playerPositions(const Played& p) {
    std::vector<json> out;
    for (const json& e : events(p, "world"))
        for (const json& c : e["characters"])
            if (c.value("player", false)) out.push_back(c["pos"]);
    return out;
}

double distanceOf(const json& a, const json& b) {
    double dx = a[0].get<double>() - b[0].get<double>();
    double dz = a[2].get<double>() - b[2].get<double>();
    return std::sqrt(dx * dx + dz * dz);
}

bool ringOn(const json& uiDump, const std::string& control) {
    for (const json& g : uiDump["graphics"])
        if (g["path"] == control + "/FocusRing") return true;
    return false;
}

std::string labelText(const json& uiDump, const std::string& path) {
    for (const json& l : uiDump["labels"])
        if (l["path"] == path) return l["text"];
    return "";
}

// What both hands-only matches must show: the card bought, the switch flipped and closed with
// the way back, the pause panel's settings and Resume, the lose panel left by its main control
// alone, and the next match begun.
void expectWholeRound(const Played& p, const char* resume) {
    std::vector<std::string> want{"Canvas/Cards/Income",
                                  "Canvas/Settings",
                                  "Canvas/SettingsPanel/Vibration",
                                  "Canvas/SettingsPanel/Close",
                                  "Canvas/PausePanel/Settings",
                                  "Canvas/SettingsPanel/Close",
                                  resume,
                                  "Canvas/LosePanel/Claim",
                                  "Canvas/LosePanel/Continue"};
    std::erase(want, std::string());
    EXPECT_TRUE(inOrder(p.clicks, want)) << json(p.clicks).dump();
    bool bought = false, quiet = false;
    for (const json& e : events(p, "pref")) {
        bought = bought || (e["key"] == "pricelevel" && e["value"] == 1);
        quiet = quiet || (e["key"] == "vibration" && e["value"] == 0);
    }
    EXPECT_TRUE(bought) << "the income card was not bought";
    EXPECT_TRUE(quiet) << "the vibration switch was not turned off";
    int running = 0;
    bool lost = false;
    for (const json& e : events(p, "match")) {
        running += e["state"] == "running";
        lost = lost || (e["state"] == "ended" && e["result"] == "lose");
    }
    EXPECT_TRUE(lost);
    EXPECT_EQ(running, 2) << "the next match did not start from the keys or the pad";
    auto pauses = events(p, "pause");
    ASSERT_GE(pauses.size(), 2u);
    EXPECT_TRUE(pauses.front()["on"].get<bool>());
    EXPECT_FALSE(pauses.back()["on"].get<bool>());
}

TEST(KeysAndPads, AMatchWithTheKeyboardOnly) {
    Hands h(2.3);
    h.dump();
    h.key("Tab");  // the gear, first in reading order
    h.dump();
    h.key("Down");
    h.key("Left");
    h.key("Enter");  // the income card
    h.key("Up");
    h.key("Return", 0.3);  // the gear: the settings open on their first switch
    h.dump();
    h.key("Down");
    h.key("Down");
    h.key("Space");   // vibration off
    h.key("Escape");  // the way back: Close
    h.dump("world");
    h.hold("W", true);  // starts the match and walks up the screen
    h.wait(1.0);
    h.hold("D", true);
    h.wait(0.5);
    h.hold("W", false);
    h.hold("D", false);
    h.wait(0.2);
    h.dump("world");
    h.wait(0.3);
    h.dump("world");
    h.key("Escape", 0.3);  // pause
    h.dump();
    h.key("Down");
    h.key("Enter", 0.3);   // the pause panel's settings
    h.key("Escape", 0.3);  // back to the pause panel
    h.key("Enter", 0.3);   // Resume
    h.at(66);              // the lose panel is up
    h.dump();
    h.key("Enter");  // Claim
    h.wait(3.5);     // the coins land, Continue takes the focus
    h.key("Enter");
    h.at(74);  // the next start screen
    h.key("Enter");
    Played p = play("--level " + std::to_string(kShortLevel) + " --seed 2 --seconds 75", h.text());

    expectWholeRound(p, "Canvas/PausePanel/Resume");
    auto uis = events(p, "ui");
    ASSERT_GE(uis.size(), 5u);
    EXPECT_EQ(labelText(uis[0], "Canvas/Tutorial/Hint"), "HOLD AND DRAG TO MOVE");
    EXPECT_FALSE(ringOn(uis[0], "Canvas/Settings")) << "no ring before a key is pressed";
    EXPECT_EQ(labelText(uis[1], "Canvas/Tutorial/Hint"), "PRESS W A S D TO MOVE");
    EXPECT_TRUE(ringOn(uis[1], "Canvas/Settings"));
    EXPECT_TRUE(ringOn(uis[2], "Canvas/SettingsPanel/Sound")) << "settings open on their first";
    EXPECT_TRUE(ringOn(uis[3], "Canvas/PausePanel/Resume")) << "the pause panel's main control";
    EXPECT_TRUE(ringOn(uis[4], "Canvas/LosePanel/Claim")) << "the lose panel's main control";
    auto at = playerPositions(p);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_GT(distanceOf(at[0], at[1]), 4.0) << "W and D walked the player";
    EXPECT_LT(distanceOf(at[1], at[2]), 0.05) << "letting go of the keys stopped the player";
}

TEST(KeysAndPads, AMatchWithAPadOnlyPulledOutAndPluggedInAgain) {
    Hands h(2.2);
    h.plug(true);
    h.wait(0.1);
    h.button("dpdown");  // from the middle down: the income card
    h.button("a");       // bought
    h.button("dpup");    // the gear
    h.button("a", 0.3);  // the settings
    h.button("dpdown");
    h.button("dpdown");
    h.button("a");  // vibration off
    h.button("b");  // the way back: Close
    h.dump();
    h.dump("world");
    h.stick("lefty", -1);  // starts the match and walks up the screen
    h.wait(1.0);
    h.plug(false);  // pulled out with the stick held: the player stops
    h.wait(0.2);
    h.dump("world");
    h.wait(0.3);
    h.dump("world");
    h.plug(true);
    h.stick("leftx", 1);
    h.wait(0.8);
    h.stick("leftx", 0);
    h.wait(0.2);
    h.dump("world");
    h.button("start", 0.3);  // pause
    h.button("dpdown");
    h.button("a", 0.3);  // the pause panel's settings
    h.button("b", 0.3);  // back to the pause panel
    h.button("b", 0.3);  // and back to the match
    h.at(66);
    h.button("a");  // Claim
    h.wait(3.5);
    h.button("a");  // Continue
    h.at(74);
    h.button("a");  // the next match
    Played p = play("--level " + std::to_string(kShortLevel) + " --seed 2 --seconds 75", h.text());

    expectWholeRound(p, "");  // B went back to the match without pressing Resume
    auto uis = events(p, "ui");
    ASSERT_FALSE(uis.empty());
    EXPECT_EQ(labelText(uis[0], "Canvas/Tutorial/Hint"), "PUSH THE STICK TO MOVE");
    auto at = playerPositions(p);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_GT(distanceOf(at[0], at[1]), 3.0) << "the stick walked the player";
    EXPECT_LT(distanceOf(at[1], at[2]), 0.05) << "a pad pulled out lets go of its stick";
    EXPECT_GT(distanceOf(at[2], at[3]), 2.0) << "the pad plugged in again steers";
}

TEST(KeysAndPads, TheBotWinsLeavesTheWinPanelAndClosesTheAdWithoutAPointer) {
    for (const char* device : {"keys", "pad"}) {
        SCOPED_TRACE(device);
        Played p =
            play(std::string("--autoplay --device ") + device + " --level 0 --seed 7 --matches 2");
        int won = 0;
        for (const json& e : events(p, "match"))
            won += e["state"] == "ended" && e["result"] == "win";
        EXPECT_EQ(won, 2);
        // Enter or A on the panel's Next, then Escape or B on the interstitial's Close.
        EXPECT_TRUE(inOrder(
            p.clicks, {"Canvas/WinPanel/Next", "AdOverlay/Panel/Close", "Canvas/WinPanel/Next"}))
            << json(p.clicks).dump();
    }
}

}  // namespace
