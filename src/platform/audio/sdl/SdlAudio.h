// The audio device on SDL2's callback: the callback thread pulls every buffer from the mixer.
#pragma once
#ifndef HEWN_BACKEND_AUDIO  // set by the build for this backend's own library only
#error \
    "platform/audio/sdl/SdlAudio.h belongs to the SDL audio backend: reach it through its facility's header"
#endif

#include <memory>

#include "platform/audio/Audio.h"

namespace hewn {

class Log;

// Opens the default output device for the mixer, or returns null with a note on the log.
std::unique_ptr<AudioDevice> openSdlAudio(AudioMixer& mixer, Log& log);

}  // namespace hewn
