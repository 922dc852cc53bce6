// A particle effect: a confetti burst, a splash or sparkles, chosen by `kind` in data. Particles
// follow closed-form paths from the moment they are emitted, so nothing is simulated per frame
// and a run without drawing costs nothing. Each play takes one number from the engine's seeded
// random source and draws its particles from a sequence of its own seeded by it, so a seeded
// run gives the same picture every time, drawn or not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/render/RendererDrawable.h"

namespace hewn {

struct ParticlePreset;

class ParticleEffect : public RendererDrawable {
  public:
    std::string kind = "confetti";  // a preset: "confetti", "splash", "sparkles", "chips", ...
    bool playOnAwake = false;
    bool loop = false;
    // Overrides of the kind's own values; negative keeps the kind's value.
    int32_t count = -1;         // particles per run
    float duration = -1;        // seconds of emission per run
    float lifetime = -1;        // seconds a particle lives
    float speed = -1;           // start speed, world units per second
    float size = -1;            // world units
    float radius = -1;          // emitter radius
    float gravityScale = 1;     // times the kind's gravity
    std::vector<Color> colors;  // empty keeps the kind's colours

    static void reflect(FieldTable<ParticleEffect>& t) {
        t.field("kind", &ParticleEffect::kind)
            .field("playOnAwake", &ParticleEffect::playOnAwake)
            .field("loop", &ParticleEffect::loop)
            .field("count", &ParticleEffect::count)
            .field("duration", &ParticleEffect::duration)
            .field("lifetime", &ParticleEffect::lifetime)
            .field("speed", &ParticleEffect::speed)
            .field("size", &ParticleEffect::size)
            .field("radius", &ParticleEffect::radius)
            .field("gravityScale", &ParticleEffect::gravityScale)
            .field("colors", &ParticleEffect::colors);
    }

    // Starts a new run at the current game time; runs already going carry on beside it.
    void play();
    // Ends emission; particles in the air finish their lives.
    void stop();
    // Ends emission and removes every particle at once.
    void clear();
    // Emitting, or a run's particles still in the air (until stop()).
    bool isPlaying() const;
    bool isEmitting() const;
    // Live particles now.
    int particleCount() const;

    void onEnable() override;
    void submit(RendererFrame& frame) override;

    // Resolved values (the kind's preset with this component's overrides).
    struct Settings {
        int count;
        float duration, lifetime, speed, size, radius, gravity, drag, spread;
        int shape;  // ParticleShape
        bool burst;
        std::vector<Color> colors;
    };
    Settings settings() const;

  private:
    struct Run {
        double start = 0;
        double stop = 1e300;  // emission ends here
        uint64_t seed = 0;
    };
    double now() const;
    const ParticlePreset& preset() const;
    template <class F>
    void forEachLive(double t, F&& f) const;

    std::vector<Run> runs_;
    uint64_t plays_ = 0;
    bool playing_ = false;
    mutable bool warnedKind_ = false;
};

}  // namespace hewn
