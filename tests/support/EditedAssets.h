// A copy of the shipped content with one file edited, checked by `hewn validate`.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace hewn::test {

inline HewnRun validateEdited(const std::string& file,
                              const std::function<void(nlohmann::json&)>& edit) {
    TempDir dir;
    std::filesystem::copy(sourceAssets(), dir.path, std::filesystem::copy_options::recursive);
    const auto path = dir.path / file;
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(path));
    edit(doc);
    std::ofstream(path) << doc.dump();
    return runHewn("validate --assets " + dir.path.string());
}

// Shipped levels, Level01 to Level12.
inline constexpr int kShippedLevels = 12;

}  // namespace hewn::test
