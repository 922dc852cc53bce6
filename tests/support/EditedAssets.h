// The shipped content with a few files edited: only the edits are written, to a small overlay
// folder the game reads before the shipped one (--assets-overlay), so no case copies the assets.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/content/AssetRoots.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace hewn::test {

// Calls fn on every object inside a document, the document itself first when it is one.
inline void forEachObject(nlohmann::json& node, const std::function<void(nlohmann::json&)>& fn) {
    if (node.is_object()) {
        fn(node);
        for (auto& [key, value] : node.items()) forEachObject(value, fn);
    } else if (node.is_array()) {
        for (nlohmann::json& v : node) forEachObject(v, fn);
    }
}

class EditedAssets {
  public:
    EditedAssets() { std::filesystem::create_directories(overlay()); }

    // The folder of the edits; dir holds it, and has room for a case's other files.
    std::filesystem::path overlay() const { return dir.path / "overlay"; }
    AssetRoots roots() const { return {sourceAssets(), overlay()}; }
    // The command-line words that run hewn on the edited content.
    std::string args() const {
        return "--assets " + sourceAssets().string() + " --assets-overlay " + overlay().string();
    }

    std::string read(const std::string& rel) const {
        std::ifstream in(roots().file(rel), std::ios::binary);
        if (!in) throw std::runtime_error(rel + ": not in the content");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& rel, const std::string& text) const {
        std::filesystem::remove(marker(rel));
        dir.write("overlay/" + rel, text);
    }
    // The file is gone for the game, as if deleted from the assets folder.
    void remove(const std::string& rel) const {
        std::filesystem::remove(overlay() / rel);
        dir.write("overlay/" + rel + std::string(AssetRoots::kRemoved), "");
    }
    void editText(const std::string& rel, const std::function<void(std::string&)>& edit) const {
        std::string text = read(rel);
        edit(text);
        write(rel, text);
    }
    // The first `from` in the file becomes `to`.
    void replace(const std::string& rel, const std::string& from, const std::string& to) const {
        editText(rel, [&](std::string& text) {
            const size_t at = text.find(from);
            if (at == std::string::npos) throw std::runtime_error(rel + " holds no " + from);
            text.replace(at, from.size(), to);
        });
    }
    void edit(const std::string& rel, const std::function<void(nlohmann::json&)>& edit) const {
        nlohmann::json doc = nlohmann::json::parse(read(rel));
        edit(doc);
        write(rel, doc.dump(1));
    }

    HewnRun validate() const { return runHewn("validate " + args()); }
    // A headless run on a scratch store of the case's own.
    HewnRun play(const std::string& more) const {
        return runHewn("--headless " + more + " " + args() + " --prefs " +
                       (dir.path / "prefs.json").string());
    }

    TempDir dir;

  private:
    std::filesystem::path marker(const std::string& rel) const {
        return overlay() / (rel + std::string(AssetRoots::kRemoved));
    }
};

// Shipped content with one JSON file edited, checked by `hewn validate`.
inline HewnRun validateEdited(const std::string& file,
                              const std::function<void(nlohmann::json&)>& edit) {
    EditedAssets assets;
    assets.edit(file, edit);
    return assets.validate();
}

// Shipped levels, Level01 to Level12.
inline constexpr int kShippedLevels = 12;

}  // namespace hewn::test
