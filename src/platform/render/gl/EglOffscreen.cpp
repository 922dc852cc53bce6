// An OpenGL 3.3 core context without any display: EGL on Mesa's surfaceless platform.
#include <dlfcn.h>      // probing for libEGL before libepoxy would abort without it
#include <epoxy/egl.h>  // EGL entry points through libepoxy

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/EglSurface.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlSurface.h"

namespace hewn {

namespace {

// Creates an OpenGL context without a window and builds the offscreen renderer on top of it.
// createOffscreenRenderer checks the size, makeEglSurface finds and initialises the display and
// creates the context, and EglSurface then owns that context while the renderer owns the surface.
// Each step needs the one before it, and a failing step ends the chain with a text that is logged
// before null is returned. The size is only carried along, since no EGL drawing surface is made.
class EglSurface : public GlSurface {
  public:
    EglSurface(EGLDisplay display, EGLContext context, int w, int h)
        : display_(display), context_(context), w_(w), h_(h) {}
    ~EglSurface() override {
        // EGL puts off destroying a context that is still current, so it is released first.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        // The display stays initialised: other renderers of the process may share it.
    }
    bool makeCurrent() override {
        // Skips the switch when this thread already has the context bound, which keeps repeated
        // calls cheap.
        if (eglGetCurrentContext() == context_) return true;
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    int width() const override { return w_; }
    int height() const override { return h_; }
    // The context is bound with EGL_NO_SURFACE, so users must draw into a framebuffer object of
    // their own.
    bool defaultFramebuffer() const override { return false; }

  private:
    EGLDisplay display_;
    EGLContext context_;
    int w_, h_;
};

bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    // The added spaces let only whole names match: "EGL_a" is not found in " EGL_a_b ", because a
    // space must follow it.
    std::string all = std::string(" ") + list + " ";
    return all.find(std::string(" ") + name + " ") != std::string::npos;
}

}  // namespace

std::unique_ptr<GlSurface> makeEglSurface(int w, int h, std::string& error) {
    // libepoxy aborts the process when it cannot load libEGL, so look for it first.
    if (!dlopen("libEGL.so.1", RTLD_LAZY | RTLD_GLOBAL)) {
        error = "EGL: libEGL.so.1 is not installed";
        return nullptr;
    }
    // Client extensions are asked for without a display, as the answer decides how the display is
    // obtained.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    if (hasExtension(clientExt, "EGL_MESA_platform_surfaceless"))
        display =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = "EGL: no surfaceless platform (Mesa's EGL_MESA_platform_surfaceless)";
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = "EGL: cannot initialise the display";
        return nullptr;
    }
    // The bound API is EGL state that starts as OpenGL ES, so this must precede eglCreateContext
    // for a desktop context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "EGL: desktop OpenGL is not available";
        return nullptr;
    }
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                              3,
                              EGL_CONTEXT_MINOR_VERSION,
                              3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK,
                              EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                              EGL_NONE};
    // Surfaceless drawing needs no config.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
    if (context == EGL_NO_CONTEXT) {
        error = "EGL: cannot create an OpenGL 3.3 core context";
        return nullptr;
    }
    auto surface = std::make_unique<EglSurface>(display, context, w, h);
    // On failure the surface's destructor destroys the context.
    if (!surface->makeCurrent()) {
        error = "EGL: cannot make the context current";
        return nullptr;
    }
    return surface;
}

std::unique_ptr<Renderer> createOffscreenRenderer(Engine& engine, int width, int height,
                                                  RenderOptions options) {
    // Both ends are allowed: 1 and 8192 pass, 0 and 8193 are refused.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        engine.log().error("offscreen renderer: size " + std::to_string(width) + " x " +
                           std::to_string(height) + " is out of range (1 to 8192)");
        return nullptr;
    }
    std::string error;
    std::unique_ptr<GlSurface> surface = makeEglSurface(width, height, error);
    if (!surface) {
        engine.log().error("offscreen renderer unavailable: " + error);
        return nullptr;
    }
    // Done only once the surface exists, so a failure leaves the engine's screen as it was.
    if (options.adoptScreen) EngineHost(engine).setScreen(width, height, engine.dpi());
    return std::make_unique<GlRenderer>(engine, std::move(surface), options);
}

}  // namespace hewn
