// hewn validate on the game's content rules: each broken fixture (a small valid game with one
// fault laid over it) gives exactly its one line; the shipped assets pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>  // patching the shipped files
#include <string>

#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

using Result = hewn::test::HewnRun;

// Gives the exit status and the printed text together: the tests below check both, since a warning
// is printed while the status stays 0.
Result validate(const fs::path& assets) {
    return hewn::test::runHewn("validate --assets " + assets.string());
}

// Path of one fixture folder; "base" is the whole small game, the others hold only what differs
// from it.
fs::path fixture(const std::string& name) {
    return hewn::test::fixtures() / "validate" / name;
}

// The base fixture with the shipped fonts, models, materials and configuration (files it uses
// as they stand), and one fixture over it.
void placeFixture(const fs::path& dir, const std::string& name) {
    // The order of the copies matters: base first, the shared folders next, the fault last. The
    // first two copies do not overwrite, so fs::copy throws if base ever holds a file that the
    // shared folders hold too.
    fs::copy(fixture("base"), dir, fs::copy_options::recursive);
    for (const char* shared : {"fonts", "models", "materials", "config"})
        fs::copy(hewn::test::sourceAssets() / shared, dir / shared, fs::copy_options::recursive);
    // Files of the fixture replace those of the same path whole; nothing is merged inside a JSON
    // file. A fixture can therefore change or add files but never take one away; the test that
    // edits single files removes build.json itself.
    if (name != "base")
        fs::copy(fixture(name), dir,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

TEST(Validate, ShippedAssetsPass) {
    Result r = validate(hewn::test::sourceAssets());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("assets OK"), std::string::npos) << r.out;
}

// The ground for the tests below: as base alone passes, a line printed for a fixture comes from
// the fault laid over it.
TEST(Validate, TheBaseFixturePasses) {
    hewn::test::TempDir dir;
    placeFixture(dir.path, "base");
    Result r = validate(dir.path);
    EXPECT_EQ(r.status, 0) << r.out;
}

// Lays each fixture over a new copy of base and compares the whole output, so a fault that sets
// off a second message fails as surely as one that sets off none.
TEST(Validate, EachBrokenFixtureGivesItsOneLine) {
    struct Case {
        const char* fixture;
        const char* line;
    };
    // Each line goes from the outside in: file, object path, component, field, then what is wrong.
    // The counts in the messages follow from base and the fixture together: L1 has the player and
    // two rivals, so 3 competitors, and rows_short offers 2 rows for them. A change to base can
    // thus change lines expected here.
    const Case cases[] = {
        // Per-level lists and level templates.
        {"no_levels",
         "scenes/Game.json: object 'Manager': component Gamemanager: field '_Levelname': lists no "
         "level"},
        {"leveltime_short",
         "scenes/Game.json: object 'Manager': component Gamemanager: field 'leveltime': 0 entries, "
         "but '_Levelname' has 1"},
        {"ground_long",
         "scenes/Game.json: object 'Manager': component Gamemanager: field 'ground': 2 entries, "
         "but '_Levelname' has 1"},
        {"leveltime_zero",
         "scenes/Game.json: object 'Manager': component Gamemanager: field 'leveltime[0]': 0 s: a "
         "match needs a time above 0"},
        {"level_missing",
         "scenes/Game.json: object 'Manager': component Gamemanager: field '_Levelname[0]': no "
         "level template 'levels/L9'"},
        {"level_is_scene",
         "scenes/Game.json: object 'Manager': component Gamemanager: field '_Levelname[0]': "
         "'scenes/Game' is not an object template"},
        // Trees.
        {"no_treemanager", "levels/L1.json: no Treemanager, so no tree grows"},
        {"no_tree_template",
         "levels/L1.json: object 'L1/Trees': component Treemanager: _alltree has no tree template, "
         "so no tree can be planted"},
        {"positions_used_up",
         "levels/L1.json: object 'L1/Trees': component Treemanager: treepos gives 1 planting "
         "positions, each used up by one tree; the 8 opening trees need that many, or one position "
         "without children"},
        // Characters and their houses.
        {"player_first_missing",
         "scenes/Game.json: object 'Manager': component Gamemanager: field '_allcharcter': lists "
         "no player; row 0 of the scoreboard is the player's"},
        {"player_without_house",
         "scenes/Game.json: object 'Player': component PlayerMovement: field '_newhouse': names no "
         "house to build"},
        {"player_house_no_tiles",
         "scenes/Game.json: object 'PlayerHouse': component Newhouse: field 'floor': holds no "
         "tiles, so deliveries score nothing"},
        {"rival_without_house",
         "levels/L1.json: object 'L1/Rival2': component AiPlayer: field '_newhouse': names no "
         "house to build"},
        {"rivals_share_house",
         "levels/L1.json: object 'L1/Rival2': component AiPlayer: field '_newhouse': the house of "
         "'Rival1' too; each character builds its own"},
        {"rival_house_no_aipos",
         "levels/L1.json: object 'L1/House2': component Newhouse: field 'Aipos': names no delivery "
         "point; rivals walk there to deliver"},
        {"player_without_relay",
         "scenes/Game.json: object 'Player': nothing takes the strike event 'hitno' (a "
         "Checknoofhit), so the character never cuts"},
        {"player_relay_unwired",
         "scenes/Game.json: object 'Player': component Checknoofhit: field '_player': names no "
         "character, so strikes are lost"},
        // Scoreboard rows for the level with the most competitors (the player and two rivals).
        {"rows_short",
         "scenes/Game.json: object 'Manager': component Gamemanager: field '_allnames': 2 "
         "scoreboard rows, but 'levels/L1' has 3 competitors"},
        {"row_anchor_empty",
         "scenes/Game.json: object 'Manager': component Gamemanager: field 'namespos[1]': empty, "
         "but a competitor shows in that row"},
        // Rival names.
        {"names_empty", "Texts/NamesList.json: field 'names': holds no names"},
        {"names_not_object", "Texts/NamesList.json: expected a JSON object"},
        // Animation controllers.
        {"animator_bad_clip",
         "animators/Character.json: field 'states[1].clip': no clip named 'chp'"},
        {"animator_no_victory",
         "animators/Character.json: field 'parameters': no trigger parameter 'victory'; the "
         "characters set it"},
        {"animator_no_strike",
         "animators/Character.json: field 'clips': no clip event calls 'hitno', so cutting never "
         "strikes"},
        // Data files.
        {"ads_config_bad", "config/ads.json: field 'maxTimer': expected a number"},
        {"build_missing_scene", "build.json: field 'scenes[1]': no scene \"scenes/Menu\""},
    };
    for (const Case& c : cases) {
        // Names the fixture in a failure, as all cases share the same checks.
        SCOPED_TRACE(c.fixture);
        hewn::test::TempDir dir;
        placeFixture(dir.path, c.fixture);
        Result r = validate(dir.path);
        EXPECT_EQ(r.status, 1);
        // The table leaves out the line end, so it is added here; equality also rules out an
        // "assets OK" line or a warning beside the error.
        EXPECT_EQ(r.out, std::string(c.line) + "\n");
    }
}

// Warnings leave the exit status at 0 and come before the closing "assets OK" line, which counts
// them.
TEST(Validate, AShortNamesListIsAWarning) {
    // Rivals draw their names one by one, so two rivals may share the one name.
    hewn::test::TempDir dir;
    placeFixture(dir.path, "names_short");
    Result r = validate(dir.path);
    EXPECT_EQ(r.status, 0) << r.out;
    const auto lines = hewn::test::linesOf(r.out);
    // Must stop the test on any other count, since both lines are read by index below.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0],
              "warning: Texts/NamesList.json: field 'names': 1 name, but a level has 2 rivals; "
              "names repeat");
    // Only the start and end are compared, so the number of files may change without touching this
    // test.
    EXPECT_TRUE(lines[1].starts_with("assets OK: ") && lines[1].ends_with(" files, 1 warning"))
        << lines[1];
}

// The folder exists and is not empty, but holds no *.json at any depth. That must be an error:
// with nothing to check, no rule could fail and a mistyped path would look like a pass.
TEST(Validate, AFolderWithoutContentIsAnError) {
    hewn::test::TempDir dir;
    fs::create_directories(dir.path / "fonts");
    Result r = validate(dir.path);
    EXPECT_EQ(r.status, 1);
    // With no content file to name, the line starts with the folder as it was passed in.
    EXPECT_EQ(r.out,
              dir.path.string() + ": no content files (*.json); is this the assets folder?\n");
}

// The small game with one file changed: each change gives exactly its one line.
TEST(Validate, ContentWithOneFaultGivesItsLine) {
    using json = nlohmann::json;
    // One edit to one file of base. The edit gets the parsed document and changes it in place;
    // what only labels the case in a failure.
    struct Case {
        const char* what;
        const char* file;
        std::function<void(json&)> edit;  // null: the file is removed
        const char* line;
    };
    // Calls fn on every object in the tree whose "type" is the given one, at any depth, so a case
    // need not know where the component sits. If two components share the type, both are edited.
    // The walk calls itself through the std::function, which a plain lambda could not do by name.
    auto component = [](json& node, const char* type, const std::function<void(json&)>& fn) {
        std::function<void(json&)> walk = [&](json& n) {
            if (n.is_object() && n.value("type", "") == type) fn(n);
            // Arrays and objects are walked alike, by their values; strings, numbers and the like
            // end the walk. The is_object test above comes first because value() throws on
            // anything else.
            if (n.is_structured())
                for (auto& v : n) walk(v);
        };
        walk(node);
    };
    // The Text of a scoreboard row of the base scene.
    auto row = [](json& scene, int i) -> json& {
        // Found by position, not by name: the fifth object of the base scene holds the rows, so an
        // object put in before it breaks the cases that use this. The return type must be a
        // reference, or the edits would go to a copy.
        return scene["objects"][4]["children"][i]["components"][0];
    };
    // Each value lies well past its limit: 1e-6 s against 0.01 s for a clip, 1e6 against 100 for a
    // speed, 1e38 s against the clock's 99 * 60 + 59 = 5999 s. In the glyph cases the message
    // quotes only the characters the font lacks: "Taro" is left out of the name, and the star and
    // "WIN" are left out of the label. The lambdas that call component or row capture by
    // reference, so both must be declared before this table.
    const Case cases[] = {
        // What would hang a frame or overflow the clock.
        {"a clip too short", "animators/Character.json",
         [](json& d) { d["clips"][1]["length"] = 1e-6; },
         "animators/Character.json: field 'clips[1].length': too short: a clip lasts at least "
         "0.01 seconds"},
        {"a state too fast", "animators/Character.json",
         [](json& d) { d["states"][1]["speed"] = 1e6; },
         "animators/Character.json: field 'states[1].speed': must be at most 100"},
        {"an animator too fast", "scenes/Game.json",
         [&](json& d) { component(d, "Animator", [](json& a) { a["speed"] = 1e6; }); },
         "scenes/Game.json: object 'Player': component Animator: field 'speed': 1e+06 is out of "
         "range: from 0 to 100"},
        {"a level time the clock cannot show", "scenes/Game.json",
         [&](json& d) { component(d, "Gamemanager", [](json& m) { m["leveltime"][0] = 1e38; }); },
         "scenes/Game.json: object 'Manager': component Gamemanager: field 'leveltime[0]': 1e+38 "
         "s: longer than the clock shows (99:59, 5999 s)"},
        // Files read only when drawn or started.
        {"no build list", "build.json", nullptr,
         "build.json: missing; it lists the scenes the game starts with"},
        {"a model part of no mesh", "models/Log.json", [](json& d) { d["parts"][0]["mesh"] = 7; },
         "models/Log.json: field \"parts[0].mesh\": expected a primitive or model name"},
        {"a material of no colour", "materials/Wood.json", [](json& d) { d["color"] = "wood"; },
         "materials/Wood.json: field \"color\": expected [r, g, b(, a)] or \"#rrggbb(aa)\""},
        {"a name the font cannot draw", "Texts/NamesList.json",
         [](json& d) { d["names"][1] = "\u5c71\u7530 Taro"; },
         "Texts/NamesList.json: field 'names[1]': fonts/DejaVuSans-Bold.ttf has no glyph for "
         "\"\u5c71\u7530\"; the scoreboard shows it"},
        {"a label the font cannot draw", "scenes/Game.json",
         [&](json& d) { row(d, 0)["text"] = "WIN \u2605\u52dd"; },
         "scenes/Game.json: object 'Row0': component Text: field 'text': "
         "fonts/DejaVuSans-Bold.ttf has no glyph for \"\u52dd\""},
        {"a label in a missing font", "scenes/Game.json",
         [&](json& d) { row(d, 1)["font"] = "fonts/Missing"; },
         "scenes/Game.json: object 'Row1': component Text: field 'font': fonts/Missing.ttf: no "
         "such font"},
        // The local ad stand-in takes ids of its own only.
        {"another network's ad unit id", "config/ads.json",
         [](json& d) { d["rewardedId_android"] = "rewarded-1"; },
         "config/ads.json: field 'rewardedId_android': expected an ad unit id "
         "hewn-local/rewarded/<number>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hewn::test::TempDir dir;
        // Every case starts from an untouched base, so only its own edit can be the cause of the
        // line.
        placeFixture(dir.path, "base");
        const fs::path path = dir.path / c.file;
        // A case with nullptr has an empty std::function, which tests false here and must not be
        // called.
        if (c.edit) {
            // The input stream is a temporary that is closed once the parse is done, before the
            // same path is opened for writing, which empties the file.
            json doc = json::parse(std::ifstream(path));
            c.edit(doc);
            // Written back on one line and closed at the end of the statement, so validate sees
            // the full text. The layout of the file is lost, which is harmless as the expected
            // lines name fields, not line numbers.
            std::ofstream(path) << doc.dump();
        } else {
            fs::remove(path);
        }
        Result r = validate(dir.path);
        EXPECT_EQ(r.status, 1);
        // The whole output again: one edit, one line, and nothing about files that merely use the
        // changed one.
        EXPECT_EQ(r.out, std::string(c.line) + "\n");
    }
}

}  // namespace
