// Confetti in the characters' colours, a white-blue splash, golden sparkles, wood chips, dust and
// a knock-down's stars.
#include "platform/render/ParticlePreset.h"

#include "platform/render/RendererFrame.h"

namespace hewn {

namespace {
const std::vector<ParticlePreset>& presets() {
    static const std::vector<ParticlePreset> kPresets = {
        {"confetti",
         90,
         0,
         2.6f,
         9.0f,
         0.22f,
         0.3f,
         7.0f,
         1.6f,
         30,
         static_cast<int>(ParticleShape::Flake),
         {{0.20f, 0.45f, 0.95f, 1},
          {1.00f, 0.55f, 0.10f, 1},
          {1.00f, 0.85f, 0.15f, 1},
          {0.60f, 0.30f, 0.85f, 1},
          {0.10f, 0.75f, 0.70f, 1},
          {1.00f, 0.45f, 0.70f, 1}}},
        {"splash",
         48,
         0,
         0.9f,
         6.5f,
         0.28f,
         0.6f,
         14.0f,
         0.8f,
         65,
         static_cast<int>(ParticleShape::Disc),
         {{1, 1, 1, 0.95f}, {0.75f, 0.90f, 1.0f, 0.95f}, {1.0f, 0.95f, 0.70f, 0.95f}}},
        {"sparkles",
         36,
         1.0f,
         0.7f,
         1.2f,
         0.35f,
         0.7f,
         -1.5f,
         1.0f,
         180,
         static_cast<int>(ParticleShape::Star),
         {{1.0f, 0.92f, 0.45f, 1}, {1, 1, 1, 1}, {1.0f, 0.80f, 0.30f, 1}}},
        // Wood chips off a strike: a few heavy flakes in the logs' browns and cut-end cream.
        {"chips",
         10,
         0,
         0.8f,
         4.5f,
         0.16f,
         0.25f,
         16.0f,
         1.0f,
         70,
         static_cast<int>(ParticleShape::Flake),
         {{0.62f, 0.40f, 0.20f, 1}, {0.80f, 0.60f, 0.35f, 1}, {0.95f, 0.85f, 0.62f, 1}}},
        // A puff of sandy dust, low and wide: a stack landing on a house.
        {"dust",
         16,
         0,
         0.7f,
         3.0f,
         0.34f,
         0.8f,
         2.0f,
         3.0f,
         85,
         static_cast<int>(ParticleShape::Disc),
         {{0.93f, 0.86f, 0.68f, 0.9f}, {1, 0.97f, 0.88f, 0.9f}}},
        // A knock-down: a quick ring of white and yellow stars.
        {"hit",
         14,
         0,
         0.45f,
         6.0f,
         0.42f,
         0.3f,
         0.0f,
         5.0f,
         90,
         static_cast<int>(ParticleShape::Star),
         {{1, 1, 1, 1}, {1.0f, 0.90f, 0.35f, 1}}},
    };
    return kPresets;
}
}  // namespace

const ParticlePreset* findParticlePreset(std::string_view kind) {
    for (const ParticlePreset& p : presets())
        if (kind == p.name) return &p;
    return nullptr;
}

}  // namespace hewn
