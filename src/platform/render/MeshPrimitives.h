// Procedural low-poly primitives. Each fits the unit cube centred on the origin: box and
// bevelbox 1 x 1 x 1; cylinder, cone and capsule stand along Y, 1 high (cylinder and cone 1
// across, capsule 0.5 across); sphere 1 across; plane 1 x 1 on XZ facing up; quad 1 x 1 on XY
// facing -Z (towards a camera that looks along +Z).
#pragma once

#include <optional>
#include <string_view>

#include "platform/render/Mesh.h"

namespace hewn {

Mesh makeBox();
// A box with its edges cut at `bevel` (0.08 reads well at phone size).
Mesh makeBevelBox(float bevel = 0.08f);
Mesh makeCylinder(int segments = 16);
Mesh makeCone(int segments = 16);
Mesh makeSphere(int rings = 10, int segments = 16);
Mesh makeCapsule(int rings = 6, int segments = 16);
Mesh makePlane();
Mesh makeQuad();

// The primitive of that name ("box", "bevelbox", "cylinder", "cone", "sphere", "capsule",
// "plane", "quad"), or nothing.
std::optional<Mesh> makePrimitive(std::string_view name);

}  // namespace hewn
