// The SDL2 window: GL context, event pump into the input system (gamepads in SdlPad), screen size
// and DPI, frame cap, the letterboxed portrait view, full screen, focus and the size kept between
// runs.
#include <SDL.h>       // SDL2
#include <epoxy/gl.h>  // copying the view into the window

#include <algorithm>
#include <fstream>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/input/Input.h"
#include "platform/render/Window.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlSurface.h"
#include "platform/render/sdl/SdlPad.h"

namespace hewn {

namespace {

// Runs the game in an SDL window. open() brings up video, window, context and renderer in that
// order, and the destructor saves the size and takes them down in reverse. pumpEvents() turns SDL
// events into input, focus changes and quit requests; present() draws, copies the view into the
// window, swaps and waits out the frame. They share view_, which updateScreen() recomputes when
// the size changes and which the surface, the copy and the pointer mapping read.
std::optional<Key> keyOf(SDL_Scancode s) {
    // Letters, 1 to 9 and F1 to F12 are mapped by offset, which needs each run to be contiguous
    // and in the same order in both enums. SDL_SCANCODE_C is two past A and gives Key::A + 2.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        // SDL numbers 0 after 9, so it falls outside the digit run above.
        case SDL_SCANCODE_0:
            return Key::Digit0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightControl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        default:
            return std::nullopt;
    }
}

// True when the view covers the whole drawable: the renderer then draws straight into the
// window's back buffer, with no copy of the frame (a full-screen pass on a software rasteriser,
// and a wait for the frame in the middle of it).
bool viewFillsWindow(SDL_Window* window, const ViewRect& view) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return view.x == 0 && view.y == 0 && view.width == w && view.height == h;
}

// Otherwise the renderer draws the view into a buffer of its own and present() copies it into
// the middle of the window, so the game's screen is the view whatever the window's shape.
class SdlSurface : public GlSurface {
  public:
    SdlSurface(SDL_Window* w, SDL_GLContext c, const ViewRect& view)
        : window_(w), context_(c), view_(view) {}
    bool makeCurrent() override {
        if (SDL_GL_GetCurrentContext() == context_) return true;
        return SDL_GL_MakeCurrent(window_, context_) == 0;
    }
    int width() const override { return std::max(view_.width, 1); }
    int height() const override { return std::max(view_.height, 1); }
    bool defaultFramebuffer() const override { return viewFillsWindow(window_, view_); }

  private:
    SDL_Window* window_;
    SDL_GLContext context_;
    // Refers to the window's own view_, so a resize is seen at the next width() or height() call.
    // The surface must not outlive the window object.
    const ViewRect& view_;
};

// Limits for a side read from the size file, in window units. The lower one also decides whether a
// size is worth saving.
constexpr int kMinSide = 160, kMaxSide = 16384;

// "width height" from the size file; nothing when it is missing or does not hold two sides.
std::optional<std::pair<int, int>> readSize(const std::filesystem::path& file) {
    if (file.empty()) return std::nullopt;
    std::ifstream in(file);
    int w = 0, h = 0;
    // "100 800" fails the lower limit and text that is no number fails the extraction; in both
    // cases the caller keeps the size it was given.
    if (!(in >> w >> h) || w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide)
        return std::nullopt;
    return std::pair{w, h};
}

class SdlWindow : public Window {
  public:
    SdlWindow(Engine& engine, WindowOptions options)
        : engine_(engine), options_(std::move(options)) {}

    ~SdlWindow() override {
        saveSize();
        pad_.reset();
        renderer_.reset();  // its GL objects go while the context lives
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("SDL video: ") + SDL_GetError();
            return false;
        }
        videoStarted_ = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
        if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (options_.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        if (auto kept = readSize(options_.sizeFile)) {
            options_.width = kept->first;
            options_.height = kept->second;
        }
        // The first display, where a centred window opens: a size that it cannot hold (the
        // default on a laptop, one kept from a bigger screen) would put the title bar or the
        // bottom of the view out of reach.
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
        WindowSize size = fitWindow({usable.w, usable.h}, {options_.width, options_.height});
        options_.width = size.width;
        options_.height = size.height;
        windowedW_ = options_.width;
        windowedH_ = options_.height;
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (usable.w > 0 && usable.h > 0) {
            // Centred in what the panels leave, with the title bar inside it.
            x = usable.x + std::max((usable.w - size.width) / 2, 0);
            y = usable.y + kWindowTitleBar +
                std::max((usable.h - kWindowTitleBar - size.height) / 2, 0);
        }
        window_ = SDL_CreateWindow(options_.title.c_str(), x, y, std::max(options_.width, 1),
                                   std::max(options_.height, 1), flags);
        if (!window_) {
            error = std::string("SDL window: ") + SDL_GetError();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(window_, context_);
        vsync_ = options_.vsync && SDL_GL_SetSwapInterval(1) == 0;
        if (!options_.vsync) SDL_GL_SetSwapInterval(0);
        updateScreen();
        auto gl = std::make_unique<GlRenderer>(
            engine_, std::make_unique<SdlSurface>(window_, context_, view_), options_.render);
        if (!gl->ready()) {
            error = "the renderer could not start (see the log)";
            return false;
        }
        renderer_ = std::move(gl);
        pad_ = std::make_unique<SdlPad>(engine_);
        pad_->open(engine_.resources().roots().shipped());
        lastPresent_ = SDL_GetPerformanceCounter();
        return true;
    }

    bool pumpEvents() override {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) handle(ev);
        return !engine_.quitRequested();
    }

    void present() override {
        if (hidden_) {
            // Nothing to see: no drawing, and the loop sleeps until something happens.
            SDL_WaitEventTimeout(nullptr, 100);
            lastPresent_ = SDL_GetPerformanceCounter();
            return;
        }
        // Whether the frame goes straight to the back buffer is decided as it is drawn.
        const bool direct = viewFillsWindow(window_, view_);
        renderer_->drawFrame();
        if (!direct) showView();
        SDL_GL_SwapWindow(window_);
        holdFrameRate();
    }

    std::vector<uint8_t> capture() override {
        renderer_->drawFrame();
        // Read before the swap: the back buffer is undefined after it.
        return renderer_->readPixels();
    }

    Renderer& renderer() override { return *renderer_; }
    int drawableWidth() const override { return drawable(true); }
    int drawableHeight() const override { return drawable(false); }
    bool vsyncActive() const override { return vsync_; }
    bool hidden() const override { return hidden_; }

  private:
    void showView() { blitView(drawable(true), drawable(false), view_); }

    void toggleFullscreen() {
        // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so the test
        // recognises both kinds of full screen.
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // Takes the new size at once instead of waiting for the size event.
        updateScreen();
    }

    // The size a player gave the window, not a full-screen or maximised one.
    void noteWindowedSize() {
        Uint32 f = SDL_GetWindowFlags(window_);
        // Leaving here keeps the last windowed size: a 500 by 900 window made full screen on a
        // 1920 by 1080 display still saves 500 and 900.
        if (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    }

    void saveSize() {
        if (!window_ || options_.sizeFile.empty()) return;
        noteWindowedSize();
        // readSize() would refuse such a size, so the file from an earlier run is left as it was.
        if (windowedW_ < kMinSide || windowedH_ < kMinSide) return;
        // A folder that cannot be made is not reported here: the stream then fails to open and the
        // warning below covers it.
        std::error_code ec;
        std::filesystem::create_directories(options_.sizeFile.parent_path(), ec);
        std::ofstream out(options_.sizeFile, std::ios::trunc);
        if (out) out << windowedW_ << ' ' << windowedH_ << '\n';
        if (!out) engine_.log().warning("window size not kept: " + options_.sizeFile.string());
    }

    // The engine counts as focused only while the window both has the focus and is visible. Focus
    // events therefore call this with hidden_ unchanged, just to have the two combined again.
    void setHidden(bool on) {
        hidden_ = on;
        engine_.setFocused(focused_ && !hidden_);
    }

    int drawable(bool width) const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return width ? w : h;
    }

    void updateScreen() {
        int w = 0, h = 0, ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        SDL_GetWindowSize(window_, &ww, &wh);
        // Pixels per window unit: a window 400 units wide with an 800 pixel drawable gives 2. A
        // zero window side falls back to 1.
        pixelScaleX_ = ww > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1;
        pixelScaleY_ = wh > 0 ? static_cast<float>(h) / static_cast<float>(wh) : 1;
        view_ = portraitView(w, h);
        float dpi = 0;
        int display = SDL_GetWindowDisplayIndex(window_);
        // When the display is unknown or reports no density, the guess follows the pixel scale, so
        // a scale of 2 gives 192.
        if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0)
            dpi = 96.0f * pixelScaleX_;  // the desktop's usual density
        // The game is told the view's size, not the window's, so its layout leaves out the bars.
        EngineHost(engine_).setScreen(view_.width, view_.height, dpi);
    }

    // Window units from the top left to the view's pixels from its bottom left.
    Vec2 toScreen(int x, int y) const {
        // With a scale of 2, a drawable 1000 pixels high and a view at x 500, y 0, the event
        // position (300, 100) becomes (600 - 500, 1000 - 200 - 0), which is (100, 800). view_.y
        // counts from the bottom.
        return {static_cast<float>(x) * pixelScaleX_ - static_cast<float>(view_.x),
                static_cast<float>(drawable(false)) - static_cast<float>(y) * pixelScaleY_ -
                    static_cast<float>(view_.y)};
    }
    bool inView(Vec2 p) const {
        // The upper edges are outside: in a view 540 wide, 539 is in and 540 is not.
        return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(view_.width) &&
               p.y < static_cast<float>(view_.height);
    }
    Vec2 clampToView(Vec2 p) const {
        // Stops at the last pixel, so x 700 in a view 540 wide becomes 539. std::clamp requires
        // the low bound not to exceed the high one, hence a view of at least one pixel each way.
        return {std::clamp(p.x, 0.0f, static_cast<float>(view_.width - 1)),
                std::clamp(p.y, 0.0f, static_cast<float>(view_.height - 1))};
    }

    void handle(const SDL_Event& ev) {
        if (pad_ && pad_->handle(ev)) return;
        Input* input = engine_.system<Input>();
        switch (ev.type) {
            case SDL_QUIT:
                engine_.requestQuit(0);
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        updateScreen();
                        noteWindowedSize();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (input) input->injectReleaseAll();
                        focused_ = false;
                        setHidden(hidden_);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focused_ = true;
                        setHidden(hidden_);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        if (input) input->injectReleaseAll();
                        setHidden(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        setHidden(false);
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        engine_.requestQuit(0);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (!input) break;
                bool down = ev.type == SDL_MOUSEBUTTONDOWN;
                Vec2 p = toScreen(ev.button.x, ev.button.y);
                if (ev.button.button == SDL_BUTTON_LEFT) {
                    // A press on the bars is nobody's; a release anywhere ends a drag.
                    if (down && inView(p))
                        input->injectPointerDown(p);
                    else if (!down)
                        input->injectPointerUp(clampToView(p));
                } else if (ev.button.button == SDL_BUTTON_RIGHT) {
                    input->injectMouseButton(1, down);
                } else if (ev.button.button == SDL_BUTTON_MIDDLE) {
                    input->injectMouseButton(2, down);
                }
                break;
            }
            case SDL_MOUSEMOTION:
                if (!input) break;
                input->injectPointerMove(clampToView(toScreen(ev.motion.x, ev.motion.y)));
                // Screen y grows upwards.
                input->injectMouseMotion({static_cast<float>(ev.motion.xrel) * pixelScaleX_,
                                          -static_cast<float>(ev.motion.yrel) * pixelScaleY_});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (ev.key.repeat) break;
                if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_F11)
                    toggleFullscreen();
                if (!input) break;
                if (auto k = keyOf(ev.key.keysym.scancode))
                    input->injectKey(*k, ev.type == SDL_KEYDOWN);
                break;
            default:
                break;
        }
    }

    // Sleeps away what is left of the frame when a rate applies.
    void holdFrameRate() {
        // A positive target set by the game wins over the option's cap. If neither is positive
        // there is no wait.
        int fps =
            engine_.time().targetFrameRate > 0 ? engine_.time().targetFrameRate : options_.frameCap;
        Uint64 freq = SDL_GetPerformanceFrequency();
        if (fps > 0) {
            Uint64 frame = freq / static_cast<Uint64>(fps);
            Uint64 due = lastPresent_ + frame;
            Uint64 now = SDL_GetPerformanceCounter();
            if (now < due) {
                // Sleeps a little short, because SDL_Delay may overshoot, and spins through the
                // rest. With 5.4 ms left, ms is 5, the sleep is 4 and the spin takes about 1.4.
                Uint64 ms = (due - now) * 1000 / freq;
                if (ms > 1) SDL_Delay(static_cast<Uint32>(ms - 1));
                while (SDL_GetPerformanceCounter() < due) {
                }
            }
            // A frame that ran long starts the next one from now, not in a hurry to catch up.
            now = SDL_GetPerformanceCounter();
            // now has reached due by this point, so the unsigned difference does not wrap.
            // Counting from due evens out small delays: at 60 frames a second, finishing 5 ms late
            // leaves about 11.7 ms for the next frame instead of 16.7.
            lastPresent_ = now - due > frame ? now : due;
        } else {
            // Kept current so that a rate set later counts from the latest frame.
            lastPresent_ = SDL_GetPerformanceCounter();
        }
    }

    Engine& engine_;
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<SdlPad> pad_;
    bool videoStarted_ = false;
    bool vsync_ = false;
    float pixelScaleX_ = 1, pixelScaleY_ = 1;
    // Counter value from which the next due time is measured; for a frame that kept pace it is
    // that frame's due time, not the moment of its swap.
    Uint64 lastPresent_ = 0;
    ViewRect view_;
    bool focused_ = true, hidden_ = false;
    // The last size seen in the plain windowed state, in window units; this is what saveSize()
    // writes.
    int windowedW_ = 0, windowedH_ = 0;
};

}  // namespace

std::unique_ptr<Window> createWindow(Engine& engine, WindowOptions options) {
    return openBackendWindow<SdlWindow>(engine, std::move(options));
}

}  // namespace hewn
