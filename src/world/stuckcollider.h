// Marks a collider as a stuck zone that playerstuck switches off briefly.
#pragma once

#include "platform/Component.h"

namespace hewn {

class stuckcollider : public Component {};

}  // namespace hewn
