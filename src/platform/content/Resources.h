// Named resources under the assets folder: object templates, scenes and text files.
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/AssetRoots.h"
#include "platform/core/Fields.h"

namespace hewn {

class ComponentRegistry;

// A content error: names the file, the object and the field.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Resources {
  public:
    Resources(AssetRoots roots, const ComponentRegistry& registry);
    ~Resources();

    // Every file the game reads is found through these: an overlay's first, then the shipped.
    const AssetRoots& roots() const { return roots_; }
    // Resource names are relative, slash separated, without "..": nothing outside assets/.
    static bool validName(std::string_view name, std::string* why = nullptr) {
        return AssetRoots::validName(name, why);
    }
    // The file a name stands for, relative: "templates/Tree" is templates/Tree.json.
    static std::string fileOf(std::string_view name);
    // Where that file is read from.
    std::filesystem::path pathOf(std::string_view name) const;
    bool exists(std::string_view name) const;

    // Parsed once and cached. Throws LoadError.
    TemplateRef loadTemplate(std::string_view name);
    TemplateRef loadScene(std::string_view name);
    std::string loadText(std::string_view name);
    // Parses text as if it were the named file, without reading or caching it (tools, fuzzing).
    TemplateRef parse(std::string_view name, const std::string& text, bool scene);

    const ComponentRegistry& registry() const { return registry_; }
    void clearCache() { cache_.clear(); }

    // A value that wins over the data files for one field of every component of a type, as
    // they are placed (a tool's "--level 3"). The value is JSON text; returns what is wrong, or "".
    std::string setOverride(const std::string& type, const std::string& field,
                            const std::string& json);
    struct Override {
        std::string type, field, json;
    };
    const std::vector<Override>& overrides() const { return overrides_; }

  private:
    TemplateRef load(std::string_view name, bool scene);
    AssetRoots roots_;
    const ComponentRegistry& registry_;
    std::map<std::string, TemplateRef> cache_;
    std::vector<std::string> loading_;
    std::vector<Override>
        overrides_;  // names being parsed, to catch templates that contain themselves
    friend class PrototypeParser;
};

}  // namespace hewn
