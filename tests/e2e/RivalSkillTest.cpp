// A rival's skill comes from the level data: the chop clip's speed, the share of tree choices
// that take the nearest free tree, and how many logs it gathers before delivering. Out-of-range
// values fail hewn validate.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>  // editing the shipped content
#include <string>

#include "characters/AiPlayer.h"
#include "platform/animation/Animator.h"
#include "support/EditedAssets.h"
#include "support/GameOnAssets.h"
#include "support/HewnRun.h"
#include "world/Attackorb.h"
#include "world/Treemanager.h"

namespace {

using namespace hewn;
using hewn::test::GameOnAssets;
using hewn::test::GameSetup;
using nlohmann::json;

// The standing tree nearest to a point that nobody has claimed.
const Attackorb* nearestStanding(Scene& scene, Vec3 at, const AiPlayer& except) {
    const Attackorb* best = nullptr;
    // Farther than a tree should ever stand, so the first eligible one replaces it; with no
    // eligible tree the result stays null.
    float bestDistance = 1e9f;
    for (Treemanager* trees : scene.findObjectsOfType<Treemanager>())
        for (const Ref<GameObject>& root : trees->treespawn) {
            const auto* orb = root ? root->getComponentInChildren<Attackorb>() : nullptr;
            // A tree is skipped when it cannot be hit or when someone else is its attacker. One
            // attacked by the rival under test still counts, because the search runs after that
            // rival has chosen and its own pick must stay eligible.
            if (!orb || !orb->canhit ||
                (orb->attacker && orb->attacker.get() != &except.gameObject()))
                continue;
            const float d = distance(at, root->transform().position());
            if (d < bestDistance) {
                bestDistance = d;
                best = orb;
            }
        }
    return best;
}

TEST(RivalSkill, ALevelsSkillSetsTheChopSpeedAndSendsRivalsToTheNearestTree) {
    GameSetup setup;
    setup.level = 3;
    // With a share of 1 every choice takes the nearest tree, so the expected tree can be computed
    // instead of depending on the draw.
    setup.overrides = {{"AiPlayer", "cutting", "1.7"}, {"AiPlayer", "neartree", "1"}};
    GameOnAssets game(setup);
    game.startMatch();
    auto rivals = game->scene().findObjectsOfType<AiPlayer>();
    ASSERT_GE(rivals.size(), 2u);
    // Where each rival stands when it makes its first choice, one frame after the start.
    std::vector<Vec3> starts;
    // Kept before any stepping: a rival that has chosen walks on while the loop below waits for
    // the others, and its later position could have a different nearest tree.
    for (AiPlayer* r : rivals) starts.push_back(r->transform().position());
    for (int frame = 0; frame < 30; ++frame) {
        bool allChose = true;
        // Tested before each step, so the game stops advancing as soon as the last rival has a
        // tree; after 30 frames the checks below report whoever has none.
        for (AiPlayer* r : rivals) allChose = allChose && r->_orbtoact;
        if (allChose) break;
        game.step();
    }
    for (size_t i = 0; i < rivals.size(); ++i) {
        AiPlayer& r = *rivals[i];
        SCOPED_TRACE(r.gameObject().name());
        ASSERT_TRUE(r.anim);
        EXPECT_FLOAT_EQ(r.anim->getFloat("cutting"), 1.7f);
        ASSERT_TRUE(r._orbtoact) << "no tree chosen";
        EXPECT_EQ(r._orbtoact.get(), nearestStanding(game->scene(), starts[i], r));
    }
}

TEST(RivalSkillContent, ValidateRefusesSkillOutOfRange) {
    hewn::test::EditedAssets assets;
    json doc = json::parse(assets.read("levels/Level05.json"));
    // One fault per rival of the level.
    int rival = 0;
    // Walks the whole document depth first. It is a std::function so that the lambda can call
    // itself, and it does not descend into a rival once edited.
    std::function<void(json&)> edit = [&](json& node) {
        if (node.is_object() && node.value("template", "") == "templates/Rival") {
            json& set = node["set"];
            // The count goes up for every rival found, even one without a case, so a level with
            // four would end at 4 and fail the assertion below.
            switch (rival++) {
                case 0:
                    set["AiPlayer"]["cutting"] = 0;
                    break;
                case 1:
                    set["AiPlayer"]["neartree"] = 1.5;
                    break;
                case 2:
                    // From 20 up to but excluding 10 is an empty range. This rival also gets the
                    // speed fault, so three rivals give four messages.
                    set["AiPlayer"]["minlog"] = 20;
                    set["AiPlayer"]["maxlog"] = 10;
                    set["NavMeshAgent"]["speed"] = 50;
                    break;
            }
            return;
        }
        if (node.is_object() || node.is_array())
            for (auto& [key, value] : node.items()) edit(value);
    };
    edit(doc);
    ASSERT_EQ(rival, 3);
    assets.write("levels/Level05.json", doc.dump());
    auto r = assets.validate();
    EXPECT_EQ(r.status, 1) << r.out;
    for (const char* line : {
             "Rival1': component AiPlayer: field 'cutting': 0: expected 0.25 to 4 times the chop "
             "clip's speed",
             "Rival2': component AiPlayer: field 'neartree': 1.5: expected 0 to 1 (a share of tree "
             "choices)",
             "Rival3': component AiPlayer: field 'maxlog': delivers after 20 up to 10 (excluded) "
             "logs",
             "Rival3': component NavMeshAgent: field 'speed': 50: expected 0.5 to 8 m/s",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // Together with the four searches above, this shows that the edits raise no further message.
    EXPECT_EQ(hewn::test::linesOf(r.out).size(), 4u) << r.out;
}

}  // namespace
