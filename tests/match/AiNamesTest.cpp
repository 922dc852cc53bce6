// The rival-name source: draws, distinct draws, the shortage error and bad name files.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "match/AiNames.h"
#include "platform/core/Engine.h"
#include "support/GameOnAssets.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::AINamesGenerator::AiNames;

namespace {

// AiNames keeps its list in a static cache that outlives the engine, so it is emptied on both
// sides of each test; otherwise a list from an earlier test would answer instead of the fixture's
// three names.
class AiNamesTest : public ::testing::Test {
  protected:
    void SetUp() override { AiNames::unload(); }
    void TearDown() override { AiNames::unload(); }
    std::unique_ptr<Engine> engine = test::makeEngine(nullptr, test::fixtures() / "match");
    Resources& res() { return engine->resources(); }
    Random& rnd() { return engine->random(); }
};

TEST_F(AiNamesTest, EveryEntryCanComeBackWhateverMaxLen) {
    std::set<std::string> seen;
    // Two of the three names are longer than the 5 passed, yet they must come back.
    for (int i = 0; i < 200; ++i) seen.insert(AiNames::GetRandomName(5, res(), rnd()));
    EXPECT_EQ(seen, (std::set<std::string>{"Mary Ann", "Bob", "Kim Lee Park"}));
}

TEST_F(AiNamesTest, AllNamesComeBackOnceInRandomOrder) {
    auto names = AiNames::GetRandomNames(3, res(), rnd());
    // Sorting removes the random order, so the comparison shows that each name came exactly once.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Bob", "Kim Lee Park", "Mary Ann"}));
}

TEST_F(AiNamesTest, OneMoreThanTheListFailsAndLeavesTheListAlone) {
    try {
        AiNames::GetRandomNames(4, res(), rnd());
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Asking for more random names than there actually are!");
    }
    // All three names can still be drawn, so the failed request took nothing out of the cached
    // list.
    EXPECT_EQ(AiNames::GetRandomNames(3, res(), rnd()).size(), 3u);
}

TEST_F(AiNamesTest, TheListIsLoadedOnceAndKept) {
    test::TempDir dir;
    dir.write("Texts/NamesList.json", R"({"names": ["Only"]})");
    auto other = test::makeEngine(nullptr, dir.path);
    // SetUp left the cache empty, so this request is the one that fills it, through the other
    // engine's resources.
    EXPECT_EQ(AiNames::GetRandomName(5, other->resources(), other->random()), "Only");
    // A later request, even through another resource root, gets the cached list.
    EXPECT_EQ(AiNames::GetRandomName(5, res(), rnd()), "Only");
}

std::string firstWord(const std::string& s) {
    // Without a space find() gives npos and substr() returns the whole name: Bob stays Bob, while
    // Kim Lee Park becomes Kim.
    return s.substr(0, s.find(' '));
}

TEST_F(AiNamesTest, ADrawSkipsShownNamesUntilNoneIsLeft) {
    struct Case {
        // Names already shown, in the shortened form firstWord gives. You matches no entry and so
        // excludes nothing.
        std::vector<std::string> taken;
        std::set<std::string> possible;
    };
    const Case cases[] = {
        {{}, {"Mary Ann", "Bob", "Kim Lee Park"}},
        {{"Mary", "Bob"}, {"Kim Lee Park"}},
        {{"Kim", "You"}, {"Mary Ann", "Bob"}},
        {{"Mary", "Bob", "Kim"}, {"Mary Ann", "Bob", "Kim Lee Park"}},  // all shown: any
    };
    for (const Case& c : cases) {
        std::set<std::string> seen;
        for (int i = 0; i < 100; ++i)
            seen.insert(AiNames::GetRandomNameExcept(c.taken, &firstWord, res(), rnd()));
        // Equality works both ways: no taken name may turn up while a free one is left, and each
        // possible one must appear within the 100 draws.
        EXPECT_EQ(seen, c.possible) << c.taken.size() << " taken";
    }
}

// The shipped list has far more names than rivals: the board never shows one twice.
TEST(RivalNames, NoTwoRowsOfTheShippedBoardShareAName) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        AiNames::unload();
        test::GameSetup setup;
        setup.level = 8;  // five rivals
        setup.seed = seed;
        test::GameOnAssets game(setup);
        // A set drops repeats, so it ends up smaller than the list of rows if two of them share a
        // name.
        std::set<std::string> shown;
        for (const auto& [row, name] : game.manager().rowNames()) shown.insert(name);
        EXPECT_EQ(shown.size(), game.manager().rowNames().size()) << "seed " << seed;
        EXPECT_EQ(game.manager().rowNames().size(), 6u);
    }
    // No fixture cleans up here, so the cache is emptied by hand for the tests that follow.
    AiNames::unload();
}

struct BadNames {
    const char* text;  // nullptr: no file at all
    const char* mentions;
};

TEST_F(AiNamesTest, BadNameFilesFailNamingTheFile) {
    const BadNames cases[] = {
        {nullptr, "no such resource"},
        {R"({"names": []})", "'names' holds no names"},
        {R"({"names": "Bob"})", "names"},
        {R"([1, 2])", "Texts/NamesList"},
        {R"({"names": ["A",)", "Texts/NamesList"},
    };
    for (const auto& c : cases) {
        // SetUp runs once per test, not per case, so each case empties the cache itself to force a
        // fresh load.
        AiNames::unload();
        test::TempDir dir;
        if (c.text) dir.write("Texts/NamesList.json", c.text);
        auto e = test::makeEngine(nullptr, dir.path);
        try {
            AiNames::GetRandomName(5, e->resources(), e->random());
            // ADD_FAILURE does not return, unlike FAIL, so the remaining files are still tried.
            ADD_FAILURE() << "no error for " << (c.text ? c.text : "(missing)");
        } catch (const std::runtime_error& err) {
            const std::string msg = err.what();
            EXPECT_NE(msg.find("Texts/NamesList"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.mentions), std::string::npos) << msg;
        }
    }
}

}  // namespace
