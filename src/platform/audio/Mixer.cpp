// The mixer: commands drained at the top of each mix, then voices summed frame by frame with
// their fades, the buses' switches, the pause ramp and a limiter that keeps the sum unclipped.
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace hewn {

namespace {
constexpr float kLimiterRelease = 0.1f;  // seconds for the limiter to come back up
}

bool AudioMixer::push(const Command& c) {
    const uint32_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) >= kQueue) return false;
    queue_[head % kQueue] = c;
    head_.store(head + 1, std::memory_order_release);
    return true;
}

bool AudioMixer::play(const AudioClip* clip, float volume, float pitch, AudioBus bus, bool loop) {
    if (!clip || clip->samples.empty() || clip->rate <= 0 || !(pitch > 0)) return false;
    Command c;
    c.op = Op::Play;
    c.bus = bus;
    c.flag = loop;
    c.clip = clip;
    c.volume = std::clamp(volume, 0.0f, 1.0f);
    c.pitch = pitch;
    return push(c);
}

bool AudioMixer::stopBus(AudioBus bus) {
    Command c;
    c.op = Op::StopBus;
    c.bus = bus;
    return push(c);
}

bool AudioMixer::setBusGain(AudioBus bus, float gain) {
    Command c;
    c.op = Op::BusGain;
    c.bus = bus;
    c.volume = std::clamp(gain, 0.0f, 1.0f);
    return push(c);
}

bool AudioMixer::setPaused(bool paused) {
    Command c;
    c.op = Op::Pause;
    c.flag = paused;
    return push(c);
}

void AudioMixer::apply(const Command& c) {
    const bool music = c.bus == AudioBus::Music;
    const float fade = 1.0f / ((music ? kMusicFade : kVoiceFade) * static_cast<float>(rate_));
    switch (c.op) {
        case Op::Play: {
            auto free = std::find_if(voices_.begin(), voices_.end(),
                                     [](const Voice& v) { return v.clip == nullptr; });
            // Every voice busy: the new sound is dropped rather than cutting one off mid-way.
            if (free == voices_.end()) return;
            Voice& v = *free;
            v.clip = c.clip;
            v.pos = 0;
            v.step = static_cast<double>(c.pitch) * c.clip->rate / rate_;
            v.volume = c.volume;
            v.gain = 0;
            v.target = 1;
            v.ramp = fade;
            v.serial = ++serial_;
            v.bus = c.bus;
            v.loop = c.flag;
            return;
        }
        case Op::StopBus:
            for (Voice& v : voices_) {
                if (!v.clip || v.bus != c.bus) continue;
                v.target = 0;
                v.ramp = fade;
            }
            return;
        case Op::BusGain:
            buses_[static_cast<size_t>(c.bus)].target = c.volume;
            return;
        case Op::Pause:
            paused_ = c.flag;
            master_.target = c.flag ? 0.0f : 1.0f;
            return;
    }
}

float AudioMixer::sampleOf(Voice& v) {
    const std::vector<float>& s = v.clip->samples;
    const size_t n = s.size();
    const auto i = static_cast<size_t>(v.pos);
    const auto frac = static_cast<float>(v.pos - static_cast<double>(i));
    const float a = s[i];
    const float b = i + 1 < n ? s[i + 1] : (v.loop ? s[0] : 0.0f);
    float out = a + (b - a) * frac;
    if (!v.loop) {
        // The last few milliseconds fade whatever the clip ends on.
        const double left = (static_cast<double>(n) - v.pos) / v.step;
        const double edge = kVoiceFade * rate_;
        if (left < edge) out *= static_cast<float>(left / edge);
    }
    v.pos += v.step;
    if (v.pos >= static_cast<double>(n)) {
        if (v.loop)
            v.pos = std::fmod(v.pos, static_cast<double>(n));
        else
            v.clip = nullptr;
    }
    return out;
}

void AudioMixer::mix(float* out, int frames, int channels) {
    for (uint32_t t = tail_.load(std::memory_order_relaxed);
         t != head_.load(std::memory_order_acquire); ++t) {
        apply(queue_[t % kQueue]);
        tail_.store(t + 1, std::memory_order_release);
    }
    const float busStep = 1.0f / (kBusFade * static_cast<float>(rate_));
    const float release = 1.0f / (kLimiterRelease * static_cast<float>(rate_));
    for (int f = 0; f < frames; ++f) {
        master_.toward(busStep);
        if (paused_ && master_.value <= 0.0f) {
            // Held: every voice stays where it is until the pause ends.
            std::fill(out + static_cast<size_t>(f) * channels,
                      out + static_cast<size_t>(frames) * channels, 0.0f);
            return;
        }
        for (Ramp& b : buses_) b.toward(busStep);
        float sum = 0;
        for (Voice& v : voices_) {
            if (!v.clip) continue;
            const float gain = v.volume * v.gain * buses_[static_cast<size_t>(v.bus)].value;
            sum += sampleOf(v) * gain;
            if (v.gain < v.target)
                v.gain = std::min(v.target, v.gain + v.ramp);
            else if (v.gain > v.target)
                v.gain = std::max(v.target, v.gain - v.ramp);
            if (v.target <= 0.0f && v.gain <= 0.0f) v.clip = nullptr;
        }
        sum *= master_.value * kHeadroom;
        // Many loud voices at once: the limiter turns the mix down at once and lets it back up
        // slowly, and the clamp guards what is left.
        limiter_ = std::min(1.0f, limiter_ + release);
        if (std::fabs(sum) * limiter_ > kCeiling) limiter_ = kCeiling / std::fabs(sum);
        const float y = std::clamp(sum * limiter_, -1.0f, 1.0f);
        for (int c = 0; c < channels; ++c) out[static_cast<size_t>(f) * channels + c] = y;
    }
}

int AudioMixer::activeVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [](const Voice& v) { return v.clip != nullptr; }));
}

}  // namespace hewn
