// Content that breaks when the match is set up stops a headless run with the message; a level
// time the clock cannot show plays as the longest match; animation too fast for a frame stays
// bounded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>  // patching the shipped scene
#include <stdexcept>
#include <string>

#include "platform/animation/AnimationController.h"
#include "platform/animation/Animator.h"
#include "platform/ui/Text.h"
#include "support/GameOnAssets.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

TEST(ContentErrorAtStart, AHeadlessRunExitsWithTheMessage) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        const char* message;
    };
    auto write = [](const char* rel, const char* text) {
        return [=](const fs::path& dir) { std::ofstream(dir / rel, std::ios::binary) << text; };
    };
    const Case cases[] = {
        {"names of the wrong type", write("Texts/NamesList.json", R"({"names": 5})"),
         "Texts/NamesList: field 'names': expected a list"},
        {"no names", write("Texts/NamesList.json", R"({"names": []})"),
         "Texts/NamesList: field 'names' holds no names"},
        {"a missing level", [](const fs::path& dir) { fs::remove(dir / "levels/Level01.json"); },
         "levels/Level01.json: no such resource"},
        {"a damaged tree template", write("templates/TreeA.json", "{"),
         "template 'templates/TreeA' cannot be placed: templates/TreeA.json: not valid JSON"},
        {"a rival template of the wrong type", write("templates/Rival.json", R"({"object": 5})"),
         "template 'templates/Rival' cannot be placed: templates/Rival.json: an object must be a "
         "JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hewn::test::TempDir dir;
        fs::copy(hewn::test::sourceAssets(), dir.path / "assets", fs::copy_options::recursive);
        c.damage(dir.path / "assets");
        auto r = hewn::test::runHewn("--headless --level 0 --seconds 60 --assets " +
                                     (dir.path / "assets").string() + " --prefs " +
                                     (dir.path / "prefs.json").string());
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find("error: the match cannot start: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

TEST(ContentErrorAtStart, WhatLeavesNothingToPlayStopsAHeadlessRun) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        const char* message;
    };
    auto write = [](const char* rel, const char* text) {
        return [=](const fs::path& dir) { std::ofstream(dir / rel, std::ios::binary) << text; };
    };
    const Case cases[] = {
        {"no build list", [](const fs::path& dir) { fs::remove(dir / "build.json"); },
         "build.json: missing; it lists the scenes the game starts with"},
        {"a build list of no scene", write("build.json", R"({"scenes": []})"),
         "build.json: field 'scenes': lists no scene"},
        {"a damaged animator", write("animators/Character.json", R"({"clips": 5})"),
         "animators/Character"},
        {"no fonts",
         [](const fs::path& dir) {
             fs::remove(dir / "fonts/DejaVuSans-Bold.ttf");
             fs::remove(dir / "fonts/DejaVuSans.ttf");
         },
         "fonts/DejaVuSans-Bold.ttf and fonts/DejaVuSans.ttf: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hewn::test::TempDir dir;
        fs::copy(hewn::test::sourceAssets(), dir.path / "assets", fs::copy_options::recursive);
        c.damage(dir.path / "assets");
        auto r = hewn::test::runHewn("--headless --level 0 --seconds 60 --assets " +
                                     (dir.path / "assets").string() + " --prefs " +
                                     (dir.path / "prefs.json").string());
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find("error: the match cannot start: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

// The shipped assets in a scratch folder, with one scene file edited.
struct PatchedAssets {
    hewn::test::TempDir dir;
    PatchedAssets(const std::string& file, const std::function<void(nlohmann::json&)>& edit) {
        fs::copy(hewn::test::sourceAssets(), dir.path, fs::copy_options::recursive);
        nlohmann::json doc = nlohmann::json::parse(std::ifstream(dir.path / file));
        edit(doc);
        std::ofstream(dir.path / file) << doc.dump();
    }
};

// The scene's match manager component.
nlohmann::json* findManager(nlohmann::json& node) {
    if (node.is_object() && node.value("type", "") == "Gamemanager") return &node;
    if (node.is_structured())
        for (auto& v : node)
            if (nlohmann::json* m = findManager(v)) return m;
    return nullptr;
}

nlohmann::json& managerIn(nlohmann::json& scene) {
    nlohmann::json* m = findManager(scene);
    if (!m) throw std::runtime_error("no Gamemanager in the scene");
    return *m;
}

TEST(ContentErrorAtStart, TheScreenShowsTheMessageAndNoMatchStarts) {
    // A window keeps running: the message covers the screen instead of a start screen.
    PatchedAssets assets("scenes/Game.json", [](nlohmann::json& d) {
        for (auto& name : managerIn(d)["_Levelname"]) name = "levels/Missing";
    });
    hewn::test::GameOnAssets game({.assets = assets.dir.path});
    game.seconds(3);
    hewn::Gamemanager& gm = *hewn::Gamemanager::instance;
    EXPECT_NE(gm.contentFault().find("levels/Missing"), std::string::npos);
    EXPECT_FALSE(gm.acceptsStartTap());
    hewn::GameObject* message = game.engine->scene().find("ContentError/Panel/Message");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->activeInHierarchy());
    EXPECT_NE(message->getComponent<hewn::Text>()->text.find("levels/Missing"), std::string::npos);
}

TEST(LevelTime, ATimeTheClockCannotShowPlaysAsTheLongestMatch) {
    struct Case {
        const char* time;
        float plays;
        const char* clock;
    };
    const Case cases[] = {{"1e38", 5999, "99:59"}, {"5999", 5999, "99:59"}, {"90", 90, "01:30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        PatchedAssets assets("scenes/Game.json", [&](nlohmann::json& d) {
            managerIn(d)["leveltime"][0] = nlohmann::json::parse(c.time);
        });
        hewn::test::GameOnAssets game({.assets = assets.dir.path});
        game.step();
        hewn::Gamemanager& gm = *hewn::Gamemanager::instance;
        EXPECT_EQ(gm.fullTime(), c.plays);
        EXPECT_EQ(gm._clocktext->text, c.clock);
    }
}

TEST(AnimationBounds, AFrameFiresAFewStrikesHoweverShortOrFastTheChop) {
    // The shipped character controller with its chop clip made tiny, or played far too fast:
    // each frame may run a few laps of strikes, not thousands (or never return).
    struct Case {
        const char* what;
        float length;
        float speed;
    };
    const Case cases[] = {{"a 1 microsecond clip", 1e-6f, 1},
                          {"a million times speed", 0.8f, 1e6f},
                          {"both", 1e-6f, 1e6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto engine = hewn::test::makeEngine(nullptr, hewn::test::sourceAssets());
        auto controller = std::make_shared<hewn::AnimationController>(
            *hewn::AnimationController::load(engine->resources(), "animators/Character"));
        hewn::AnimationClip& chop =
            controller->clips[static_cast<size_t>(controller->clipIndex("chop"))];
        chop.events.at(0).time *= c.length / chop.length;
        chop.length = c.length;
        hewn::GameObject& model = engine->scene().createObject("Model");
        auto& anim = model.addComponent<hewn::Animator>();
        anim.setController(controller);
        anim.speed = c.speed;
        int strikes = 0;
        anim.addEventListener([&](const std::string& op) { strikes += op == "hitno"; });
        anim.setBool("Attack", true);
        for (int frame = 0; frame < 10; ++frame) anim.advance(1.0 / 60);
        EXPECT_EQ(anim.currentStateName(), "Chop");
        EXPECT_GT(strikes, 0);
        EXPECT_LE(strikes, 10 * 5);
    }
}

}  // namespace
