// Content checks beyond the file format: the game's own rules for levels and data files, one file
// per topic (scene, match, field, data).
#pragma once

#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace hewn {
class Engine;
}

namespace hewn::app {

// Places the scene in a scratch engine and checks what the match needs.
void checkScene(Engine& engine, const std::string& name, const Prototype& scene,
                std::vector<std::string>& problems);
// Files that are neither scenes nor templates (names lists, animators, configuration).
void checkDataFile(Engine& engine, const std::string& name, const std::string& text,
                   std::vector<std::string>& problems);

}  // namespace hewn::app
