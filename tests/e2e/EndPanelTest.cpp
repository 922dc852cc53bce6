// The lose panel on the shipped game, played headless through an input file: the player taps to
// start, stands still and loses; the panel's reward label shows what the claim then pays, coin
// by coin, with the income upgrade level the store holds.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/content/Prefs.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

using hewn::test::isEvent;
using nlohmann::json;

constexpr const char* kLabel = "Canvas/LosePanel/Reward/Amount";
constexpr const char* kClaim = "Canvas/LosePanel/Claim";
constexpr int kLevel = 11;  // the 60 s level
constexpr int kBalance = 100;

// The last text a UI dump at or after `from` shows for `path`; empty when none.
std::string labelAt(const std::vector<json>& trace, double from, const std::string& path) {
    for (const json& e : trace) {
        if (!isEvent(e, "ui") || e["t"].get<double>() + 1e-6 < from) continue;
        for (const json& label : e["labels"])
            if (label["path"] == path) return label["text"];
        return "";
    }
    return "";
}

TEST(EndPanel, TheLosePanelShowsTheRewardItPays) {
    struct Case {
        int incomeLevel;
        uint64_t seed;
        std::set<std::string> labels;  // what the reward may be: income level + 3 or 4 coins
    };
    const Case cases[] = {
        {2, 1, {"+50", "+60"}},
        {2, 4, {"+50", "+60"}},
        {5, 2, {"+80", "+90"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("income level " + std::to_string(c.incomeLevel) + ", seed " +
                     std::to_string(c.seed));
        hewn::test::TempDir dir;
        {
            hewn::Prefs store(dir.path / "prefs.json");
            store.setInt("price", kBalance);
            store.setInt("pricelevel", c.incomeLevel);
            store.flush();
        }
        // The match is over by 63 s at the latest (60 s from the tap, then the panel's wait).
        const double shown = 64, claim = 64.5, landed = 67.5;
        auto at = [](double t, json line) {
            line["t"] = t;
            return line.dump() + "\n";
        };
        dir.write("input.jsonl", at(2.5, {{"do", "press"}, {"x", 540}, {"y", 700}}) +
                                     at(2.6, {{"do", "release"}, {"x", 540}, {"y", 700}}) +
                                     at(shown, {{"do", "dump"}}) +
                                     at(claim, {{"do", "click"}, {"path", kClaim}}) +
                                     at(landed, {{"do", "dump"}}));
        auto run = hewn::test::runHewn("--headless --level " + std::to_string(kLevel) + " --seed " +
                                       std::to_string(c.seed) + " --seconds 68 --prefs " +
                                       (dir.path / "prefs.json").string() + " --trace " +
                                       (dir.path / "trace.jsonl").string() + " --input " +
                                       (dir.path / "input.jsonl").string());
        ASSERT_EQ(run.status, 0) << run.out;
        auto trace = hewn::test::readTrace(dir.path / "trace.jsonl");

        bool lost = false;
        for (const json& e : trace)
            if (isEvent(e, "match") && e.value("state", "") == "ended") {
                lost = e["result"] == "lose";
                EXPECT_LT(e["t"].get<double>(), shown - 0.5);
            }
        ASSERT_TRUE(lost) << "standing still did not lose";

        const std::string label = labelAt(trace, shown, kLabel);
        EXPECT_TRUE(c.labels.count(label)) << "the panel shows '" << label << "'";
        EXPECT_EQ(labelAt(trace, landed, kLabel), label);

        // Every landing coin adds 10; nothing else moves the balance.
        int balance = kBalance, coins = 0;
        for (const json& e : trace)
            if (isEvent(e, "pref") && e["key"] == "price") {
                EXPECT_GE(e["t"].get<double>(), claim);
                EXPECT_EQ(e["value"].get<int>(), balance + 10);
                balance = e["value"];
                ++coins;
            }
        EXPECT_EQ("+" + std::to_string(balance - kBalance), label)
            << coins << " coins landed for the label '" << label << "'";
    }
}

}  // namespace
