// A scene's match manager: its level lists, its characters and houses, each level it places.
#pragma once

#include <string>
#include <vector>

namespace hewn {
class Engine;
class GameObject;
class Gamemanager;
}  // namespace hewn

namespace hewn::app {

void checkMatch(Engine& engine, const std::string& sceneName, Gamemanager& manager,
                const std::vector<GameObject*>& sceneRoots, std::vector<std::string>& problems);

}  // namespace hewn::app
