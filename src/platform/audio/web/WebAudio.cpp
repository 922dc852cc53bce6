// Sound in the web build: the platform's Audio system, heard through the page's Web Audio
// (web/bridge.js pulls the mixer from a ScriptProcessor); headless runs stay silent.
#include <emscripten.h>

#include <memory>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"

extern "C" {
int hewn_web_audio_open(void* pull);  // web/bridge.js: sample rate, or 0 without Web Audio
}

namespace hewn {

namespace {

class WebAudioDevice final : public AudioDevice {
  public:
    explicit WebAudioDevice(AudioMixer& mixer) : mixer_(mixer) {}
    ~WebAudioDevice() override { EM_ASM(if (Module.hewnAudio) Module.hewnAudio.close();); }
    AudioMixer& mixer_;
    std::vector<float> buffer_;
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE float* hewn_web_audio_pull(void* device, int frames) {
    auto* d = static_cast<WebAudioDevice*>(device);
    d->buffer_.assign(static_cast<size_t>(frames), 0.0f);
    d->mixer_.mix(d->buffer_.data(), frames, 1);
    return d->buffer_.data();
}

Audio& addAudio(Engine& engine, AudioOptions options) {
    if (Audio* existing = engine.system<Audio>()) return *existing;
    Audio& audio = EngineHost(engine).addSystem(std::make_unique<Audio>(engine));
    if (options.device) {
        auto device = std::make_unique<WebAudioDevice>(audio.mixer());
        if (int rate = hewn_web_audio_open(device.get()); rate > 0) {
            audio.mixer().setOutputRate(rate);
            audio.attachDevice(std::move(device));
        } else {
            engine.log().info("sound: the page has no Web Audio; playing silent");
        }
    }
    return audio;
}

}  // namespace hewn
