// The scoreboard: rows and names at set-up, scoring, the ranking passes and the score trace.
#include <gtest/gtest.h>

#include "MatchWorld.h"
#include "match/Gamemanager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/HouseSigns.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::test::MatchOptions;
using hewn::test::MatchWorld;

namespace {

TEST(Scoreboard, SetUpNamesTheRowsAndTintsThem) {
    MatchWorld w(MatchOptions{.names = R"({"names": ["Kim Lee Park"]})"});
    w.start();
    w.step();
    EXPECT_EQ(w.text("label0"), "You");
    // A name of several words shows its first word; rivals may share a name.
    EXPECT_EQ(w.text("label1"), "Kim");
    EXPECT_EQ(w.text("label2"), "Kim");
    for (const char* row : {"row0", "row1", "row2"}) EXPECT_TRUE(w.active(row));
    EXPECT_FALSE(w.active("row3"));  // a row beyond the competitors is left alone
    // Each plate in its competitor's colour, darkened as far as its label needs to read on it.
    EXPECT_EQ(w.object("row0").getComponent<Image>()->color, plateLook(Color{0, 0, 1, 1}).plate);
    EXPECT_EQ(w.object("row2").getComponent<Image>()->color, plateLook(Color{1, 0, 0, 1}).plate);
    for (const char* row : {"0", "1", "2"})
        EXPECT_GE(contrastRatio(w.object(std::string("row") + row).getComponent<Image>()->color,
                                w.object(std::string("label") + row).getComponent<Text>()->color),
                  4.5f);
    EXPECT_EQ(w.gm().scoreBoard, (std::map<int32_t, int32_t>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(w.gm()._rankpos.size(), 3u);
}

TEST(Scoreboard, RanksWithTiesInRowOrderAndSlidesTheRows) {
    MatchWorld w(MatchOptions{.names = R"({"names": ["Mary Ann"]})"});
    w.start();
    w.step();
    const Vec3 slot0 = w.object("row0").transform().position();
    const Vec3 slot1 = w.object("row1").transform().position();
    w.score("Player", 3);
    w.score("Rival1", 5);
    w.score("Rival2", 3);
    w.run(1.0);
    EXPECT_EQ(w.text("label1"), "1. Mary - 5 pts");
    EXPECT_EQ(w.text("label0"), "2. You - 3 pts");
    EXPECT_EQ(w.text("label2"), "3. Mary - 3 pts");
    EXPECT_TRUE(approx(w.object("row1").transform().position(), slot0, 0.5f));
    EXPECT_TRUE(approx(w.object("row0").transform().position(), slot1, 0.5f));
}

TEST(Scoreboard, FirstPassComesAfterTheHousesAreCounted) {
    MatchWorld w;
    w.start();
    w.step();
    w.run(0.15);
    EXPECT_EQ(w.text("label0"), "You");  // bare names until the first pass
    w.run(0.1);
    EXPECT_EQ(w.text("label0"), "1. You - 0 pts");
}

TEST(Scoreboard, AChangedOwnerMovesOnePointAndCanGoNegative) {
    MatchWorld w;
    w.start();
    w.step();
    w.score("Rival1", 1);
    w.gm().Calculateprogress(w.object("Player"), &w.object("Rival1"));
    w.gm().Calculateprogress(w.object("Player"), &w.object("Rival2"));
    EXPECT_EQ(w.gm().scoreBoard, (std::map<int32_t, int32_t>{{0, 2}, {1, 0}, {2, -1}}));
    EXPECT_EQ(w.gm()._allcharcter[2].count, -1);
    std::vector<std::pair<int, int>> changes;
    for (auto& j : w.trace("score")) changes.emplace_back(j["row"], j["points"]);
    const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {2, 0}, {1, 1},
                                                    {0, 1}, {1, 0}, {0, 2}, {2, -1}};
    EXPECT_EQ(changes, expected);
}

TEST(Scoreboard, UnregisteredBuilderIsReportedAndCreditsNobody) {
    MatchWorld w;
    w.start();
    w.step();
    w.gm().Calculateprogress(w.object("Camera"), &w.object("Rival1"));
    EXPECT_TRUE(w.engine->log().contains("'Camera' is not a registered competitor"));
    EXPECT_EQ(w.gm().scoreBoard, (std::map<int32_t, int32_t>{{0, 0}, {1, 0}, {2, 0}}));
}

TEST(Scoreboard, RowsKeepTheFinalBoardAfterTheEnd) {
    MatchWorld w;
    w.start();
    w.step();
    w.score("Rival2", 2);
    w.gm().Gamestop();
    w.run(0.5);
    EXPECT_EQ(w.text("label2").substr(0, 3), "1. ");
    // A log still flying lands after the end: it no longer reorders the board that decided it.
    w.score("Player", 3);
    w.run(0.1);
    EXPECT_EQ(w.text("label0"), "2. You - 0 pts");
    EXPECT_EQ(w.gm().scoreBoard.at(0), 0);
}

TEST(Scoreboard, NamesErrorStopsTheSetUpAtTheFirstRival) {
    MatchWorld w(MatchOptions{.names = R"({"names": []})"});
    w.start();
    w.run(3.0);
    EXPECT_TRUE(w.engine->log().contains("Texts/NamesList: field 'names' holds no names"));
    EXPECT_EQ(w.text("label0"), "You");
    EXPECT_EQ(w.gm().scoreBoard.size(), 1u);
    // The rest of the scene start did not run: no start-up, no taps.
    EXPECT_FALSE(w.gm().acceptsStartTap());
}

TEST(Scoreboard, TooFewRowsIsAContentError) {
    MatchWorld w(MatchOptions{.rows = 2});
    w.start();
    w.step();
    EXPECT_TRUE(w.engine->log().contains("'namespos' needs one entry per competitor (3)"));
}

}  // namespace
