// The game's window: portrait, resizable, high-DPI aware, drawing through the renderer and
// feeding the mouse (as the finger), keys and mouse axes to the input system. Whatever its
// shape, the game sees a portrait screen between 9:16 and 9:21 in the middle of it; F11 toggles
// full screen; losing focus or being minimised pauses the engine, and a minimised or hidden window
// draws nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"

namespace hewn {

class Engine;

struct WindowOptions {
    std::string title = "Hewn";
    // Window units; the drawable may hold more pixels on a high-DPI screen. 0 x 0 fits the
    // display (fitWindow); any size is scaled down to fit the display it opens on.
    int width = 0;
    int height = 0;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    // Frames per second to hold to when vsync is off or does not take; the engine's target
    // frame rate wins when it has one. 0 runs free.
    int frameCap = 60;
    RenderOptions render;
    // Where the window keeps its size between runs ("width height"); none when empty. A size
    // found there wins over width and height.
    std::filesystem::path sizeFile;
};

// Where the game's view lies in the drawable: pixels, from the bottom left.
struct ViewRect {
    int x = 0, y = 0, width = 1, height = 1;
};

// The game's view is portrait: 9:16, or taller up to 9:21 (a tall phone's whole screen).
constexpr int kViewWide = 9, kViewHigh = 16, kViewTallest = 21;

// The largest rectangle centred in a drawable of w x h pixels whose shape lies between 9:16 and
// 9:21: the whole drawable when its shape does, bars at the sides when it is wider, above and
// below when it is taller still.
inline ViewRect portraitView(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    ViewRect v;
    if (static_cast<int64_t>(w) * kViewHigh > static_cast<int64_t>(h) * kViewWide) {
        v.height = h;
        v.width =
            std::max(1, static_cast<int>((static_cast<int64_t>(h) * kViewWide + 8) / kViewHigh));
    } else {
        v.width = w;
        v.height =
            std::max(1, static_cast<int>((static_cast<int64_t>(w) * kViewTallest + 4) / kViewWide));
        v.height = std::min(v.height, h);
    }
    v.x = (w - v.width) / 2;
    v.y = (h - v.height) / 2;
    return v;
}

// The safe insets of a drawable (pixels at each edge, from the window or page) as they fall on
// the view inside it: what the bars already take is not the view's to keep clear.
inline ScreenInsets insetsInView(int w, int h, const ViewRect& v, ScreenInsets drawable) {
    const auto f = [](float inset, int bar) {
        return std::max(0.0f, inset - static_cast<float>(bar));
    };
    return {f(drawable.left, v.x), f(drawable.right, w - v.x - v.width),
            f(drawable.top, h - v.y - v.height), f(drawable.bottom, v.y)};
}

struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};

// Room left for the window's title bar above its drawing area, and the gap kept to the usable
// area's edges (window units).
constexpr int kWindowTitleBar = 40;
constexpr int kWindowMargin = 24;
// The smallest window we open, and the one opened when the display does not say its size.
constexpr WindowSize kSmallestWindow{90, 160};
constexpr WindowSize kUnknownDisplayWindow{540, 960};

// The window's size on a display whose usable area (without panels and docks) is `usable`. Asked
// for nothing (0 x 0), the largest 9:16 window whose frame fits that area with a margin; asked
// for a size (a remembered one), that size, scaled down keeping its shape until it fits. Never
// under kSmallestWindow on either side.
inline WindowSize fitWindow(WindowSize usable, WindowSize asked = {}) {
    const bool fit = asked.width <= 0 || asked.height <= 0;
    if (usable.width <= 0 || usable.height <= 0) return fit ? kUnknownDisplayWindow : asked;
    const int64_t roomW = std::max(usable.width - 2 * kWindowMargin, 1);
    const int64_t roomH = std::max(usable.height - kWindowTitleBar - 2 * kWindowMargin, 1);
    WindowSize s = asked;
    if (fit) {
        // 9:16, as tall as the room allows unless the room is too narrow for that.
        s.height = static_cast<int>(std::min(roomH, roomW * 16 / 9));
        s.width = static_cast<int>((static_cast<int64_t>(s.height) * 9 + 8) / 16);
    } else if (s.width > roomW || s.height > roomH) {
        // One scale for both sides: the shape the player gave the window stays.
        if (s.width * roomH > s.height * roomW) {
            s.height = static_cast<int>(static_cast<int64_t>(s.height) * roomW / s.width);
            s.width = static_cast<int>(roomW);
        } else {
            s.width = static_cast<int>(static_cast<int64_t>(s.width) * roomH / s.height);
            s.height = static_cast<int>(roomH);
        }
    }
    // A landscape window may be as low as the portrait one is narrow.
    s.width = std::max(s.width, kSmallestWindow.width);
    s.height = std::max(s.height, fit ? kSmallestWindow.height : kSmallestWindow.width);
    return s;
}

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
    // Minimised or hidden: present() draws nothing and waits for the window to come back.
    virtual bool hidden() const = 0;
};

// Opens the window and its OpenGL 3.3 core context and sets the engine's screen to its drawable
// size and the display's dots per inch. Null, with a message on the log, when no window can be
// opened (no display).
std::unique_ptr<Window> createWindow(Engine& engine, WindowOptions options = {});

void logWindowUnavailable(Engine& engine, const std::string& why);

// What every backend's createWindow does with its window class: opened, or null and the reason
// on the log.
template <class BackendWindow>
std::unique_ptr<Window> openBackendWindow(Engine& engine, WindowOptions options) {
    auto w = std::make_unique<BackendWindow>(engine, std::move(options));
    std::string error;
    if (w->open(error)) return w;
    logWindowUnavailable(engine, error);
    return nullptr;
}

}  // namespace hewn
