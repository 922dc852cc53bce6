// Places parsed scene and template files into the running scene.
#pragma once

#include <string>

#include "platform/Fields.h"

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
    static const std::string& nameOf(const Prototype& proto);
};

}  // namespace hewn
