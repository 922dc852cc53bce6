// Gamepads in the browser through the Gamepad API: sampled once a frame, the first pad plugged
// in fed to the input system as its one pad (buttons and axes by the standard mapping, in SDL's
// names), plugged in or out at any time; heavy pulses rumble it where the browser can.
#pragma once

#include <array>
#include <memory>

namespace hewn {

class Engine;

class WebPad {
  public:
    explicit WebPad(Engine& engine) : engine_(engine) {}
    WebPad(const WebPad&) = delete;
    WebPad& operator=(const WebPad&) = delete;
    // Hooks the rumble up; once, after the input and haptics facilities exist.
    void open();
    // Once a frame, before the frame's input is latched.
    void poll();

  private:
    static constexpr int kButtons = 17;  // the standard mapping's
    static constexpr int kAxes = 4;
    void lose();
    Engine& engine_;
    long index_ = -1;  // the browser's index of the pad in use
    std::array<bool, kButtons> held_{};
    std::array<float, kAxes> axes_{};
    std::array<float, 2> triggers_{};
    // The rumble sink outlives nobody: it holds this weakly.
    std::shared_ptr<WebPad*> self_ = std::make_shared<WebPad*>(this);
};

}  // namespace hewn
