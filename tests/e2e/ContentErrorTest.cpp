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
#include "support/EditedAssets.h"
#include "support/GameOnAssets.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

using hewn::test::EditedAssets;

// One way to break the assets: damage is applied to the case's own EditedAssets before the run,
// and message is a fragment the output must contain, not the whole of it.
struct StartCase {
    const char* what;
    std::function<void(const EditedAssets&)> damage;
    const char* message;
};

// The returned function copies only the two pointers, so rel and text must outlive it; the string
// literals passed here do.
auto writes(const char* rel, const char* text) {
    return [=](const EditedAssets& a) { a.write(rel, text); };
}
auto removes(const char* rel) {
    return [=](const EditedAssets& a) { a.remove(rel); };
}

// Each case gets its own assets, so one case's damage never reaches the next. The prefix and the
// message are searched for separately, so other text may stand between them.
void expectHeadlessStop(const StartCase& c) {
    SCOPED_TRACE(c.what);
    EditedAssets assets;
    c.damage(assets);
    auto r = assets.play("--level 0 --seconds 60");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("error: the match cannot start: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
}

TEST(ContentErrorAtStart, AHeadlessRunExitsWithTheMessage) {
    const StartCase cases[] = {
        {"names of the wrong type", writes("Texts/NamesList.json", R"({"names": 5})"),
         "Texts/NamesList: field 'names': expected a list"},
        {"no names", writes("Texts/NamesList.json", R"({"names": []})"),
         "Texts/NamesList: field 'names' holds no names"},
        {"a missing level", removes("levels/Level01.json"),
         "levels/Level01.json: no such resource"},
        {"a damaged tree template", writes("templates/TreeA.json", "{"),
         "template 'templates/TreeA' cannot be placed: templates/TreeA.json: not valid JSON"},
        {"a rival template of the wrong type", writes("templates/Rival.json", R"({"object": 5})"),
         "template 'templates/Rival' cannot be placed: templates/Rival.json: an object must be a "
         "JSON object"},
    };
    for (const StartCase& c : cases) expectHeadlessStop(c);
}

TEST(ContentErrorAtStart, WhatLeavesNothingToPlayStopsAHeadlessRun) {
    const StartCase cases[] = {
        {"no build list", removes("build.json"),
         "build.json: missing; it lists the scenes the game starts with"},
        {"a build list of no scene", writes("build.json", R"({"scenes": []})"),
         "build.json: field 'scenes': lists no scene"},
        {"a damaged animator", writes("animators/Character.json", R"({"clips": 5})"),
         "animators/Character"},
        {"no fonts",
         [](const EditedAssets& a) {
             // Both fonts go, because the expected message reports the two as missing together;
             // removes() takes a single file, hence the lambda.
             a.remove("fonts/DejaVuSans-Bold.ttf");
             a.remove("fonts/DejaVuSans.ttf");
         },
         "fonts/DejaVuSans-Bold.ttf and fonts/DejaVuSans.ttf: missing"},
    };
    for (const StartCase& c : cases) expectHeadlessStop(c);
}

// The scene's match manager component.
nlohmann::json* findManager(nlohmann::json& node) {
    // The type check comes first because value() throws on anything but an object.
    if (node.is_object() && node.value("type", "") == "Gamemanager") return &node;
    // Only objects and arrays are descended into. Iterating a JSON number or string yields that
    // same value once, so without this check the recursion would never end.
    if (node.is_structured())
        for (auto& v : node)
            if (nlohmann::json* m = findManager(v)) return m;
    return nullptr;
}

// Returns a reference into the scene itself, so assignments through it change the document being
// edited. A scene with no manager throws here, which fails the test instead of dereferencing null.
nlohmann::json& managerIn(nlohmann::json& scene) {
    nlohmann::json* m = findManager(scene);
    if (!m) throw std::runtime_error("no Gamemanager in the scene");
    return *m;
}

TEST(ContentErrorAtStart, TheScreenShowsTheMessageAndNoMatchStarts) {
    // A window keeps running: the message covers the screen instead of a start screen.
    EditedAssets assets;
    assets.edit("scenes/Game.json", [](nlohmann::json& d) {
        // Every level name is replaced, so the fault appears whichever level the game opens on.
        for (auto& name : managerIn(d)["_Levelname"]) name = "levels/Missing";
    });
    hewn::test::GameOnAssets game({.overlay = assets.overlay()});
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
    // The clock has two digits for minutes and two for seconds, so its limit is 99 * 60 + 59 =
    // 5999 s. 1e38 still fits in a float and is cut to that limit; 5999 itself and 90 pass
    // unchanged.
    const Case cases[] = {{"1e38", 5999, "99:59"}, {"5999", 5999, "99:59"}, {"90", 90, "01:30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EditedAssets assets;
        assets.edit("scenes/Game.json", [&](nlohmann::json& d) {
            managerIn(d)["leveltime"][0] = nlohmann::json::parse(c.time);
        });
        hewn::test::GameOnAssets game({.overlay = assets.overlay()});
        // No start tap is given, so the clock still shows the full time when it is read.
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
        // The loaded controller is copied because its chop clip is edited below.
        auto controller = std::make_shared<hewn::AnimationController>(
            *hewn::AnimationController::load(engine->resources(), "animators/Character"));
        hewn::AnimationClip& chop =
            controller->clips[static_cast<size_t>(controller->clipIndex("chop"))];
        // The strike is moved before the length is overwritten, since the ratio needs the old
        // length. A strike halfway through stays halfway, at 0.5 microseconds in a 1 microsecond
        // clip. In the other order the ratio would be 1 and the strike would keep its old time,
        // far past the clip's new end.
        chop.events.at(0).time *= c.length / chop.length;
        chop.length = c.length;
        hewn::GameObject& model = engine->scene().createObject("Model");
        auto& anim = model.addComponent<hewn::Animator>();
        anim.setController(controller);
        anim.speed = c.speed;
        int strikes = 0;
        anim.addEventListener([&](const std::string& op) { strikes += op == "hitno"; });
        anim.setBool("Attack", true);
        // One frame of 1/60 s spans about 16,667 laps of the 1 microsecond clip, and about 20,800
        // laps of the 0.8 s clip at a million times speed.
        for (int frame = 0; frame < 10; ++frame) anim.advance(1.0 / 60);
        EXPECT_EQ(anim.currentStateName(), "Chop");
        EXPECT_GT(strikes, 0);
        // The limit is on the total: an average of five strikes a frame over ten frames, 50 in
        // all.
        EXPECT_LE(strikes, 10 * 5);
    }
}

}  // namespace
