// The field a level stands on: its edge and raised ground, its planting places, its stuck zones.
#pragma once

#include <string>
#include <vector>

namespace hewn {
class Engine;
class GameObject;
}  // namespace hewn

namespace hewn::app {

// The field needs a wall along each edge and a guard that puts back whoever still falls under it;
// trees planted on raised ground need a working flight of stairs up there.
void checkFieldAndStairs(const std::string& file, const std::vector<GameObject*>& roots,
                         const GameObject* ground, std::vector<std::string>& problems);

// Every planting position must be claimable from every house: a navigation path from the
// house's delivery point that ends where a character touches the tree's trigger. A rival sent
// to a tree it can never claim runs on the spot.
void checkPlantingReach(Engine& engine, const std::string& file,
                        const std::vector<GameObject*>& sceneRoots,
                        const std::vector<GameObject*>& roots, const GameObject* ground,
                        std::vector<std::string>& problems);

// A level needs stuck zones, each a solid collider a character can reach on the field.
void checkStuckZones(const std::string& file, const std::vector<GameObject*>& roots,
                     const GameObject* ground, std::vector<std::string>& problems);

}  // namespace hewn::app
