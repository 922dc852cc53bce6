// Rebuilds the navigation mesh through the match manager when the level starts.
#include "world/buildnavemesh.h"

#include "match/Gamemanager.h"
#include "platform/core/Scene.h"

namespace hewn {

void buildnavemesh::start() {
    if (auto* manager = scene().findObjectOfType<Gamemanager>()) manager->Buildnavmesh();
}

}  // namespace hewn
