// Meshes by name: the procedural primitives, and models composed of them in assets/models.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/AssetRoots.h"
#include "platform/render/Mesh.h"

namespace hewn {

class Log;

using MeshPtr = std::shared_ptr<const Mesh>;

class MeshLibrary {
  public:
    MeshLibrary(AssetRoots assets, Log& log);

    // "box", "cylinder", ... or "models/Log" (assets/models/Log.json). A missing or bad model is
    // reported on the log, naming the file and the field, and draws as a box.
    MeshPtr get(std::string_view name);

    // Builds a model from its JSON text; parts name primitives or other models. On failure
    // returns null and fills `error` (naming `source` and the field).
    MeshPtr parseModel(std::string_view jsonText, std::string_view source, std::string& error);

  private:
    MeshPtr loadModel(const std::string& name, std::string& error);

    AssetRoots assets_;
    Log& log_;
    std::map<std::string, MeshPtr, std::less<>> cache_;
    std::vector<std::string> loading_;  // models being read, to catch a model that holds itself
};

}  // namespace hewn
