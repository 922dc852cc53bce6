// The game's window: portrait, resizable, high-DPI aware, drawing through the renderer and
// feeding the mouse (as the finger), keys and mouse axes to the input system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace hewn {

class Engine;

struct WindowOptions {
    std::string title = "Hewn";
    int width = 540;  // window units; the drawable may hold more pixels on a high-DPI screen
    int height = 960;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    // Frames per second to hold to when vsync is off or does not take; the engine's target
    // frame rate wins when it has one. 0 runs free.
    int frameCap = 60;
    RenderOptions render;
};

class Window {
  public:
    virtual ~Window() = default;

    // Handles what happened since the last call: pointer, keys and mouse motion go to the
    // engine's Input system, a new size goes to the engine's screen, closing asks the engine to
    // quit. Returns false once the engine has been asked to quit.
    virtual bool pumpEvents() = 0;
    // Draws the frame, shows it and waits out the rest of the frame when capped.
    virtual void present() = 0;
    // Draws the frame and reads it back without showing it (RGBA, top row first).
    virtual std::vector<uint8_t> capture() = 0;
    virtual Renderer& renderer() = 0;
    // Size in pixels of what is drawn.
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;
    virtual bool vsyncActive() const = 0;
};

// Opens the window and its OpenGL 3.3 core context and sets the engine's screen to its drawable
// size and the display's dots per inch. Null, with a message on the log, when no window can be
// opened (no display).
std::unique_ptr<Window> createWindow(Engine& engine, WindowOptions options = {});

}  // namespace hewn
