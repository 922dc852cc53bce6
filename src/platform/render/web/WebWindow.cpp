// The page's canvas as the game's window: a WebGL 2 context for the desktop's GL renderer,
// touch and mouse as the pointer (the first finger down steers; others are ignored until it
// lifts), keys, the portrait view (the page's whole shape from 9:16 to 9:21, the safe-area
// insets handed to the game), pausing at once while the page is hidden, a lost
// GL context rebuilt when the browser gives it back, and a drawing resolution kept within what
// the device draws in time. present() waits for the browser's next animation frame, so the
// app's own loop runs unchanged.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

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
// web/bridge.js: drops every GL object name of a lost context.
void hewn_web_gl_forget();
// web/bridge.js: 1 when the context draws on a software rasteriser.
int hewn_web_gl_software(int context);
// web/bridge.js: the page's safe-area insets in CSS pixels: left, right, top, bottom.
void hewn_web_safe_insets(float* out);
}

namespace hewn {

namespace {

// Runs the game on the page's canvas. open() makes the WebGL context, measures the canvas, starts
// the renderer and only then registers the browser callbacks, which receive the window object as
// user data and write straight to the input system. That leaves pumpEvents() to notice a changed
// canvas size or a quit request, while present() draws and then gives the browser control until
// the next frame. updateScreen() keeps ratio_, the canvas size and view_ in step, and drawing and
// pointer mapping rely on all three.
constexpr const char* kCanvas = "#canvas";

// The canvas's pixels at most, however dense the screen: a phone's 3x screen has three times
// the pixels a 2x one has, for a picture the eye barely tells apart at arm's length.
constexpr double kMaxPixels = 540.0 * 960.0;
// Frames that run long scale the drawing down a step, and quick ones scale it back up, judged
// over this many frames; never below this share of the capped resolution.
constexpr int kJudgeFrames = 45;
constexpr double kSlowFrameMs = 1000.0 / 30.0;
constexpr double kQuickFrameMs = 1000.0 / 50.0;
constexpr double kScaleStep = 0.85;
constexpr double kMinScale = 0.5;

// Takes the browser's code string, which names the physical key, so the result does not depend on
// the keyboard layout. Keys without an entry, such as the function keys, give nothing and stay
// with the browser.
std::optional<Key> keyOf(const char* code) {
    std::string c(code);
    // The length is tested first, so c[3] exists and longer names do not match. "KeyC" gives
    // Key::A + 2, which needs the letters in Key to be contiguous.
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

// When the view fills the canvas (a phone in portrait), the renderer draws straight into the
// canvas's own buffer: no copy of the frame, no second clear, one pass fewer for the GPU each
// frame. With bars round the view, it draws into a buffer of its own and present() copies that
// into the middle of the canvas, as the desktop window does.
class CanvasSurface : public GlSurface {
  public:
    CanvasSurface(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE c, const ViewRect& view, const bool& direct)
        : context_(c), view_(view), direct_(direct) {}
    bool makeCurrent() override {
        return emscripten_webgl_make_context_current(context_) == EMSCRIPTEN_RESULT_SUCCESS;
    }
    int width() const override { return std::max(view_.width, 1); }
    int height() const override { return std::max(view_.height, 1); }
    bool defaultFramebuffer() const override { return direct_; }

  private:
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_;
    const ViewRect& view_;
    const bool& direct_;
};

class WebWindow;
WebWindow* theWindow = nullptr;  // the page's calls reach the one window through it

class WebWindow : public Window {
  public:
    WebWindow(Engine& engine, WindowOptions options)
        : engine_(engine), options_(std::move(options)) {}

    ~WebWindow() override {
        if (theWindow == this) theWindow = nullptr;
        emscripten_html5_remove_all_event_listeners();
        renderer_.reset();  // its GL objects go while the context lives
        if (context_) emscripten_webgl_destroy_context(context_);
    }

    bool open(std::string& error) {
        if (!createContext(error)) return false;
        updateScreen();
        if (!startRenderer(error)) return false;
        listenCanvas();
        listenPage();
        pad_.open();
        return true;
    }

    bool pumpEvents() override {
        // The browser delivers events between frames, straight into handlers below; a resize
        // is noticed here, and so is a context given back after a loss.
        if (restored_) restoreRenderer();
        auto [w, h] = canvasSize();
        if (w != canvasW_ || h != canvasH_) updateScreen();
        pad_.poll();
        return !engine_.quitRequested();
    }

    void present() override {
        if (!hidden_ && !lost_) {
            renderer_->drawFrame();
            if (!direct_) showView();
            ++drawn_;
            EM_ASM({ Module['hewnDrawn'] = $0; }, drawn_);
        }
        judgeFrameTime();
        // The page reads the trace from the console as it happens, not in large blocks.
        engine_.trace().flush();
        hewn_web_wait_frame(engine_.time().time);
    }

    std::vector<uint8_t> capture() override {
        if (lost_) return {};
        renderer_->drawFrame();
        return renderer_->readPixels();
    }

    Renderer& renderer() override { return *renderer_; }
    int drawableWidth() const override { return canvasW_; }
    int drawableHeight() const override { return canvasH_; }
    bool vsyncActive() const override { return true; }  // animation frames follow the display
    bool hidden() const override { return hidden_; }

  private:
    bool createContext(std::string& error) {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 2;
        attrs.minorVersion = 0;
        attrs.alpha = false;
        attrs.depth = true;       // for drawing straight into it
        attrs.antialias = false;  // the renderer multisamples its own buffer
        attrs.preserveDrawingBuffer = false;
        context_ = emscripten_webgl_create_context(kCanvas, &attrs);
        if (context_ <= 0) {
            error = "WebGL 2 is not available in this browser";
            return false;
        }
        emscripten_webgl_make_context_current(context_);
        // WebGL names itself "WebKit WebGL" to the renderer's own check, so the page asks the
        // browser which rasteriser it really is: a software one gets the renderer's cheap
        // settings (no multisampling, the smaller shadow map).
        if (hewn_web_gl_software(context_) != 0) {
            RenderOptions& r = options_.render;
            if (r.msaaSamples <= 0) r.msaaSamples = 1;
            if (r.shadowMapSize <= 0) r.shadowMapSize = 1024;
        }
        return true;
    }

    bool startRenderer(std::string& error) {
        auto gl = std::make_unique<GlRenderer>(
            engine_, std::make_unique<CanvasSurface>(context_, view_, direct_), options_.render);
        if (!gl->ready()) {
            error = "the renderer could not start (see the log)";
            return false;
        }
        renderer_ = std::move(gl);
        return true;
    }

    // The same context comes back with nothing in it: the old renderer's objects are gone, its
    // extensions are switched on again and every buffer, texture and shader is made anew by a
    // new renderer.
    void restoreRenderer() {
        restored_ = false;
        emscripten_webgl_make_context_current(context_);
        // The lost objects are forgotten first, so that the old renderer's deletes find
        // nothing (the browser would warn about each one).
        hewn_web_gl_forget();
        renderer_.reset();
        EM_ASM({ GL.initExtensions(GL.contexts[$0]); }, context_);
        while (glGetError() != GL_NO_ERROR) {
        }
        std::string error;
        if (!startRenderer(error)) {
            engine_.log().error("window: the GL context came back, but " + error);
            engine_.requestQuit(1);
            return;
        }
        lost_ = false;
        engine_.log().info("window: the GL context came back; drawing again");
    }

    void showView() { blitView(canvasW_, canvasH_, view_); }

    // Device pixels per CSS pixel that the canvas draws: the screen's, within the pixel cap,
    // times the scale that slow frames have brought it down to.
    double drawingRatio(double cw, double ch) const {
        double ratio = emscripten_get_device_pixel_ratio();
        if (!(ratio > 0)) ratio = 1;
        const double area = std::max(cw * ch, 1.0);
        ratio = std::min(ratio, std::sqrt(kMaxPixels / area));
        return ratio * scale_;
    }

    std::pair<int, int> canvasSize() const {
        double cw = 0, ch = 0;
        emscripten_get_element_css_size(kCanvas, &cw, &ch);
        const double r = drawingRatio(cw, ch);
        return {std::max(1, static_cast<int>(std::lround(cw * r))),
                std::max(1, static_cast<int>(std::lround(ch * r)))};
    }

    // Real frame intervals (the page's clock): a run of long ones draws fewer pixels, a run of
    // quick ones more, up to the cap.
    void judgeFrameTime() {
        const double now = emscripten_get_now();
        const double interval = now - lastFrameMs_;
        lastFrameMs_ = now;
        if (hidden_ || lost_ || interval <= 0 || interval > 1000) {
            judged_ = 0;
            judgedMs_ = 0;
            return;
        }
        judgedMs_ += interval;
        if (++judged_ < kJudgeFrames) return;
        const double mean = judgedMs_ / judged_;
        judged_ = 0;
        judgedMs_ = 0;
        double next = scale_;
        if (mean > kSlowFrameMs)
            next = std::max(kMinScale, scale_ * kScaleStep);
        else if (mean < kQuickFrameMs)
            next = std::min(1.0, scale_ / kScaleStep);
        if (next == scale_) return;
        scale_ = next;
        EM_ASM({ Module['hewnDrawingScale'] = $0; }, scale_);
    }

    void updateScreen() {
        double cw = 0, ch = 0;
        emscripten_get_element_css_size(kCanvas, &cw, &ch);
        ratio_ = drawingRatio(cw, ch);
        canvasW_ = std::max(1, static_cast<int>(std::lround(cw * ratio_)));
        canvasH_ = std::max(1, static_cast<int>(std::lround(ch * ratio_)));
        emscripten_set_canvas_element_size(kCanvas, canvasW_, canvasH_);
        view_ = portraitView(canvasW_, canvasH_);
        direct_ =
            view_.x == 0 && view_.y == 0 && view_.width == canvasW_ && view_.height == canvasH_;
        // CSS pixels are 1/96 inch.
        EngineHost(engine_).setScreen(view_.width, view_.height, static_cast<float>(96.0 * ratio_));
        float css[4] = {0, 0, 0, 0};
        hewn_web_safe_insets(css);
        const auto px = [this](float v) { return static_cast<float>(v * ratio_); };
        EngineHost(engine_).setSafeInsets(insetsInView(
            canvasW_, canvasH_, view_, {px(css[0]), px(css[1]), px(css[2]), px(css[3])}));
    }

    // CSS pixels from the canvas's top left to the view's pixels from its bottom left.
    Vec2 toScreen(double x, double y) const {
        // At ratio 3, with a canvas 2400 pixels high and a view at x 0, y 150, the point (100,
        // 200) becomes (300 - 0, 2400 - 600 - 150), which is (300, 1650).
        return {static_cast<float>(x * ratio_) - static_cast<float>(view_.x),
                static_cast<float>(canvasH_) - static_cast<float>(y * ratio_) -
                    static_cast<float>(view_.y)};
    }
    bool inView(Vec2 p) const {
        return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(view_.width) &&
               p.y < static_cast<float>(view_.height);
    }
    Vec2 clampToView(Vec2 p) const {
        // Holds a drag at the view's outermost pixels. The view must be at least one pixel each
        // way, or the bounds would cross.
        return {std::clamp(p.x, 0.0f, static_cast<float>(view_.width - 1)),
                std::clamp(p.y, 0.0f, static_cast<float>(view_.height - 1))};
    }
    // Looked up at each use; the result may be null, so callers test it.
    Input* input() { return engine_.system<Input>(); }

    // A refused press leaves pointerDown_ false, and release() then ignores the lift that follows
    // it.
    void press(Vec2 p) {
        if (!inView(p)) return;  // a press on the bars is nobody's
        if (Input* in = input()) in->injectPointerDown(p);
        pointerDown_ = true;
    }
    void move(Vec2 p) {
        if (Input* in = input()) in->injectPointerMove(clampToView(p));
    }
    void release(Vec2 p) {
        // Mouse releases come from the whole window, so one may belong to a press that was
        // refused, or to one already ended by a lost focus or a hidden page.
        if (!pointerDown_) return;
        pointerDown_ = false;
        if (Input* in = input()) in->injectPointerUp(clampToView(p));
    }

    void listenCanvas() {
        emscripten_set_webglcontextlost_callback(kCanvas, this, false, onContextLost);
        emscripten_set_webglcontextrestored_callback(kCanvas, this, false, onContextRestored);
        emscripten_set_touchstart_callback(kCanvas, this, false, onTouch);
        emscripten_set_touchmove_callback(kCanvas, this, false, onTouch);
        emscripten_set_touchend_callback(kCanvas, this, false, onTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, false, onTouch);
        emscripten_set_mousedown_callback(kCanvas, this, false, onMouse);
    }

    void listenPage() {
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
            // The event also lists fingers that did not cause it. Without this test, a second
            // finger lifting would end the first one's drag.
            if (!t.isChanged) continue;
            Vec2 p = w.toScreen(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
            // The finger is claimed even when its press lands on the bars, so another finger
            // cannot take over until this one lifts.
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART && !w.finger_) {
                w.finger_ = t.identifier;
                // Puts the pointer in its new place before the press, because a touch has no
                // hovering moves leading up to it.
                w.move(p);
                w.press(p);
            } else if (w.finger_ && *w.finger_ == t.identifier) {
                if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                    w.move(p);
                } else if (type == EMSCRIPTEN_EVENT_TOUCHEND ||
                           type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
                    // Brings the pointer to the final position before the release.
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
        // While a finger steers, the mouse is left to the browser so that the two do not fight
        // over one pointer.
        if (w.finger_) return EM_FALSE;
        // Window-wide events come in page coordinates; the canvas fills the page from its top
        // left, so the two agree.
        Vec2 p = w.toScreen(static_cast<double>(e->targetX), static_cast<double>(e->targetY));
        Input* in = w.input();
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                // The browser numbers left 0, middle 1 and right 2, while the input system gets
                // right as 1 and middle as 2, as in the desktop window. Only the left button is
                // tested against the view.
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
                // Scaled to canvas pixels with y turned upwards: a movementY of 5 at ratio 2 gives
                // -10. Unlike the position, it is not clamped.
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
        // EM_FALSE leaves the browser its own action, so F5 still reloads the page. Mapped keys
        // return EM_TRUE, which suppresses it, so Tab does not move the page's focus.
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
        w.engine_.setFocused(w.focused_ && !w.away_);
        return EM_FALSE;
    }

    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        auto& w = *static_cast<WebWindow*>(self);
        w.hidden_ = e->hidden != 0;
        w.updateAway();
        return EM_FALSE;
    }

  public:
    // The page turned sideways (it shows its own "turn your phone" screen): away as if hidden.
    void setTurned(bool turned) {
        turned_ = turned;
        updateAway();
    }

  private:
    // Hidden or turned, the game stops at once (a hidden page may get no frame to apply a
    // pause until it is back) and the finger is let go; back, the game's own pause panel
    // greets the player.
    void updateAway() {
        const bool away = hidden_ || turned_;
        if (away == away_) return;
        away_ = away;
        if (away) {
            if (Input* in = input()) in->injectReleaseAll();
            pointerDown_ = false;
            finger_.reset();
            engine_.setPausedNow(Engine::PauseCause::Focus, true);
        } else {
            engine_.setFocused(focused_);
        }
    }

    // Handled, so that the browser may give the context back.
    static EM_BOOL onContextLost(int, const void*, void* self) {
        auto& w = *static_cast<WebWindow*>(self);
        w.lost_ = true;
        w.engine_.log().warning("window: the GL context was lost; waiting for it to come back");
        return EM_TRUE;
    }

    static EM_BOOL onContextRestored(int, const void*, void* self) {
        static_cast<WebWindow*>(self)->restored_ = true;
        return EM_TRUE;
    }

    Engine& engine_;
    WindowOptions options_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    std::unique_ptr<GlRenderer> renderer_;
    ViewRect view_;
    bool direct_ = false;  // the renderer draws into the canvas's buffer
    double ratio_ = 1;
    int canvasW_ = 1, canvasH_ = 1;
    std::optional<long> finger_;
    bool pointerDown_ = false;
    bool focused_ = true, hidden_ = false, turned_ = false, away_ = false;
    bool lost_ = false, restored_ = false;
    int drawn_ = 0;
    double scale_ = 1;
    double lastFrameMs_ = 0, judgedMs_ = 0;
    int judged_ = 0;
    WebPad pad_{engine_};
};

}  // namespace

// The page: 1 while it shows its "turn your phone" screen, 0 once upright again.
extern "C" EMSCRIPTEN_KEEPALIVE void hewn_web_page_turned(int turned) {
    if (theWindow) theWindow->setTurned(turned != 0);
}

std::unique_ptr<Window> createWindow(Engine& engine, WindowOptions options) {
    auto w = openBackendWindow<WebWindow>(engine, std::move(options));
    theWindow = static_cast<WebWindow*>(w.get());
    return w;
}

}  // namespace hewn
