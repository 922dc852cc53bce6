// Game-level content checks; each game area adds its rules here as it lands.
#include "app/Checks.h"

#include "platform/Engine.h"

namespace hewn::app {

void checkScene(Engine& engine, const std::string& name, const Prototype& scene,
                std::vector<std::string>& problems) {
    (void)engine;
    (void)name;
    (void)scene;
    (void)problems;
}

void checkDataFile(Engine& engine, const std::string& name, const std::string& text,
                   std::vector<std::string>& problems) {
    (void)engine;
    (void)name;
    (void)text;
    (void)problems;
}

}  // namespace hewn::app
