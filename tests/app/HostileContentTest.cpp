// Content built to break the reader or the loader: JSON nested far too deep in any file, and
// templates that multiply when placed. Each is refused with the file named, by validate and by
// the game, instead of crashing or running out of memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

// A JSON object whose one member holds arrays: `depth` levels in all.
std::string nestedDeep(int depth) {
    const auto arrays = static_cast<size_t>(depth - 1);
    return "{\"x\":" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
}

// 25 templates, each placing two copies of the next: 2^25 objects from the first.
void writeFanOut(const fs::path& assets) {
    constexpr int kSteps = 25;
    for (int i = 0; i < kSteps; ++i) {
        const std::string next = "templates/Fan" + std::to_string(i + 1);
        std::ofstream(assets / ("templates/Fan" + std::to_string(i) + ".json"))
            << "{\"object\":{\"name\":\"Fan\",\"children\":[{\"template\":\"" << next
            << "\"},{\"template\":\"" << next << "\"}]}}";
    }
    std::ofstream(assets / ("templates/Fan" + std::to_string(kSteps) + ".json"))
        << R"({"object":{"name":"Leaf"}})";
}

// The file's text with the first `from` replaced by `to`.
void replaceIn(const fs::path& file, const std::string& from, const std::string& to) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error(file.string() + " holds no " + from);
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary) << text;
}

struct HostileCopy {
    hewn::test::TempDir dir;
    fs::path assets = dir.path / "assets";
    HostileCopy() { fs::copy(hewn::test::sourceAssets(), assets, fs::copy_options::recursive); }
    hewn::test::HewnRun validate() const {
        return hewn::test::runHewn("validate --assets " + assets.string());
    }
    hewn::test::HewnRun play() const {
        return hewn::test::runHewn("--headless --level 0 --seconds 5 --assets " + assets.string() +
                                   " --prefs " + (dir.path / "prefs.json").string());
    }
};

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
    for (const Depth d : {Depth{256, false}, Depth{257, true}, Depth{100000, true}}) {
        SCOPED_TRACE("depth " + std::to_string(d.depth));
        HostileCopy copy;
        for (const char* file : files)
            std::ofstream(copy.assets / file, std::ios::binary) << nestedDeep(d.depth);
        const hewn::test::HewnRun r = copy.validate();
        EXPECT_EQ(r.status, 1) << r.out;  // refused either way: the member is not content
        for (const char* file : files) {
            const std::string line = std::string(file) + ": nests deeper than 256 levels";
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
        HostileCopy copy;
        std::ofstream(copy.assets / c.file, std::ios::binary) << nestedDeep(100000);
        const hewn::test::HewnRun r = copy.play();
        EXPECT_EQ(r.status, c.status) << r.out;
        std::string named = c.file;
        named = named.substr(0, named.size() - 5);
        EXPECT_NE(r.out.find(named), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("nests deeper than 256 levels"), std::string::npos) << r.out;
    }
}

TEST(HostileContent, ATemplateThatMultipliesIsRefusedByValidateAndTheLoader) {
    HostileCopy copy;
    writeFanOut(copy.assets);
    // The log a chop releases places the fan-out.
    const fs::path log = copy.assets / "templates/Log.json";
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string children = "\"children\":[";
    text.insert(text.find(children) + children.size(), R"({"template":"templates/Fan0"},)");
    std::ofstream(log) << text;
    const std::string refused = "places more than 100000 objects";
    const hewn::test::HewnRun checked = copy.validate();
    EXPECT_EQ(checked.status, 1) << checked.out;
    EXPECT_NE(checked.out.find("templates/Fan0.json: "), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find(refused), std::string::npos) << checked.out;
    const hewn::test::HewnRun played = copy.play();
    EXPECT_EQ(played.status, 2) << played.out;
    EXPECT_NE(played.out.find("templates/Log"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find(refused), std::string::npos) << played.out;
}

TEST(HostileContent, WhatTheRunWouldCarryOnWithFailsValidate) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        const char* line;  // a part of the line validate prints
    };
    auto remove = [](const char* rel) { return [=](const fs::path& a) { fs::remove(a / rel); }; };
    auto write = [](const char* rel, std::string text) {
        return [=](const fs::path& a) { std::ofstream(a / rel, std::ios::binary) << text; };
    };
    auto edit = [](const char* rel, std::string from, std::string to) {
        return [=](const fs::path& a) { replaceIn(a / rel, from, to); };
    };
    const std::string badHeader = std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20) + "junk";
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
        HostileCopy copy;
        c.damage(copy.assets);
        const hewn::test::HewnRun r = copy.validate();
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    }
}

}  // namespace
