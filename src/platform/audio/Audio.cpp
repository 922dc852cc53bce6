// The audio facade: names checked against assets/sounds/, the trace and the record, the
// switches, and the commands the mixer receives once a device pulls from it.
#include "platform/audio/Audio.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/content/Resources.h"
#include "platform/core/Engine.h"

namespace hewn {

namespace {

constexpr const char* kFolder = "sounds";
// One effect repeats at most this often (real time, so that the controls of a paused game still
// click): a burst of deliveries is heard as a run of notes, not a buzz.
constexpr double kMinRepeat = 0.08;

// Bytes 44 AC 00 00 give 0xAC44, 44100. The top byte is cast before its shift because it would
// otherwise promote to int, where 0x80 or more shifted by 24 does not fit.
uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

// Walks the file chunk by chunk and stops at the first "data" chunk it can use. `out` is written
// only once the format has been accepted, and `why` is worded to follow the file's name in a log
// line.
bool readWav(const std::string& path, AudioClip& out, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return false;
    }
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        why = "is not a WAV file";
        return false;
    }
    int channels = 0, rate = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = le32(&b[at + 4]);
        const size_t body = at + 8;
        // Compared by subtraction, so a huge size cannot wrap the sum. A chunk claiming more bytes
        // than remain ends the walk, and the file is reported as having no samples.
        if (size > b.size() - body) break;
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16) {
            if (le16(&b[body]) != 1) {
                why = "is not PCM";
                return false;
            }
            channels = le16(&b[body + 2]);
            rate = static_cast<int>(le32(&b[body + 4]));
            bits = le16(&b[body + 14]);
        } else if (std::memcmp(&b[at], "data", 4) == 0) {
            // `bits` stays 0 until a "fmt " chunk has been read, so samples that come first are
            // refused here too.
            if (bits != 16 || channels < 1 || rate <= 0) {
                why = "is not 16-bit PCM (or its format comes after its samples)";
                return false;
            }
            // Rounds down to whole frames: 10 bytes of stereo make 2 frames, and the last 2 bytes
            // are ignored.
            const size_t frames = size / (2u * static_cast<size_t>(channels));
            out.rate = rate;
            out.samples.assign(frames, 0.0f);
            for (size_t f = 0; f < frames; ++f) {
                float sum = 0;
                for (int c = 0; c < channels; ++c) {
                    // The cast restores the sign: 0x8000 becomes -32768 and so -1.0, while 0x7FFF
                    // ends just under 1.0.
                    const auto v = static_cast<int16_t>(
                        le16(&b[body + (f * static_cast<size_t>(channels) + c) * 2]));
                    sum += static_cast<float>(v) / 32768.0f;
                }
                out.samples[f] = sum / static_cast<float>(channels);
            }
            return true;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: a body at 20 of
        // size 5 puts the next header at 26.
        at = body + size + (size & 1);
    }
    why = "has no samples";
    return false;
}

Audio::Audio(Engine& engine) : engine_(engine) {
    for (const std::string& rel : engine.resources().roots().list(kFolder)) {
        const std::filesystem::path file(rel);
        if (file.extension() == ".wav") names_.insert(file.stem().string());
    }
}

Audio::~Audio() {
    device_.reset();
}

// Null for a name whose file was not loaded, which the mixer's `play` refuses. The pointer stays
// good while voices hold it, since map entries do not move.
const AudioClip* Audio::clip(const std::string& name) {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

void Audio::attachDevice(std::unique_ptr<AudioDevice> device) {
    // Read while nothing pulls yet: the map never changes once the device runs.
    for (const std::string& name : names_) {
        AudioClip c;
        std::string why;
        const auto file =
            engine_.resources().roots().file(std::string(kFolder) + "/" + name + ".wav");
        if (readWav(file.string(), c, why))
            clips_.emplace(name, std::move(c));
        else
            engine_.log().warning("sounds/" + name + ".wav " + why);
    }
    // Until now the switches and the pause were only remembered, as nothing drained the queue.
    // They are queued ahead of the music, so they apply before its voice starts.
    mixer_.setBusGain(AudioBus::Sound, soundOn_ ? 1.0f : 0.0f);
    mixer_.setBusGain(AudioBus::Music, musicOn_ ? 1.0f : 0.0f);
    mixer_.setPaused(paused_);
    device_ = std::move(device);
    startMusic();
}

void Audio::play(std::string_view name, float volume, float pitch) {
    if (!soundOn_) return;
    const std::string key(name);
    if (!has(key)) {
        if (reported_.insert(key).second)
            engine_.log().warning("sound " + key + ": no file sounds/" + key + ".wav");
        return;
    }
    Played& p = played_[key];
    const double now = engine_.time().unscaledTime;
    // A refused call leaves `at` alone, so requests every 50 ms play at 0, 100 and 200 ms. The
    // count test lets the first play through, whatever the clock says.
    if (p.count > 0 && now - p.at < kMinRepeat - kTimeEpsilon) return;
    p.at = now;
    ++p.count;
    p.pitch = pitch;
    if (pitch == 1.0f)
        engine_.trace().event("sound", {{"name", key}});
    else
        engine_.trace().event("sound", {{"name", key}, {"pitch", pitch}});
    // Trace and count are already done, so they read the same with or without a device.
    if (device_) mixer_.play(clip(key), volume, pitch);
}

void Audio::playMusic(std::string_view name) {
    if (name == music_) return;
    music_ = std::string(name);
    if (musicOn_) engine_.trace().event("music", {{"name", music_}});
    startMusic();
}

void Audio::startMusic() {
    if (!device_) return;
    // Order matters: the stop fades only voices already playing, then the new one rises from zero
    // over the same time. Reversed, the new music would fade out as well.
    mixer_.stopBus(AudioBus::Music);
    if (const AudioClip* c = clip(music_)) mixer_.play(c, 1.0f, 1.0f, AudioBus::Music, true);
}

void Audio::setSoundOn(bool on) {
    soundOn_ = on;
    if (device_) mixer_.setBusGain(AudioBus::Sound, on ? 1.0f : 0.0f);
}

void Audio::setMusicOn(bool on) {
    // Tested before the flag changes, so only a real switch from off to on is traced.
    if (on && !musicOn_ && !music_.empty()) engine_.trace().event("music", {{"name", music_}});
    musicOn_ = on;
    // The loop goes on under a silent bus, so switching back picks it up where it is.
    if (device_) mixer_.setBusGain(AudioBus::Music, on ? 1.0f : 0.0f);
}

void Audio::setPaused(bool paused) {
    paused_ = paused;
    if (device_) mixer_.setPaused(paused);
}

int Audio::count(std::string_view name) const {
    auto it = played_.find(name);
    return it == played_.end() ? 0 : it->second.count;
}

float Audio::lastPitch(std::string_view name) const {
    auto it = played_.find(name);
    return it == played_.end() ? 0.0f : it->second.pitch;
}

void playSound(Engine& engine, std::string_view name, float volume, float pitch) {
    if (Audio* a = engine.system<Audio>()) a->play(name, volume, pitch);
}

void playMusic(Engine& engine, std::string_view name) {
    if (Audio* a = engine.system<Audio>()) a->playMusic(name);
}

}  // namespace hewn
