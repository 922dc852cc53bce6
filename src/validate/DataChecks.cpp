// Checks of the data files beside the scenes: the names list, models, materials, the build list.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>  // the build list and a level file's top-level member
#include <optional>
#include <set>

#include "match/AiNames.h"
#include "platform/animation/AnimationController.h"
#include "platform/content/JsonReader.h"
#include "platform/core/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/MeshLibrary.h"
#include "platform/sdk/ServicesConfig.h"
#include "validate/CheckKit.h"
#include "validate/Checks.h"

namespace hewn::app {

using namespace checks;

namespace {

// What a scoreboard row has room for beside its rank and points.
constexpr size_t kMaxShownName = 12;

// UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character counts once
// at its lead byte: "é" is the bytes C3 A9 and counts as 1.
size_t codePoints(const std::string& utf8) {
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

// Text that cannot be read gives one problem and ends the check. Otherwise every name is looked
// at, and each adds at most one problem.
void checkNamesFile(const std::string& name, const std::string& text,
                    std::vector<std::string>& problems) {
    AINamesGenerator::AiNames::NamesList list;
    std::string error;
    if (!readRecord(text, list, error)) {
        problems.push_back(fileOf(name) + ": " + error);
        return;
    }
    if (list.names.empty())
        problems.push_back(problemAt(fileOf(name), nullptr, "", "names", "holds no names"));
    for (size_t i = 0; i < list.names.size(); ++i) {
        const std::string& n = list.names[i];
        auto problem = [&](const std::string& what) {
            problems.push_back(problemAt(fileOf(name), nullptr, "", indexed("names", i), what));
        };
        // The scoreboard shows the first word: what comes before the first blank.
        const std::string shown = n.substr(0, n.find(' '));
        // The order matters: a name of blanks alone also has an empty first word, so it must be
        // caught before the second test. "Bob Smith" shows "Bob" and passes, " Bob" shows nothing,
        // and "Constantinople" with 14 characters is over the limit of 12. Exactly 12 still fits.
        if (n.find_first_not_of(' ') == std::string::npos)
            problem("an empty name");
        else if (shown.empty())
            problem("starts with a blank, so the scoreboard shows an empty name");
        else if (codePoints(shown) > kMaxShownName)
            problem("'" + shown.substr(0, 16) + "...' is " + std::to_string(codePoints(shown)) +
                    " characters before its first blank; the scoreboard row fits " +
                    std::to_string(kMaxShownName));
    }
}

// Models and materials are read when first drawn; a fault there draws a box or plain white.
void checkModelOrMaterial(Engine& engine, const std::string& name, const std::string& text,
                          std::vector<std::string>& problems) {
    // The name's prefix picks the parser; other names pass through untouched. The parsers get the
    // file name and fill in error, which is reported as it stands.
    std::string error;
    if (name.starts_with("models/")) {
        MeshLibrary meshes(engine.resources().roots(), engine.log());
        if (!meshes.parseModel(text, fileOf(name), error)) problems.push_back(error);
    } else if (name.starts_with("materials/")) {
        // 10 is the length of "materials/", so "materials/wood" is parsed as "wood".
        if (!parseMaterial(text, name.substr(10), fileOf(name), error)) problems.push_back(error);
    }
}

// A missing, empty or non-array "scenes" gives a single problem; otherwise each bad entry is
// reported with its index.
void checkBuildList(Engine& engine, const std::string& name, const std::string& text,
                    std::vector<std::string>& problems) {
    auto doc = readJson(text);
    // Tested with contains first, because operator[] on a changeable document would insert a
    // missing key, and throws if the document is neither an object nor null.
    const auto* scenes = doc.is_object() && doc.contains("scenes") ? &doc["scenes"] : nullptr;
    if (!scenes || !scenes->is_array() || scenes->empty()) {
        problems.push_back(problemAt(fileOf(name), nullptr, "", "scenes", "lists no scene"));
        return;
    }
    for (size_t i = 0; i < scenes->size(); ++i) {
        const auto& s = (*scenes)[i];
        // Each test guards the next: get throws on a value that is not a string, and only a valid
        // name is looked up. An entry of 7 is reported as "no scene 7".
        if (!s.is_string() || !Resources::validName(s.get<std::string>()) ||
            !engine.resources().exists(s.get<std::string>()))
            problems.push_back(
                problemAt(fileOf(name), nullptr, "", indexed("scenes", i), "no scene " + s.dump()));
    }
}

}  // namespace

// The checks are chosen by name and do not exclude one another; problems are appended to what the
// caller already holds. The services' check is given every file.
void checkDataFile(Engine& engine, const std::string& name, const std::string& text,
                   std::vector<std::string>& problems) {
    if (name == kNamesList) checkNamesFile(name, text, problems);
    if (name == kBuildList) checkBuildList(engine, name, text, problems);
    checkModelOrMaterial(engine, name, text, problems);
    if (name.starts_with("animators/")) {
        try {
            // The parsed controller is dropped; only a LoadError matters here, and it becomes a
            // problem so that the remaining checks still run.
            AnimationController::parse(text, fileOf(name));
        } catch (const LoadError& e) {
            problems.push_back(e.what());
        }
    }
    for (std::string& p : checkServicesDataFile(name, text)) problems.push_back(std::move(p));
}

}  // namespace hewn::app
