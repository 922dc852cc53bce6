// hewn validate: loads every scene and template under assets/ and reports each problem once.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>  // telling scenes from templates by their top-level member
#include <algorithm>
#include <fstream>

#include "app/App.h"
#include "app/Checks.h"
#include "game/GameComponents.h"
#include "platform/core/Engine.h"

namespace hewn::app {

namespace fs = std::filesystem;

// Takes the .json files in path order, picks a check for each by its top-level member, and
// collects the problems in one list that is printed at the end. Returns 0 when the list is empty
// and 1 otherwise.
int validateAssets(const fs::path& assets) {
    auto reg = std::make_shared<ComponentRegistry>();
    registerAllComponents(*reg);
    EngineConfig cfg;
    cfg.assets = assets;
    Engine engine(cfg, reg);
    engine.log().setEcho(false);
    std::vector<std::string> problems;
    std::vector<fs::path> files;
    for (auto& entry : fs::recursive_directory_iterator(assets))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory iteration comes in no set order; sorting keeps the report the same from run to
    // run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string rel = fs::relative(file, assets).generic_string();
        // Drops the five characters of ".json", which the filter above guarantees:
        // "scenes/Game.json" becomes "scenes/Game".
        std::string name = rel.substr(0, rel.size() - 5);
        std::ifstream in(file);
        // With exceptions turned off, bad JSON comes back as a discarded value, so one broken file
        // does not end the loop.
        auto doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded()) {
            problems.push_back(rel + ": not valid JSON");
            continue;
        }
        try {
            if (doc.is_object() && doc.contains("objects")) {
                auto scene = engine.resources().loadScene(name);
                checkScene(engine, name, *scene, problems);
            } else if (doc.is_object() && doc.contains("object")) {
                engine.resources().loadTemplate(name);
            } else {
                checkDataFile(engine, name, doc.dump(), problems);
            }
        } catch (const LoadError& e) {
            // A load error ends the checks of this file only; the next one is still read.
            problems.push_back(e.what());
        }
    }
    for (auto& p : problems) std::printf("%s\n", p.c_str());
    if (problems.empty()) std::printf("assets OK: %zu files\n", files.size());
    return problems.empty() ? 0 : 1;
}

}  // namespace hewn::app
