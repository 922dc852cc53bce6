// Sound effects and music by name (assets/sounds/<name>.wav), with the player's switches for
// sound and music and a pause. Every effect played is traced as {"ev":"sound","name":...};
// a device (the SDL backend, in a window's run) makes it heard through the mixer.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/audio/Mixer.h"
#include "platform/core/EngineSystem.h"

namespace hewn {

// What pulls from the mixer: the backend's device. Closing it stops the pulls.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
};

struct AudioOptions {
    // Open the machine's audio device; headless runs never do.
    bool device = false;
};

class Audio : public EngineSystem {
  public:
    explicit Audio(Engine& engine);
    ~Audio() override;

    // One effect; pitch 2 plays an octave up. Nothing plays, and nothing is traced, while
    // sound is off or when the same effect played less than 80 ms ago; a name with
    // no file is reported once on the log.
    void play(std::string_view name, float volume = 1, float pitch = 1);
    // Loops a music file, cross-fading from the one before; "" stops the music.
    void playMusic(std::string_view name);
    const std::string& music() const { return music_; }

    void setSoundOn(bool on);
    void setMusicOn(bool on);
    bool soundOn() const { return soundOn_; }
    bool musicOn() const { return musicOn_; }
    // A paused game is silent and every voice holds where it is until the pause ends.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // What the game played: how often each effect, and the pitch it last played at.
    int count(std::string_view name) const;
    float lastPitch(std::string_view name) const;
    // True when assets/sounds/ has the file.
    bool has(std::string_view name) const { return names_.count(std::string(name)) > 0; }

    // The device pulls from the mixer; the clips are read when one attaches.
    AudioMixer& mixer() { return mixer_; }
    void attachDevice(std::unique_ptr<AudioDevice> device);
    bool hasDevice() const { return device_ != nullptr; }

  private:
    const AudioClip* clip(const std::string& name);
    void startMusic();

    Engine& engine_;
    std::set<std::string, std::less<>> names_;
    std::map<std::string, AudioClip, std::less<>> clips_;
    std::set<std::string, std::less<>> reported_;
    struct Played {
        int count = 0;
        float pitch = 1;
        double at = 0;  // real time it last played
    };
    std::map<std::string, Played, std::less<>> played_;
    std::string music_;
    bool soundOn_ = true;
    bool musicOn_ = true;
    bool paused_ = false;
    // Last: the device stops pulling before the mixer and the clips go.
    AudioMixer mixer_;
    std::unique_ptr<AudioDevice> device_;
};

// For game code: through the engine's Audio when it has one.
void playSound(Engine& engine, std::string_view name, float volume = 1, float pitch = 1);
void playMusic(Engine& engine, std::string_view name);

// Mono samples of a 16-bit PCM WAV file (channels averaged); false with why on a bad file.
bool readWav(const std::string& path, AudioClip& out, std::string& why);

}  // namespace hewn
