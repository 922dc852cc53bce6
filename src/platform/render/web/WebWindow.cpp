// The page's canvas as the game's window: a WebGL 2 context for the desktop's GL renderer,
// touch and mouse as the pointer (the first finger down steers; others are ignored until it
// lifts), keys, the letterboxed portrait view, and pausing while the page is hidden. present()
// waits for the browser's next animation frame, so the app's own loop runs unchanged.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/debug/Trace.h"
#include "platform/input/Input.h"
#include "platform/render/Window.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlSurface.h"
#include "platform/render/web/WebPad.h"

extern "C" {
// web/bridge.js: resumes on the next animation frame; the page hears the game time.
void hewn_web_wait_frame(double gameTime);
}

namespace hewn {

namespace {

constexpr const char* kCanvas = "#canvas";

std::optional<Key> keyOf(const char* code) {
    std::string c(code);
    if (c.size() == 4 && c.compare(0, 3, "Key") == 0 && c[3] >= 'A' && c[3] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (c[3] - 'A'));
    if (c.size() == 6 && c.compare(0, 5, "Digit") == 0 && c[5] >= '1' && c[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (c[5] - '1'));
    if (c == "Digit0") return Key::Digit0;
    if (c == "Space") return Key::Space;
    if (c == "Enter") return Key::Return;
    if (c == "Escape") return Key::Escape;
    if (c == "Tab") return Key::Tab;
    if (c == "Backspace") return Key::Backspace;
    if (c == "ShiftLeft") return Key::LeftShift;
    if (c == "ShiftRight") return Key::RightShift;
    if (c == "ControlLeft") return Key::LeftControl;
    if (c == "ControlRight") return Key::RightControl;
    if (c == "AltLeft") return Key::LeftAlt;
    if (c == "AltRight") return Key::RightAlt;
    if (c == "ArrowUp") return Key::Up;
    if (c == "ArrowDown") return Key::Down;
    if (c == "ArrowLeft") return Key::Left;
    if (c == "ArrowRight") return Key::Right;
    return std::nullopt;
}

// The renderer draws the view into a buffer of its own; present() copies it into the middle of
// the canvas with bars round it, as the desktop window does.
class CanvasSurface : public GlSurface {
  public:
    CanvasSurface(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE c, const ViewRect& view)
        : context_(c), view_(view) {}
    bool makeCurrent() override {
        return emscripten_webgl_make_context_current(context_) == EMSCRIPTEN_RESULT_SUCCESS;
    }
    int width() const override { return std::max(view_.width, 1); }
    int height() const override { return std::max(view_.height, 1); }
    bool defaultFramebuffer() const override { return false; }

  private:
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_;
    const ViewRect& view_;
};

class WebWindow : public Window {
  public:
    WebWindow(Engine& engine, WindowOptions options)
        : engine_(engine), options_(std::move(options)) {}

    ~WebWindow() override {
        emscripten_html5_remove_all_event_listeners();
        renderer_.reset();  // its GL objects go while the context lives
        if (context_) emscripten_webgl_destroy_context(context_);
    }

    bool open(std::string& error) {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 2;
        attrs.minorVersion = 0;
        attrs.alpha = false;
        attrs.depth = false;      // the renderer draws into its own buffer
        attrs.antialias = false;  // the renderer multisamples its own buffer
        attrs.preserveDrawingBuffer = false;
        context_ = emscripten_webgl_create_context(kCanvas, &attrs);
        if (context_ <= 0) {
            error = "WebGL 2 is not available in this browser";
            return false;
        }
        emscripten_webgl_make_context_current(context_);
        updateScreen();
        auto gl = std::make_unique<GlRenderer>(
            engine_, std::make_unique<CanvasSurface>(context_, view_), options_.render);
        if (!gl->ready()) {
            error = "the renderer could not start (see the log)";
            return false;
        }
        renderer_ = std::move(gl);
        listen();
        pad_.open();
        return true;
    }

    bool pumpEvents() override {
        // The browser delivers events between frames, straight into handlers below; a resize
        // is noticed here.
        int w = 0, h = 0;
        double cw = 0, ch = 0;
        emscripten_get_element_css_size(kCanvas, &cw, &ch);
        double ratio = emscripten_get_device_pixel_ratio();
        w = std::max(1, static_cast<int>(std::lround(cw * ratio)));
        h = std::max(1, static_cast<int>(std::lround(ch * ratio)));
        if (w != canvasW_ || h != canvasH_) updateScreen();
        pad_.poll();
        return !engine_.quitRequested();
    }

    void present() override {
        if (!hidden_) {
            renderer_->drawFrame();
            showView();
        }
        // The page reads the trace from the console as it happens, not in large blocks.
        engine_.trace().flush();
        hewn_web_wait_frame(engine_.time().time);
    }

    std::vector<uint8_t> capture() override {
        renderer_->drawFrame();
        return renderer_->readPixels();
    }

    Renderer& renderer() override { return *renderer_; }
    int drawableWidth() const override { return canvasW_; }
    int drawableHeight() const override { return canvasH_; }
    bool vsyncActive() const override { return true; }  // animation frames follow the display
    bool hidden() const override { return hidden_; }

  private:
    void showView() { blitView(canvasW_, canvasH_, view_); }

    void updateScreen() {
        double cw = 0, ch = 0;
        emscripten_get_element_css_size(kCanvas, &cw, &ch);
        ratio_ = emscripten_get_device_pixel_ratio();
        if (!(ratio_ > 0)) ratio_ = 1;
        canvasW_ = std::max(1, static_cast<int>(std::lround(cw * ratio_)));
        canvasH_ = std::max(1, static_cast<int>(std::lround(ch * ratio_)));
        emscripten_set_canvas_element_size(kCanvas, canvasW_, canvasH_);
        view_ = portraitView(canvasW_, canvasH_);
        // CSS pixels are 1/96 inch.
        EngineHost(engine_).setScreen(view_.width, view_.height, static_cast<float>(96.0 * ratio_));
    }

    // CSS pixels from the canvas's top left to the view's pixels from its bottom left.
    Vec2 toScreen(double x, double y) const {
        return {static_cast<float>(x * ratio_) - static_cast<float>(view_.x),
                static_cast<float>(canvasH_) - static_cast<float>(y * ratio_) -
                    static_cast<float>(view_.y)};
    }
    bool inView(Vec2 p) const {
        return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(view_.width) &&
               p.y < static_cast<float>(view_.height);
    }
    Vec2 clampToView(Vec2 p) const {
        return {std::clamp(p.x, 0.0f, static_cast<float>(view_.width - 1)),
                std::clamp(p.y, 0.0f, static_cast<float>(view_.height - 1))};
    }
    Input* input() { return engine_.system<Input>(); }

    void press(Vec2 p) {
        if (!inView(p)) return;  // a press on the bars is nobody's
        if (Input* in = input()) in->injectPointerDown(p);
        pointerDown_ = true;
    }
    void move(Vec2 p) {
        if (Input* in = input()) in->injectPointerMove(clampToView(p));
    }
    void release(Vec2 p) {
        if (!pointerDown_) return;
        pointerDown_ = false;
        if (Input* in = input()) in->injectPointerUp(clampToView(p));
    }

    void listen() {
        emscripten_set_touchstart_callback(kCanvas, this, false, onTouch);
        emscripten_set_touchmove_callback(kCanvas, this, false, onTouch);
        emscripten_set_touchend_callback(kCanvas, this, false, onTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, false, onTouch);
        emscripten_set_mousedown_callback(kCanvas, this, false, onMouse);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, onMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, onKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, onKey);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, onFocus);
        emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, onFocus);
        emscripten_set_visibilitychange_callback(this, false, onVisibility);
    }

    // Touch: the first finger down is the pointer until it lifts. Handled touches keep the
    // browser from also sending the mouse events it would make of them.
    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto& w = *static_cast<WebWindow*>(self);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            Vec2 p = w.toScreen(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART && !w.finger_) {
                w.finger_ = t.identifier;
                w.move(p);
                w.press(p);
            } else if (w.finger_ && *w.finger_ == t.identifier) {
                if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                    w.move(p);
                } else if (type == EMSCRIPTEN_EVENT_TOUCHEND ||
                           type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
                    w.move(p);
                    w.release(p);
                    w.finger_.reset();
                }
            }
        }
        return EM_TRUE;
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto& w = *static_cast<WebWindow*>(self);
        if (w.finger_) return EM_FALSE;
        // Window-wide events come in page coordinates; the canvas fills the page from its top
        // left, so the two agree.
        Vec2 p = w.toScreen(static_cast<double>(e->targetX), static_cast<double>(e->targetY));
        Input* in = w.input();
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                if (e->button == 0)
                    w.press(p);
                else if (in && e->button == 2)
                    in->injectMouseButton(1, true);
                else if (in && e->button == 1)
                    in->injectMouseButton(2, true);
                break;
            case EMSCRIPTEN_EVENT_MOUSEUP:
                if (e->button == 0)
                    w.release(p);
                else if (in && e->button == 2)
                    in->injectMouseButton(1, false);
                else if (in && e->button == 1)
                    in->injectMouseButton(2, false);
                break;
            case EMSCRIPTEN_EVENT_MOUSEMOVE:
                w.move(p);
                if (in)
                    in->injectMouseMotion({static_cast<float>(e->movementX * w.ratio_),
                                           -static_cast<float>(e->movementY * w.ratio_)});
                break;
            default:
                break;
        }
        return EM_TRUE;
    }

    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
        auto& w = *static_cast<WebWindow*>(self);
        if (e->repeat) return EM_FALSE;
        auto k = keyOf(e->code);
        if (!k) return EM_FALSE;
        if (Input* in = w.input()) in->injectKey(*k, type == EMSCRIPTEN_EVENT_KEYDOWN);
        return EM_TRUE;
    }

    static EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void* self) {
        auto& w = *static_cast<WebWindow*>(self);
        if (type == EMSCRIPTEN_EVENT_BLUR) {
            if (Input* in = w.input()) in->injectReleaseAll();
            w.pointerDown_ = false;
            w.finger_.reset();
        }
        w.focused_ = type != EMSCRIPTEN_EVENT_BLUR;
        w.engine_.setFocused(w.focused_ && !w.hidden_);
        return EM_FALSE;
    }

    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        auto& w = *static_cast<WebWindow*>(self);
        w.hidden_ = e->hidden != 0;
        if (w.hidden_) {
            if (Input* in = w.input()) in->injectReleaseAll();
            w.pointerDown_ = false;
            w.finger_.reset();
        }
        w.engine_.setFocused(w.focused_ && !w.hidden_);
        return EM_FALSE;
    }

    Engine& engine_;
    WindowOptions options_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    std::unique_ptr<GlRenderer> renderer_;
    ViewRect view_;
    double ratio_ = 1;
    int canvasW_ = 1, canvasH_ = 1;
    std::optional<long> finger_;
    bool pointerDown_ = false;
    bool focused_ = true, hidden_ = false;
    WebPad pad_{engine_};
};

}  // namespace

std::unique_ptr<Window> createWindow(Engine& engine, WindowOptions options) {
    return openBackendWindow<WebWindow>(engine, std::move(options));
}

}  // namespace hewn
