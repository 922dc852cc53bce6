// Marks a collider as a stuck zone that playerstuck switches off briefly.
#pragma once

#include "platform/core/Component.h"

namespace hewn {

class stuckcollider : public Component {};

}  // namespace hewn
