// Places parsed scene and template files into the running scene.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace hewn {

class Engine;
class GameObject;
class Transform;
struct Pose;

class SceneLoader {
  public:
    // Creates the template's objects, applies fields and references, then activates them so
    // that every awake of the batch runs in file order.
    static GameObject& instantiate(Engine& engine, const Prototype& proto, const Pose* pose,
                                   Transform* parent);
    static void instantiateScene(Engine& engine, const Prototype& scene);
    // Places the objects with their fields and references set, but never activates them: no
    // callback runs. Tools inspect content this way (the level validator).
    static std::vector<GameObject*> instantiateInert(Engine& engine, const Prototype& proto);
    // A copy of a live object and its descendants: the same registered components with their
    // current field values; references into the copied hierarchy point into the copy.
    static GameObject& clone(Engine& engine, GameObject& original, const Pose* pose,
                             Transform* parent);
    static const std::string& nameOf(const Prototype& proto);
};

}  // namespace hewn
