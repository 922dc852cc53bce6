// The shared materials of assets/materials, loaded by name once and handed out to renderers.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/content/AssetRoots.h"
#include "platform/core/EngineSystem.h"
#include "platform/render/Material.h"

namespace hewn {

class Log;
class Engine;

class MaterialLibrary : public EngineSystem {
  public:
    MaterialLibrary(AssetRoots assets, Log& log);

    // "materials/Wall" or "Wall" reads assets/materials/Wall.json. A missing or bad file is
    // reported on the log (file and field) and yields a plain white material of that name,
    // kept so that the error shows once.
    MaterialPtr get(std::string_view name);
    // Adds or replaces a shared material (tests, generated content).
    void put(const std::string& name, MaterialPtr material);

    // The engine's library when it has one; otherwise the material is read afresh, unshared.
    static MaterialPtr resolve(Engine& engine, std::string_view name);
    // Adds a library to the engine unless it has one.
    static MaterialLibrary& ensure(Engine& engine);

  private:
    static std::string canonical(std::string_view name);
    static MaterialPtr load(const AssetRoots& assets, const std::string& name, Log& log);

    AssetRoots assets_;
    Log& log_;
    std::map<std::string, MaterialPtr, std::less<>> cache_;
};

}  // namespace hewn
