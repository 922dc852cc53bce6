// Particle runs: emission times, closed-form flight under gravity and drag, and draw items.
#include "platform/render/ParticleEffect.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/ParticlePreset.h"
#include "platform/render/RendererFrame.h"

namespace hewn {

namespace {
// Computes where each particle is from the time alone: a run stores just a start, a stop and a
// seed, and the rest is worked out afresh on each query. play() adds a run, stop() caps the
// emission of the runs and clear() drops them. forEachLive walks the runs and hands over each
// particle alive at a given time, for particleCount to count and submit to place and draw.
// Settings are read anew on each walk, so changing a field also alters particles already in the
// air.
uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
// A fixed number in [0, 1) for (seed, particle, draw): the same every time it is asked.
float unit(uint64_t seed, uint64_t particle, uint64_t draw) {
    // Each random property of a particle has its own draw number, 0 and 1 in forEachLive and 2 to
    // 13 in submit; two properties sharing a number would vary together.
    uint64_t h = mix(seed ^ mix(particle * 0x100000001B3ull + draw));
    // The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24 and never rounds up
    // to 1.
    return static_cast<float>(h >> 40) / static_cast<float>(1ull << 24);
}
constexpr int kMaxRuns = 8;
}  // namespace

const ParticlePreset& ParticleEffect::preset() const {
    if (const ParticlePreset* p = findParticlePreset(kind)) return *p;
    if (!warnedKind_) {
        warnedKind_ = true;
        engine().log().error("ParticleEffect on \"" + gameObject().name() +
                             "\": field \"kind\": \"" + kind +
                             "\" is not confetti, splash or sparkles; drawing sparkles");
    }
    return *findParticlePreset("sparkles");
}

ParticleEffect::Settings ParticleEffect::settings() const {
    const ParticlePreset& p = preset();
    Settings s;
    // Zero is a real override for count, duration, speed and radius, but lifetime and size must be
    // above zero to replace the preset: duration 0 turns sparkles into a burst.
    s.count = count >= 0 ? count : p.count;
    s.duration = duration >= 0 ? duration : p.duration;
    s.lifetime = lifetime > 0 ? lifetime : p.lifetime;
    s.speed = speed >= 0 ? speed : p.speed;
    s.size = size > 0 ? size : p.size;
    s.radius = radius >= 0 ? radius : p.radius;
    s.gravity = p.gravity * gravityScale;
    s.drag = p.drag;
    s.spread = p.spread;
    s.shape = p.shape;
    s.burst = s.duration <= 0;
    s.colors = colors.empty() ? p.colors : colors;
    // submit takes a colour index modulo this size, so it must not be zero.
    if (s.colors.empty()) s.colors.push_back({1, 1, 1, 1});
    return s;
}

double ParticleEffect::now() const {
    return engine().time().time;
}

void ParticleEffect::play() {
    double t = now();
    Settings s = settings();
    // Runs whose particles have all landed are done.
    std::erase_if(runs_, [&](const Run& r) {
        double end = std::min(r.stop, loop ? 1e300 : r.start + s.duration);
        return t > end + s.lifetime * 1.2;
    });
    // Runs are in start order, so the first is the oldest; it goes even if its particles are still
    // in the air.
    if (static_cast<int>(runs_.size()) >= kMaxRuns) runs_.erase(runs_.begin());
    ++plays_;
    // Each run's sequence comes from the seeded source, so a seeded run draws the same picture.
    runs_.push_back({t, 1e300, engine().random().next()});
    playing_ = true;
}

void ParticleEffect::stop() {
    double t = now();
    // Taking the minimum keeps an earlier stop, so a second stop() does not let a stopped run emit
    // again.
    for (Run& r : runs_) r.stop = std::min(r.stop, t);
    playing_ = false;
}

void ParticleEffect::clear() {
    runs_.clear();
    playing_ = false;
}

bool ParticleEffect::isEmitting() const {
    if (!playing_ || runs_.empty()) return false;
    return loop || now() < runs_.back().start + std::max(settings().duration, 0.0f) + kTimeEpsilon;
}

bool ParticleEffect::isPlaying() const {
    if (!playing_ || runs_.empty()) return false;
    if (loop) return true;
    Settings s = settings();
    return now() < runs_.back().start + std::max(s.duration, 0.0f) + s.lifetime * 1.2;
}

void ParticleEffect::onEnable() {
    // Each activation of the object replays it, like an effect placed in the level.
    if (playOnAwake) play();
}

template <class F>
void ParticleEffect::forEachLive(double t, F&& f) const {
    Settings s = settings();
    if (s.count <= 0) return;
    // A looping burst has no duration to repeat by, so it repeats after the longest life, which
    // also keeps the division by cycle away from zero.
    double cycle = s.burst ? s.lifetime * 1.2 : s.duration;
    double maxLife = s.lifetime * 1.2;
    for (const Run& r : runs_) {
        double since = t - r.start;
        if (since < 0) continue;
        long firstCycle = 0, lastCycle = 0;
        if (loop) {
            lastCycle = static_cast<long>(std::floor(since / cycle));
            // Older cycles can have no live particle left. With sparkles (duration 1, lifetime
            // 0.7, longest life 0.84) and 2.5 s since the start, only cycles 1 and 2 are walked.
            firstCycle = std::max(0L, static_cast<long>(std::floor((since - maxLife) / cycle)));
        }
        for (long c = firstCycle; c <= lastCycle; ++c)
            for (int i = 0; i < s.count; ++i) {
                uint64_t id = static_cast<uint64_t>(c) * 1000003ull + static_cast<uint64_t>(i);
                double spawn = r.start + static_cast<double>(c) * cycle +
                               (s.burst ? 0.04 * unit(r.seed, id, 0)
                                        : s.duration * static_cast<double>(i) / s.count);
                // stop() only withholds particles not yet emitted; those spawned before it go on
                // to the end of their life.
                if (spawn >= r.stop || spawn > t) continue;
                float life = s.lifetime * (0.8f + 0.4f * unit(r.seed, id, 1));
                auto age = static_cast<float>(t - spawn);
                if (age >= life) continue;
                f(s, r.seed, id, age, life);
            }
    }
}

int ParticleEffect::particleCount() const {
    int n = 0;
    forEachLive(now(), [&](const Settings&, uint64_t, uint64_t, float, float) { ++n; });
    return n;
}

void ParticleEffect::submit(RendererFrame& frame) {
    if (runs_.empty()) return;
    // The emitter's current place and turn apply to all its particles, so those in flight move
    // along with it.
    Vec3 origin = transform().position();
    Quat rot = transform().rotation();
    forEachLive(frame.time(), [&](const Settings& s, uint64_t seed, uint64_t id, float age,
                                  float life) {
        // Start direction in a cone about the emitter's up axis.
        float cosMax = std::cos(s.spread * kDeg2Rad);
        // An even spread of the cosine covers the cone's cap evenly; with spread 180 cosMax is -1
        // and the whole sphere is reached.
        float cosT = 1 - unit(seed, id, 2) * (1 - cosMax);
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        float phi = 2 * kPi * unit(seed, id, 3);
        Vec3 dir = rot * Vec3{sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
        float speed0 = s.speed * (0.6f + 0.4f * unit(seed, id, 4));
        // The square root spreads starts evenly over the disc's area: a draw of 0.25 lands at half
        // the radius.
        float rr = s.radius * std::sqrt(unit(seed, id, 5));
        float phi2 = 2 * kPi * unit(seed, id, 6);
        Vec3 start = origin + rot * Vec3{rr * std::cos(phi2), 0, rr * std::sin(phi2)};
        // Linear drag k and gravity g: x(a) = (v0 + g/k)(1 - e^-ka)/k - (g/k) a.
        Vec3 v0 = dir * speed0;
        Vec3 g{0, -s.gravity, 0};
        Vec3 offset;
        // The drag formula divides by k, so near zero the plain parabola takes over.
        if (s.drag > 1e-3f) {
            float k = s.drag;
            float e = (1 - std::exp(-k * age)) / k;
            offset = (v0 + g / k) * e - g * (age / k);
        } else {
            offset = v0 * age + g * (0.5f * age * age);
        }
        float lifeT = age / life;
        ParticleDrawItem p;
        p.position = start + offset;
        p.shape = static_cast<ParticleShape>(s.shape);
        p.color =
            s.colors[static_cast<size_t>(unit(seed, id, 7) * static_cast<float>(s.colors.size())) %
                     s.colors.size()];
        float sizeJitter = 0.75f + 0.5f * unit(seed, id, 8);
        switch (p.shape) {
            case ParticleShape::Flake:
                p.size = s.size * sizeJitter;
                p.axis = Vec3{unit(seed, id, 9) - 0.5f, unit(seed, id, 10) - 0.5f,
                              unit(seed, id, 11) - 0.5f}
                             .normalized();
                if (p.axis.lengthSquared() < 0.5f) p.axis = Vec3::up();
                p.angle = age * (6 + 8 * unit(seed, id, 12)) * (unit(seed, id, 13) < 0.5f ? -1 : 1);
                break;
            case ParticleShape::Disc:
                p.size = s.size * sizeJitter * (1 - 0.7f * lifeT);
                break;
            case ParticleShape::Star:
                // Grows from nothing to full size at mid-life and shrinks back to nothing.
                p.size = s.size * sizeJitter * std::sin(kPi * lifeT);
                p.angle = age * 2.0f;
                break;
        }
        // Fade over the last quarter of life.
        if (lifeT > 0.75f) p.color.a *= (1 - lifeT) / 0.25f;
        frame.particles.push_back(p);
    });
}

}  // namespace hewn
