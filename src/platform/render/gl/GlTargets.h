// The buffers a frame is drawn into: a multisampled buffer when asked for, resolved into the
// output (the window's back buffer or an offscreen buffer that can be read back).
#pragma once
#ifndef HEWN_BACKEND_RENDER  // set by the build for this backend's own library only
#error \
    "platform/render/gl/GlTargets.h belongs to the OpenGL drawing and SDL window backend: reach it through its facility's header"
#endif

#include <epoxy/gl.h>  // OpenGL through libepoxy

#include <cstdint>
#include <vector>

namespace hewn::gl {

class GlTargets {
  public:
    GlTargets() = default;
    ~GlTargets();
    GlTargets(const GlTargets&) = delete;
    GlTargets& operator=(const GlTargets&) = delete;

    // (Re)creates the buffers when the size or sample count changes. `windowOutput` draws the
    // result into framebuffer 0.
    void ensure(int width, int height, int samples, bool windowOutput);
    // The framebuffer to draw the frame into.
    GLuint drawBuffer() const { return drawFbo_; }
    // Copies the drawn frame into the output when they differ.
    void resolve();
    // RGBA, top row first, alpha forced opaque.
    std::vector<uint8_t> read() const;
    int width() const { return w_; }
    int height() const { return h_; }

  private:
    void release();
    int w_ = 0, h_ = 0, samples_ = 0;
    GLint maxSamples_ = 0;
    bool window_ = false;
    GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    GLuint outFbo_ = 0, outColor_ = 0, outDepth_ = 0;
    GLuint drawFbo_ = 0;
};

}  // namespace hewn::gl
