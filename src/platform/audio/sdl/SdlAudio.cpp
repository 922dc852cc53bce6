// SDL2's audio device pulling from our mixer: float samples, a small fixed buffer, opened only
// for a window's run.
#include "platform/audio/sdl/SdlAudio.h"

#include <SDL.h>    // SDL2
#include <dlfcn.h>  // the ALSA library SDL loads, for its error handler
#include <fcntl.h>
#include <unistd.h>  // dup, dup2: the sound libraries' own stderr lines

#include <cstdio>
#include <string>

#include "platform/audio/AudioSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"

namespace hewn {

namespace {

constexpr int kRate = 48000;
// 512 frames are about 11 ms at 48 kHz: with the driver's second buffer the sound follows the
// game well under 50 ms, and the buffer's size is never renegotiated.
constexpr Uint16 kFrames = 512;
constexpr double kMaxLatency = 0.05;

// What the callback thread reads: set before the device starts, never changed after.
struct Pull {
    AudioMixer* mixer;
    int channels;
};

void pull(void* data, Uint8* stream, int bytes) {
    const auto* p = static_cast<const Pull*>(data);
    const int frames = bytes / static_cast<int>(sizeof(float)) / p->channels;
    p->mixer->mix(reinterpret_cast<float*>(stream), frames, p->channels);
}

// While it lives, what the sound libraries under SDL print on stderr (ALSA's probing prints
// several lines on a machine without a sound card) goes nowhere; our own "no sound" line says
// what matters once.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

extern "C" void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its errors from SDL's own threads too (the device watcher re-reads its
// configuration later), past any quiet spell: its error handler, set in the copy of the library
// SDL loads, takes them. A machine without ALSA has nothing to quiet.
void quietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    static const bool done = [] {
        void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return false;
        auto set = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler"));
        if (set) set(&ignoreAlsaError);
        return true;  // left loaded: the handler lives in it
    }();
    (void)done;
}

class SdlAudioDevice : public AudioDevice {
  public:
    SdlAudioDevice(SDL_AudioDeviceID id, std::unique_ptr<Pull> pull)
        : id_(id), pull_(std::move(pull)) {}
    ~SdlAudioDevice() override {
        SDL_CloseAudioDevice(id_);  // waits for a running callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  private:
    SDL_AudioDeviceID id_;
    std::unique_ptr<Pull> pull_;
};

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudio(AudioMixer& mixer, Log& log) {
    // On the heap: in a std::optional, GCC at -O1 takes its descriptor for uninitialised.
    auto quiet = std::make_unique<QuietStderr>();
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        log.info(std::string("no sound: ") + SDL_GetError());
        return nullptr;
    }
    auto data = std::make_unique<Pull>(Pull{&mixer, 2});
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kFrames;
    want.callback = &pull;
    want.userdata = data.get();
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    quiet.reset();
    if (id == 0) {
        log.info(std::string("no sound: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Set before the first pull: the callback does not run until the device is unpaused.
    data->channels = have.channels > 0 ? have.channels : 2;
    mixer.setOutputRate(have.freq > 0 ? have.freq : kRate);
    if (have.freq <= 0 || static_cast<double>(have.samples) / have.freq > kMaxLatency)
        log.warning("sound: the device's buffer holds more than 50 ms");
    SDL_PauseAudioDevice(id, 0);
    return std::make_unique<SdlAudioDevice>(id, std::move(data));
}

Audio& addAudio(Engine& engine, AudioOptions options) {
    if (Audio* existing = engine.system<Audio>()) return *existing;
    Audio& audio = EngineHost(engine).addSystem(std::make_unique<Audio>(engine));
    if (options.device) {
        if (auto device = openSdlAudio(audio.mixer(), engine.log()))
            audio.attachDevice(std::move(device));
    }
    return audio;
}

}  // namespace hewn
