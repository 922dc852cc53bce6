// The mixer without a device: what it writes for voices, fades, switches and pauses, that the
// sum never clips, and that a mix allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/audio/Mixer.h"

namespace {

// Allocations made on this thread while `counting` is set.
thread_local bool counting = false;
std::atomic<int> allocations{0};

}  // namespace

// Every unaligned form is replaced, so that each allocation and its release meet the same pair
// (malloc and free); gcc sees only the free behind operator delete.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
void* counted(std::size_t n) noexcept {
    if (counting) ++allocations;
    return std::malloc(n ? n : 1);
}
void* countedOrThrow(std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t n) {
    return countedOrThrow(n);
}
void* operator new[](std::size_t n) {
    return countedOrThrow(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return counted(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return counted(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

using hewn::AudioBus;
using hewn::AudioClip;
using hewn::AudioMixer;

constexpr int kRate = 48000;
const int kVoiceRamp = static_cast<int>(AudioMixer::kVoiceFade * kRate);
const int kBusRamp = static_cast<int>(AudioMixer::kBusFade * kRate);

AudioClip constant(float value, int frames, int rate = kRate) {
    return AudioClip{std::vector<float>(static_cast<size_t>(frames), value), rate};
}

// Mono frames of a stereo mix, checking both channels carry the same.
std::vector<float> mixFrames(AudioMixer& m, int frames) {
    std::vector<float> stereo(static_cast<size_t>(frames) * 2);
    m.mix(stereo.data(), frames, 2);
    std::vector<float> mono(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f) {
        EXPECT_EQ(stereo[f * 2], stereo[f * 2 + 1]) << "frame " << f;
        mono[static_cast<size_t>(f)] = stereo[f * 2];
    }
    return mono;
}

float largestStep(const std::vector<float>& s) {
    float most = 0;
    for (size_t i = 1; i < s.size(); ++i) most = std::max(most, std::fabs(s[i] - s[i - 1]));
    return most;
}

TEST(Mixer, TwoVoicesAddUpBetweenTheirFadesAndEndSilent) {
    AudioMixer m(kRate);
    const AudioClip a = constant(0.25f, 4800), b = constant(0.125f, 4800);
    ASSERT_TRUE(m.play(&a, 1, 1));
    ASSERT_TRUE(m.play(&b, 1, 1));
    const auto out = mixFrames(m, 6000);
    EXPECT_LT(std::fabs(out[0]), 0.01f) << "a voice starts at full level: a click";
    for (int f = kVoiceRamp + 1; f < 4800 - kVoiceRamp - 1; ++f)
        ASSERT_NEAR(out[static_cast<size_t>(f)], 0.375f * AudioMixer::kHeadroom, 1e-4f)
            << "frame " << f;
    // Both fade on their way in and out: no step bigger than the ramp's.
    EXPECT_LE(largestStep(out), 0.375f / static_cast<float>(kVoiceRamp));
    for (int f = 4800; f < 6000; ++f) ASSERT_EQ(out[static_cast<size_t>(f)], 0.0f);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(Mixer, AClipLastsAsItsRateAndPitchSay) {
    struct Case {
        int clipRate;
        float pitch;
        int frames;  // output frames it sounds for
    };
    for (const Case c : {Case{kRate, 1, 960}, Case{kRate / 2, 1, 960}, Case{kRate / 2, 2, 480},
                         Case{kRate, 0.5f, 1920}}) {
        SCOPED_TRACE(::testing::Message() << c.clipRate << " Hz at pitch " << c.pitch);
        AudioMixer m(kRate);
        const AudioClip clip = constant(0.5f, c.clipRate / 50, c.clipRate);  // 20 ms
        ASSERT_TRUE(m.play(&clip, 1, c.pitch));
        const auto out = mixFrames(m, 4000);
        int sounding = 0;
        for (float v : out) sounding += v != 0.0f;
        EXPECT_NEAR(sounding, c.frames, 2);
    }
}

// A voice held under a change, and the level the mix must reach within the frames given.
TEST(Mixer, EveryChangeOfLevelIsARampNotAStep) {
    struct Case {
        const char* what;
        void (*change)(AudioMixer&);
        int within;
        float level;
    };
    const Case cases[] = {
        {"sound stops", [](AudioMixer& m) { m.stopBus(AudioBus::Sound); }, kVoiceRamp + 2, 0},
        {"sound switched off", [](AudioMixer& m) { m.setBusGain(AudioBus::Sound, 0); },
         kBusRamp + 2, 0},
        {"paused", [](AudioMixer& m) { m.setPaused(true); }, kBusRamp + 2, 0},
        {"music switched off: sound stays", [](AudioMixer& m) { m.setBusGain(AudioBus::Music, 0); },
         0, 0.5f * AudioMixer::kHeadroom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioMixer m(kRate);
        const AudioClip clip = constant(0.5f, kRate);
        ASSERT_TRUE(m.play(&clip, 1, 1));
        auto before = mixFrames(m, 1000);
        c.change(m);
        auto after = mixFrames(m, 3000);
        std::vector<float> all(before);
        all.insert(all.end(), after.begin(), after.end());
        EXPECT_LE(largestStep(all), 0.5f / static_cast<float>(kVoiceRamp));
        for (size_t f = static_cast<size_t>(c.within); f < after.size(); ++f)
            ASSERT_NEAR(after[f], c.level, 1e-5f) << "frame " << f;
    }
}

TEST(Mixer, APauseHoldsEveryVoiceWhereItIs) {
    AudioMixer m(kRate);
    const AudioClip clip = constant(0.5f, 9600);  // 200 ms
    ASSERT_TRUE(m.play(&clip, 1, 1));
    mixFrames(m, 2000);
    m.setPaused(true);
    mixFrames(m, 48000);  // a second paused: the voice does not run on
    EXPECT_EQ(m.activeVoices(), 1);
    m.setPaused(false);
    const auto out = mixFrames(m, 9600);
    int sounding = 0;
    for (float v : out) sounding += v != 0.0f;
    // What was left after the first frames and the pause's fade-out plays once resumed.
    EXPECT_NEAR(sounding, 9600 - 2000 - kBusRamp, kBusRamp / 4);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(Mixer, ManyLoudVoicesNeverClip) {
    AudioMixer m(kRate);
    AudioClip loud;
    loud.rate = kRate;
    for (int i = 0; i < kRate / 2; ++i)
        loud.samples.push_back(0.9f * std::sin(static_cast<float>(i) * 0.05f));
    for (int v = 0; v < AudioMixer::kVoices; ++v) ASSERT_TRUE(m.play(&loud, 1, 1));
    const auto out = mixFrames(m, kRate / 2);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, AudioMixer::kCeiling + 1e-4f);
    EXPECT_GT(peak, 0.5f) << "the limiter silenced the mix";
}

TEST(Mixer, AMixAllocatesNothing) {
    AudioMixer m(kRate);
    const AudioClip clip = constant(0.3f, kRate / 4);
    AudioClip loop = constant(0.2f, kRate / 10);
    std::vector<float> out(512 * 2);
    // Every kind of command waiting, more plays than voices, a looping voice and a paused stretch.
    m.play(&loop, 1, 1, AudioBus::Music, true);
    for (int v = 0; v < AudioMixer::kVoices + 8; ++v) m.play(&clip, 0.5f, 1.0f + 0.01f * v);
    m.setBusGain(AudioBus::Music, 0.5f);
    allocations = 0;
    counting = true;
    for (int i = 0; i < 40; ++i) {
        if (i == 10) m.setPaused(true);
        if (i == 20) m.setPaused(false);
        if (i == 30) m.stopBus(AudioBus::Sound);
        m.mix(out.data(), 512, 2);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(m.activeVoices(), 1) << "only the music loop goes on";
}

}  // namespace
