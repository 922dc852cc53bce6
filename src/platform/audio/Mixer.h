// The mixer an audio device's thread pulls from: a fixed set of voices, commands from the game
// thread through a lock-free ring, and short gain ramps so that nothing starts, stops, switches
// or pauses on a click. The mix never allocates, locks or waits.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace hewn {

// Mono samples at their own rate. Whoever plays a clip keeps it alive while the mixer runs.
struct AudioClip {
    std::vector<float> samples;
    int rate = 22050;
};

enum class AudioBus : uint8_t { Sound, Music };

class AudioMixer {
  public:
    static constexpr int kVoices = 32;
    static constexpr uint32_t kQueue = 256;  // commands between two mixes
    // Ramps, in seconds: a voice's start and stop, a switch of a bus, pause, the music's
    // cross-fade.
    static constexpr float kVoiceFade = 0.004f;
    static constexpr float kBusFade = 0.02f;
    static constexpr float kMusicFade = 0.3f;
    // The mix's gain: two effects at their peaks together still fit under the ceiling.
    static constexpr float kHeadroom = 0.6f;
    // The loudest a mixed sample may be; above it the limiter turns the mix down.
    static constexpr float kCeiling = 0.95f;

    explicit AudioMixer(int outputRate = 48000) : rate_(outputRate) {}
    // Only before a device starts pulling.
    void setOutputRate(int rate) { rate_ = rate; }
    int outputRate() const { return rate_; }

    // Game thread. Each returns false when the queue is full and the command is dropped.
    bool play(const AudioClip* clip, float volume, float pitch, AudioBus bus = AudioBus::Sound,
              bool loop = false);
    // Fades out every voice of the bus (the music's over the cross-fade).
    bool stopBus(AudioBus bus);
    bool setBusGain(AudioBus bus, float gain);
    // A paused mix fades to silence and holds every voice where it is.
    bool setPaused(bool paused);

    // Audio thread: fills frames * channels interleaved samples, the same on every channel.
    void mix(float* out, int frames, int channels);

    // The audio thread's state, for a test between mixes.
    int activeVoices() const;

  private:
    enum class Op : uint8_t { Play, StopBus, BusGain, Pause };
    struct Command {
        Op op = Op::Play;
        AudioBus bus = AudioBus::Sound;
        bool flag = false;  // loop, or paused
        const AudioClip* clip = nullptr;
        float volume = 1, pitch = 1;
    };
    struct Voice {
        const AudioClip* clip = nullptr;
        double pos = 0, step = 1;
        float volume = 1;
        float gain = 0, target = 1, ramp = 0;  // the fade: per-sample change toward target
        uint32_t serial = 0;
        AudioBus bus = AudioBus::Sound;
        bool loop = false;
    };
    struct Ramp {
        float value = 1, target = 1;
        void toward(float step) {
            if (value < target)
                value = value + step < target ? value + step : target;
            else if (value > target)
                value = value - step > target ? value - step : target;
        }
    };

    bool push(const Command& c);
    void apply(const Command& c);
    float sampleOf(Voice& v);

    int rate_;
    std::array<Command, kQueue> queue_{};
    std::atomic<uint32_t> head_{0};  // written by the game thread
    std::atomic<uint32_t> tail_{0};  // written by the audio thread
    std::array<Voice, kVoices> voices_{};
    std::array<Ramp, 2> buses_{};
    Ramp master_;
    bool paused_ = false;
    float limiter_ = 1;
    uint32_t serial_ = 0;
};

}  // namespace hewn
