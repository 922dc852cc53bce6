// The player's language on the shipped game: the choice (flag, stored setting, locale), the
// tables as `hewn validate` sees them, and every label inside its box and clear of the other
// controls in every language, on each panel and through a short match.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "match/Gamemanager.h"
#include "platform/core/EngineHost.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Strings.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSetup.h"
#include "presentation/Setting.h"
#include "support/EditedAssets.h"
#include "support/GameOnAssets.h"
#include "support/HewnRun.h"
#include "support/LabelFit.h"
#include "support/UiDump.h"

using namespace hewn;
using test::Box;
using test::GameOnAssets;
using test::misfits;
using test::UiDump;

namespace {

// The two per-language tests loop over this hand-written list, so a language that is not in it is
// not measured. The codes are in the form Strings::choose() takes.
const char* const kCodes[] = {"en", "fr", "de", "es", "pt-BR", "it", "ru", "ja", "zh-Hans", "ko"};

// The shipped game in a language, on the reference phone.
struct GameIn {
    // The language and the screen are both set before the step, so the frame it runs already has
    // them. A refused code is a non-fatal failure: the test goes on in whatever language was
    // current.
    explicit GameIn(const std::string& code, test::GameSetup setup = {}) : g(setup) {
        Strings& s = addStrings(*g);
        EXPECT_TRUE(s.choose(code)) << code;
        EngineHost(*g).setScreen(1080, 1920, 401);
        g.step();
    }
    GameOnAssets g;
};

// Throws on an unknown path instead of handing back null, so a renamed object ends the test with
// its path in the message rather than in a null dereference.
GameObject& object(GameOnAssets& g, const std::string& path) {
    GameObject* o = g->scene().find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

void expectLabelsFit(const UiDump& d, const std::string& where) {
    SCOPED_TRACE(where);
    // Counts the texts that are really drawn. Without this a screen with no text at all would have
    // no misfit and would pass.
    const auto labels = std::count_if(
        d.json["graphics"].begin(), d.json["graphics"].end(),
        [](const nlohmann::json& g) { return g["kind"] == "text" && g["drawn"].get<bool>(); });
    EXPECT_GT(labels, 0) << "no label drawn";
    for (const std::string& m : misfits(d)) ADD_FAILURE() << m;
}

TEST(Language, EveryLabelFitsItsBoxOnEveryPanelInEveryLanguage) {
    // One panel at a time, as the player meets them: before the start tap, then in the match
    // (the cards gone, the HUD in).
    const std::vector<std::vector<std::string>> before = {
        {"Canvas/Tutorial"},
        {"Canvas/SettingsDim", "Canvas/SettingsPanel", "Canvas/SettingsPanel/Developer"},
    };
    const std::vector<std::vector<std::string>> during = {
        {"Canvas/PausePanel"},
        {"Canvas/SettingsDim", "Canvas/SettingsPanel"},
        {"Canvas/WinPanel"},
        {"Canvas/LosePanel", "Canvas/LosePanel/Continue"},
    };
    for (const char* code : kCodes) {
        SCOPED_TRACE(code);
        GameIn game(code);
        GameOnAssets& g = game.g;
        g.untilTapsTaken();
        expectLabelsFit(UiDump(*g), std::string(code) + " start screen");
        // Opens the objects of one group together, runs a frame, measures, and closes them again,
        // so no group is measured with another still open. The last path of a group names it in
        // the messages.
        auto each = [&](const std::vector<std::vector<std::string>>& panels) {
            for (const auto& panel : panels) {
                for (const std::string& p : panel) object(g, p).setActive(true);
                g.step();
                expectLabelsFit(UiDump(*g), std::string(code) + " " + panel.back());
                // Closing covers the listed children too: Developer is switched off after the
                // first round, and the settings group of the second round leaves it out.
                for (const std::string& p : panel) object(g, p).setActive(false);
            }
        };
        each(before);
        g.startMatch();
        g.seconds(1);
        // The second round is meant for a screen without the cards. ASSERT leaves the whole test,
        // so the languages after this one are not measured either.
        ASSERT_FALSE(object(g, "Canvas/Cards").activeSelf()) << "the cards stayed";
        each(during);
        // The content-fault panel over everything, with a fault as long as they come.
        Gamemanager::showFaultPanel(
            g->scene(),
            "levels/Level03.json: object 'Trees': component Treemanager: field "
            "'treepos[4]': no object with id 'spot4'");
        g.step();
        expectLabelsFit(UiDump(*g), std::string(code) + " content fault");
    }
}

TEST(Language, AShortMatchInEachLanguageShowsNoOverflow) {
    for (const char* code : kCodes) {
        SCOPED_TRACE(code);
        GameIn game(code);
        GameOnAssets& g = game.g;
        g.manager().setRemainingTime(6);
        g.startMatch();
        // Walk the player about while the clock runs out: rows, signs and the HOME pin show.
        const Vec2 from{300, 1300};
        g.press(from);
        // Stops once either end panel is active. The cap of 540 frames keeps a match that never
        // ends from looping for good; the checks after the loop then report it.
        for (int f = 0; f < 60 * 9 && !g->scene().find("Canvas/WinPanel")->activeSelf() &&
                        !g->scene().find("Canvas/LosePanel")->activeSelf();
             ++f) {
            // The pointer stays within x 150 to 450 and y 1180 to 1420. At f = 0 it jumps from the
            // press at (300, 1300) to (300, 1180), which gives a drag from the first frame.
            g.move({from.x + 150 * std::sin(f * 0.03f), from.y - 120 * std::cos(f * 0.02f)});
            g.step();
            // Samples frames 45, 135, 225 and so on, at most six in 540 frames.
            if (f % 90 == 45) expectLabelsFit(UiDump(*g), std::string(code) + " in the match");
        }
        g.release(from);
        g.seconds(2);
        const UiDump end(*g);
        EXPECT_TRUE(end.drawn("Canvas/WinPanel") || end.drawn("Canvas/LosePanel"))
            << "no end panel";
        expectLabelsFit(end, std::string(code) + " end panel");
        EXPECT_TRUE(g.manager().stopped()) << "the match did not end";
    }
}

// The check itself, on the shipped screens: a label moved onto the next card or onto a switch
// of its own panel is caught; the open settings over the dimmed cards are not.
TEST(Language, TheFitCheckCatchesALabelOverAControlBesideIt) {
    GameIn game("en");
    GameOnAssets& g = game.g;
    g.untilTapsTaken();
    ASSERT_TRUE(misfits(UiDump(*g)).empty());
    // Moves by an offset rather than to a position, so the opposite offset puts a label back. The
    // step lets the move reach the next dump.
    auto shift = [&](const char* path, Vec2 by) {
        auto* rt = object(g, path).getComponent<RectTransform>();
        rt->setAnchoredPosition(rt->anchoredPosition() + by);
        g.step();
    };
    shift("Canvas/Cards/Cutting/Title", {-420, 0});
    auto found = misfits(UiDump(*g));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("Canvas/Cards/Cutting/Title"), std::string::npos) << found[0];
    // The space after the path makes it a whole name: a hit on a child such as
    // Canvas/Cards/Income/Price would have a slash there and not match.
    EXPECT_NE(found[0].find("runs over Canvas/Cards/Income "), std::string::npos) << found[0];
    shift("Canvas/Cards/Cutting/Title", {420, 0});

    object(g, "Manager").getComponent<Setting>()->Showpanel();
    g.step();
    ASSERT_TRUE(misfits(UiDump(*g)).empty()) << misfits(UiDump(*g)).front();
    shift("Canvas/SettingsPanel/Close/Label", {0, 150});
    found = misfits(UiDump(*g));
    ASSERT_FALSE(found.empty());
    // The moved label may hit more than one control, so the number is left open, but each report
    // has to begin with its path: rfind(..., 0) == 0 is a starts-with test.
    for (const std::string& f : found) {
        SCOPED_TRACE(f);
        EXPECT_EQ(f.rfind("Canvas/SettingsPanel/Close/Label ", 0), 0u);
    }
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const std::string& f) {
        return f.find("runs over Canvas/SettingsPanel/Language ") != std::string::npos;
    })) << found.front();
}

TEST(Language, TheLabelsSpeakTheChosenLanguageAndSwitchAtOnce) {
    GameIn game("ja");
    GameOnAssets& g = game.g;
    g.untilTapsTaken();
    auto label = [&](const char* path) { return object(g, path).getComponent<Text>()->text; };
    EXPECT_EQ(label("Canvas/Gameplay/LevelCaption"), "レベル 1");
    EXPECT_EQ(label("Canvas/Cards/Income/Level"), "Lv.1");
    EXPECT_EQ(label("Canvas/Cards/Income/Price"), "$100");
    EXPECT_EQ(label("Canvas/PausePanel/Resume/Label"), "再開");
    // The switch in the settings moves on to the next language, relabels and stores it.
    auto& strings = *g->system<Strings>();
    // Copied before the switch, since next() depends on the current language and would name a
    // later one afterwards.
    const Language next = strings.next();
    object(g, "Manager").getComponent<Setting>()->Nextlanguage();
    EXPECT_EQ(strings.current().code, next.code);
    EXPECT_EQ(g->prefs().getInt(Strings::kPrefKey), next.number);
    // No step lies between the switch and these reads, so the labels must be rewritten within the
    // call itself.
    EXPECT_EQ(label("Canvas/Gameplay/LevelCaption"), "第 1 关");
    EXPECT_EQ(label("Canvas/SettingsPanel/Language/Choice/Label"), "简体中文");
    // English is what the game always wrote.
    strings.choose("en");
    EXPECT_EQ(label("Canvas/Gameplay/LevelCaption"), "LEVEL 1");
    EXPECT_EQ(label("Canvas/Cards/Cutting/Level"), "LVL 1");
    EXPECT_EQ(label("Canvas/LosePanel/Headline"), "SO CLOSE!");
}

TEST(Language, TheFlagThenTheStoredChoiceThenTheLocaleChoose) {
    // The game only supplies the shipped list of languages. pick() gets the flag, the stored
    // number and the locale values as arguments, so no case has to change the process environment.
    GameIn game("en");
    const auto& langs = game.g->system<Strings>()->languages();
    // An empty flag, a stored 0 and a null or empty variable count as not set, and the first
    // source that is set decides: stored 3 with LANG ja_JP gives de, and LC_ALL POSIX gives en
    // although LANG says de_DE. An unknown flag does not fall through: xx with stored 3 gives en
    // and a warning. An unknown stored number, 99, is passed over without one, so LANG es_ES gives
    // es.
    struct Case {
        const char* what;
        const char* flag;
        int stored;
        const char *lcAll, *lcMessages, *lang;
        const char* want;
        bool warns;
    } cases[] = {
        {"nothing set", "", 0, nullptr, nullptr, nullptr, "en", false},
        {"C is English", "", 0, nullptr, nullptr, "C", "en", false},
        {"POSIX is English", "", 0, "POSIX", nullptr, "de_DE.UTF-8", "en", false},
        {"LANG", "", 0, nullptr, nullptr, "ru_RU.UTF-8", "ru", false},
        {"LC_MESSAGES over LANG", "", 0, "", "ja_JP.UTF-8", "fr_FR", "ja", false},
        {"LC_ALL over both", "", 0, "ko_KR.UTF-8", "ja_JP", "fr_FR", "ko", false},
        {"a region of a table", "", 0, nullptr, nullptr, "de_AT@euro", "de", false},
        {"Brazil", "", 0, nullptr, nullptr, "pt_BR.UTF-8", "pt-BR", false},
        {"Portugal reads Brazil's", "", 0, nullptr, nullptr, "pt_PT", "pt-BR", false},
        {"mainland Chinese", "", 0, nullptr, nullptr, "zh_CN.UTF-8", "zh-Hans", false},
        {"Traditional has no table", "", 0, nullptr, nullptr, "zh_TW.UTF-8", "en", true},
        {"unknown locale", "", 0, nullptr, nullptr, "sv_SE.UTF-8", "en", true},
        {"stored over the locale", "", 3, nullptr, nullptr, "ja_JP", "de", false},
        {"the flag over everything", "it", 3, "ja_JP", nullptr, nullptr, "it", false},
        {"a flag's case and form", "PT_br", 0, nullptr, nullptr, nullptr, "pt-BR", false},
        {"unknown flag", "xx", 3, nullptr, nullptr, "ja_JP", "en", true},
        {"a stored number no table has", "", 99, nullptr, nullptr, "es_ES", "es", false},
        // In a browser LANG is the first of navigator.languages, its first '-' made '_'.
        {"a browser's Simplified Chinese", "", 0, nullptr, nullptr, "zh_Hans-CN.UTF-8", "zh-Hans",
         false},
        {"a browser's Traditional Chinese", "", 0, nullptr, nullptr, "zh_Hant-TW.UTF-8", "en",
         true},
        {"a browser's Brazilian", "", 0, nullptr, nullptr, "pt_BR.UTF-8", "pt-BR", false},
        {"a page without a browser", "", 0, nullptr, nullptr, "C.UTF-8", "en", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string warning;
        EXPECT_EQ(Strings::pick(langs, c.flag, c.stored, c.lcAll, c.lcMessages, c.lang, warning),
                  c.want);
        // Only the presence of a warning is pinned, not its words. Falling back to English from
        // zh_TW warns, while English for C or POSIX is a proper answer and does not.
        EXPECT_EQ(!warning.empty(), c.warns) << warning;
    }
}

TEST(Language, AnUnknownLanguageWarnsOnceAndPlaysInEnglish) {
    test::HewnRun r = test::runHewn("--headless --seconds 1 --lang xx");
    EXPECT_EQ(r.status, 0) << r.out;
    size_t n = 0;
    for (size_t at = r.out.find("no language 'xx'"); at != std::string::npos;
         at = r.out.find("no language 'xx'", at + 1))
        ++n;
    EXPECT_EQ(n, 1u) << r.out;
}

TEST(Language, ValidateReportsAMissingAnExtraAnEmptyKeyAndAnUndrawableText) {
    struct Case {
        const char* what;
        const char* file;
        // Changes the parsed table named by file. Each case makes just one fault, so the expected
        // line can be traced to it.
        std::function<void(nlohmann::json&)> edit;
        const char* says;
    } cases[] = {
        {"missing", "lang/de.json", [](nlohmann::json& t) { t.erase("end.win"); },
         "lang/de.json: missing key 'end.win'"},
        {"extra", "lang/fr.json", [](nlohmann::json& t) { t["end.draw"] = "NUL"; },
         "lang/fr.json: field 'end.draw': no such key in English"},
        {"empty", "lang/ru.json", [](nlohmann::json& t) { t["pause.title"] = ""; },
         "lang/ru.json: field 'pause.title': empty"},
        // Korean has no face for kana, and the game face none for Hangul.
        {"undrawable", "lang/ko.json", [](nlohmann::json& t) { t["end.next"] = "つぎ"; },
         "lang/ko.json: field 'end.next': no shipped face of the language has a glyph for "
         "\"つぎ\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::HewnRun r = test::validateEdited(c.file, c.edit);
        // The fault has to show in the exit status as well as in the output, which may hold other
        // lines around the expected one.
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

}  // namespace
