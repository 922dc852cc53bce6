// Content built to break the reader or the loader: JSON nested far too deep in any file, and
// templates that multiply when placed. Each is refused with the file named, by validate and by
// the game, instead of crashing or running out of memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "support/EditedAssets.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

// A JSON object whose one member holds arrays: `depth` levels in all.
std::string nestedDeep(int depth) {
    // The outer object counts as one level, so a depth of 3 gives {"x":[[]]}. The depth must be at
    // least 1, as 0 would turn into a huge size_t here.
    const auto arrays = static_cast<size_t>(depth - 1);
    return "{\"x\":" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
}

using hewn::test::EditedAssets;

constexpr const char* kPlay = "--level 0 --seconds 5";

// 25 templates, each placing two copies of the next: 2^25 objects from the first.
void writeFanOut(const EditedAssets& assets) {
    // The loop writes Fan0 to Fan24 and the line after it writes Fan25, so 26 tiny files describe
    // tens of millions of objects. The size shows only when the templates are expanded.
    constexpr int kSteps = 25;
    for (int i = 0; i < kSteps; ++i) {
        const std::string next = "templates/Fan" + std::to_string(i + 1);
        assets.write("templates/Fan" + std::to_string(i) + ".json",
                     "{\"object\":{\"name\":\"Fan\",\"children\":[{\"template\":\"" + next +
                         "\"},{\"template\":\"" + next + "\"}]}}");
    }
    // The leaf ends the chain. Without it Fan24 would name a template that does not exist, and the
    // content would have a second, unrelated fault.
    assets.write("templates/Fan" + std::to_string(kSteps) + ".json",
                 R"({"object":{"name":"Leaf"}})");
}

TEST(HostileContent, JsonNestedTooDeepIsRefusedInEveryFile) {
    // Every kind of file the game reads, all damaged in one copy; the depth bound is 256.
    const char* files[] = {"Texts/NamesList.json", "animators/Character.json",
                           "materials/Wood.json",  "models/Log.json",
                           "config/ads.json",      "config/services.json",
                           "build.json",           "templates/Log.json"};
    struct Depth {
        int depth;
        bool refused;
    };
    // 256 and 257 stand on either side of the bound. 100000 is the depth at which a reader that
    // recursed without a bound could run out of stack.
    for (const Depth d : {Depth{256, false}, Depth{257, true}, Depth{100000, true}}) {
        SCOPED_TRACE("depth " + std::to_string(d.depth));
        EditedAssets copy;
        // Damaging all the files at once means that a single validate run must report each of
        // them, so it may not stop at the first bad one.
        for (const char* file : files) copy.write(file, nestedDeep(d.depth));
        const hewn::test::HewnRun r = copy.validate();
        EXPECT_EQ(r.status, 1) << r.out;  // refused either way: the member is not content
        for (const char* file : files) {
            const std::string line = std::string(file) + ": nests deeper than 256 levels";
            // The comparison works both ways: at depth 256 the line must be missing for each file,
            // and beyond that it must be present.
            EXPECT_EQ(r.out.find(line) != std::string::npos, d.refused) << file << "\n" << r.out;
        }
    }
}

TEST(HostileContent, TheGameRefusesDeepJsonWithTheFileNamed) {
    struct Case {
        const char* file;
        int status;
    };
    const Case cases[] = {{"templates/Log.json", 2}, {"Texts/NamesList.json", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EditedAssets copy;
        copy.write(c.file, nestedDeep(100000));
        const hewn::test::HewnRun r = copy.play(kPlay);
        EXPECT_EQ(r.status, c.status) << r.out;
        std::string named = c.file;
        // Drops the five characters of ".json", so "templates/Log.json" is looked for as
        // "templates/Log". The check then holds whether the message gives the file name or the
        // asset name without its extension.
        named = named.substr(0, named.size() - 5);
        EXPECT_NE(r.out.find(named), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("nests deeper than 256 levels"), std::string::npos) << r.out;
    }
}

TEST(HostileContent, ATemplateThatMultipliesIsRefusedByValidateAndTheLoader) {
    EditedAssets copy;
    // The chain is written first, then hooked into the shipped log as an extra first child. The
    // inserted text ends in a comma, so the log's children list must already hold something for
    // the JSON to stay valid.
    writeFanOut(copy);
    // The log a chop releases places the fan-out.
    copy.replace("templates/Log.json", "\"children\":[",
                 R"("children":[{"template":"templates/Fan0"},)");
    const std::string refused = "places more than 100000 objects";
    const hewn::test::HewnRun checked = copy.validate();
    EXPECT_EQ(checked.status, 1) << checked.out;
    // validate has to name Fan0 itself, while the game, further down, has to name the log through
    // which it reaches the chain.
    EXPECT_NE(checked.out.find("templates/Fan0.json: "), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find(refused), std::string::npos) << checked.out;
    const hewn::test::HewnRun played = copy.play(kPlay);
    EXPECT_EQ(played.status, 2) << played.out;
    EXPECT_NE(played.out.find("templates/Log"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find(refused), std::string::npos) << played.out;
}

// Each row makes one change to a fresh copy of the assets and expects validate to exit with 1 and
// print the given part of a line.
TEST(HostileContent, WhatTheRunWouldCarryOnWithFailsValidate) {
    struct Case {
        const char* what;
        std::function<void(const EditedAssets&)> damage;
        const char* line;  // a part of the line validate prints
    };
    // These three helpers return the edit as a closure to be run later. They capture by value, so
    // the strings outlive the helper call; rel is copied as a pointer only and must therefore be a
    // literal or something that lives as long.
    auto remove = [](const char* rel) { return [=](const EditedAssets& a) { a.remove(rel); }; };
    auto write = [](const char* rel, std::string text) {
        return [=](const EditedAssets& a) { a.write(rel, text); };
    };
    auto edit = [](const char* rel, std::string from, std::string to) {
        return [=](const EditedAssets& a) { a.replace(rel, from, to); };
    };
    // The length of 20 is given because the header contains zero bytes. Built from the bare
    // literal, the string would end at the first of them, after five characters. Unlike the plain
    // junk row, this file does begin with the RIFF and WAVE marks.
    const std::string badHeader = std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20) + "junk";
    // The rows that edit the names list insert their entry straight after the opening bracket,
    // which is why the expected messages speak of names[0].
    const Case cases[] = {
        {"a removed material", remove("materials/Wood.json"), "no material 'materials/Wood'"},
        {"a removed model", remove("models/Log.json"), "no model 'models/Log'"},
        {"a junk sound", write("sounds/chop.wav", "junk"), "sounds/chop.wav: is not a WAV file"},
        {"a missing sound", remove("sounds/win.wav"), "sounds/win.wav: missing; the game plays it"},
        {"a sound with a bad header", write("sounds/tick.wav", badHeader), "sounds/tick.wav: "},
        {"a house that never scores",
         edit("levels/Level01.json", "\"multiplie\":5", "\"multiplie\":0"),
         "component Newhouse: field 'multiplie': 0: a delivered log reveals no tile"},
        {"a guard over the ground",
         edit("levels/Level01.json", "\"belowground\":-2", "\"belowground\":1e30"),
         "component Fieldguard: field 'belowground': 1e+30: expected"},
        {"a name too long for its row",
         edit("Texts/NamesList.json", "\"names\":[",
              "\"names\":[\"" + std::string(5000, 'W') + "\","),
         "Texts/NamesList.json: field 'names[0]': 'WWWWWWWWWWWWWWWW...' is 5000 characters"},
        {"a name with a leading blank",
         edit("Texts/NamesList.json", "\"names\":[", "\"names\":[\" Ann\","),
         "field 'names[0]': starts with a blank, so the scoreboard shows an empty name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each row keeps the faults apart, so the expected line cannot come from an
        // earlier row's damage.
        EditedAssets copy;
        c.damage(copy);
        const hewn::test::HewnRun r = copy.validate();
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    }
}

}  // namespace
