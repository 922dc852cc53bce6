// Loading shared materials from assets/materials, with a clear error for bad files.
#include "platform/render/MaterialLibrary.h"

#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"

namespace hewn {

// Hands out shared materials by name. get and put reduce a name to one canonical key, so different
// spellings reach the same cache_ entry; load does the reading and returns a plain material on
// failure rather than null. resolve goes through the engine's library if there is one, and ensure
// adds one if there is none.
MaterialLibrary::MaterialLibrary(AssetRoots assets, Log& log)
    : assets_(std::move(assets)), log_(log) {}

std::string MaterialLibrary::canonical(std::string_view name) {
    std::string n(name);
    // "Wall", "Wall.json" and "materials/Wall.json" all become "materials/Wall". The size test
    // keeps a bare ".json" from being cut to nothing.
    if (n.size() > 5 && n.ends_with(".json")) n.resize(n.size() - 5);
    if (!n.starts_with("materials/")) n = "materials/" + n;
    return n;
}

MaterialPtr MaterialLibrary::load(const AssetRoots& assets, const std::string& name, Log& log) {
    // Needs a canonical name: substr drops the first ten characters without looking at them, and
    // throws if there are fewer.
    std::string shortName = name.substr(std::string_view("materials/").size());
    std::string why;
    if (!Resources::validName(name, &why)) {
        log.error("material \"" + name + "\": " + why);
        return std::make_shared<Material>(shortName);
    }
    std::filesystem::path file = assets.file(name + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log.error(file.string() + ": material file not found");
        return std::make_shared<Material>(shortName);
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    MaterialPtr m = parseMaterial(text.str(), shortName, file.string(), error);
    if (!m) {
        log.error(error);
        return std::make_shared<Material>(shortName);
    }
    return m;
}

MaterialPtr MaterialLibrary::get(std::string_view name) {
    std::string key = canonical(name);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    MaterialPtr m = load(assets_, key, log_);
    cache_.emplace(key, m);
    return m;
}

void MaterialLibrary::put(const std::string& name, MaterialPtr material) {
    // Replaces only the library's pointer; whoever got the earlier material from get still holds
    // that one.
    cache_[canonical(name)] = std::move(material);
}

MaterialPtr MaterialLibrary::resolve(Engine& engine, std::string_view name) {
    if (auto* lib = engine.system<MaterialLibrary>()) return lib->get(name);
    return load(engine.resources().roots(), canonical(name), engine.log());
}

MaterialLibrary& MaterialLibrary::ensure(Engine& engine) {
    if (auto* lib = engine.system<MaterialLibrary>()) return *lib;
    return EngineHost(engine).addSystem(
        std::make_unique<MaterialLibrary>(engine.resources().roots(), engine.log()));
}

}  // namespace hewn
