// hewn validate on the game's content rules: each broken fixture (a small valid game with one
// fault laid over it) gives exactly its one line; the shipped assets pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

using Result = hewn::test::HewnRun;

Result validate(const fs::path& assets) { return hewn::test::runHewn("validate --assets " + assets.string()); }

fs::path fixture(const std::string& name) {
    return hewn::test::fixtures() / "validate" / name;
}

TEST(Validate, ShippedAssetsPass) {
    Result r = validate(hewn::test::sourceAssets());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("assets OK"), std::string::npos) << r.out;
}

TEST(Validate, TheBaseFixturePasses) {
    Result r = validate(fixture("base"));
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(Validate, EachBrokenFixtureGivesItsOneLine) {
    struct Case {
        const char* fixture;
        const char* line;
    };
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
        {"names_short", "Texts/NamesList.json: field 'names': 1 name, but a level has 2 rivals"},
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
        SCOPED_TRACE(c.fixture);
        hewn::test::TempDir dir;
        fs::copy(fixture("base"), dir.path, fs::copy_options::recursive);
        fs::copy(fixture(c.fixture), dir.path,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        Result r = validate(dir.path);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, std::string(c.line) + "\n");
    }
}

}  // namespace
