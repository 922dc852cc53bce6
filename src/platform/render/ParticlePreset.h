// The built-in particle kinds and their look.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace hewn {

struct ParticlePreset {
    const char* name;
    int count;
    float duration;  // emission time of one run; 0 emits everything at once
    float lifetime;
    float speed;
    float size;
    float radius;   // emitter radius
    float gravity;  // downwards, units / s^2 (negative rises)
    float drag;     // 1 / s
    float spread;   // cone half-angle about the emitter's up axis, degrees
    int shape;      // ParticleShape
    std::vector<Color> colors;
};

// The preset of that kind, or null.
const ParticlePreset* findParticlePreset(std::string_view kind);

}  // namespace hewn
