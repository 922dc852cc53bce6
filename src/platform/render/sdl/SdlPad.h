// Gamepads through SDL's game-controller layer: mappings from SDL_GAMECONTROLLERCONFIG and a
// gamecontrollerdb.txt beside the assets, pads plugged in or out at any time, their buttons and
// axes fed to the input system as one device-neutral pad, and heavy pulses as rumble.
#pragma once

#include <SDL.h>  // SDL2

#include <filesystem>
#include <memory>

namespace hewn {

class Engine;

class SdlPad {
  public:
    explicit SdlPad(Engine& engine) : engine_(engine) {}
    ~SdlPad();
    SdlPad(const SdlPad&) = delete;
    SdlPad& operator=(const SdlPad&) = delete;

    // Starts the controller layer; a machine without one plays on without pads.
    void open(const std::filesystem::path& assets);
    // True when the event was a controller's.
    bool handle(const SDL_Event& ev);

  private:
    // Adds a mapping file's lines for this platform; a line SDL cannot take is logged with the
    // file and its line number, and the rest still count.
    void addMappings(const std::filesystem::path& file);
    void attach(int deviceIndex);
    void detach(SDL_JoystickID id);
    void rumble(float strength, int milliseconds);
    Engine& engine_;
    bool started_ = false;
    SDL_GameController* pad_ = nullptr;  // the one the game reads: the first plugged in
    SDL_JoystickID padId_ = -1;
    // The rumble sink outlives nobody: it holds this weakly.
    std::shared_ptr<SdlPad*> self_ = std::make_shared<SdlPad*>(this);
};

}  // namespace hewn
