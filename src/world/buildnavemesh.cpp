// Rebuilds the navigation mesh through the match manager when the level starts.
#include "world/buildnavemesh.h"

namespace hewn {

void buildnavemesh::start() {}

}  // namespace hewn
