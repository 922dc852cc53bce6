// Multisampled and output framebuffers, resolving and reading back.
#include "platform/render/gl/GlTargets.h"

#include <algorithm>
#include <cstring>

namespace hewn::gl {

// Owns the renderbuffers and framebuffers of a frame and carries the picture from drawing to
// output. ensure has to come first: it builds the buffers for a size and sample count. After the
// drawing, resolve copies the draw buffer into the output, and read then fetches pixels from that
// output. With a window as the output, framebuffer 0 takes the place of outFbo_, so a drawFbo_ of
// 0 is a valid target there.
GlTargets::~GlTargets() {
    release();
}

// Zeroes the handles after deleting them, so that ensure and the destructor can both call it
// without freeing a name twice. drawFbo_ is only an alias of one of the two framebuffers and is
// not deleted itself.
void GlTargets::release() {
    GLuint fbos[] = {msFbo_, outFbo_};
    GLuint rbs[] = {msColor_, msDepth_, outColor_, outDepth_};
    for (GLuint f : fbos)
        if (f) glDeleteFramebuffers(1, &f);
    for (GLuint r : rbs)
        if (r) glDeleteRenderbuffers(1, &r);
    msFbo_ = msColor_ = msDepth_ = outFbo_ = outColor_ = outDepth_ = drawFbo_ = 0;
}

namespace {
GLuint renderbuffer(GLenum format, int w, int h, int samples) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    return rb;
}
GLuint framebuffer(GLuint color, GLuint depth) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    if (depth)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth);
    return fbo;
}
}  // namespace

void GlTargets::ensure(int width, int height, int samples, bool windowOutput) {
    // Asked once: a query can cost a round trip to the GPU (a browser's GPU process) and stalls
    // a threaded GL.
    if (maxSamples_ <= 0) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    // Clamped before the comparison below, so that asking for 16 samples where the limit is 8 does
    // not rebuild on every call. A request of 0 becomes 1, which means no multisampling.
    samples = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples_)));
    // An unchanged request returns without touching the framebuffer binding; only a rebuild leaves
    // drawFbo_ bound.
    if (width == w_ && height == h_ && samples == samples_ && windowOutput == window_ &&
        (drawFbo_ || windowOutput))
        return;
    release();
    w_ = width;
    h_ = height;
    samples_ = samples;
    window_ = windowOutput;
    if (samples > 1) {
        msColor_ = renderbuffer(GL_RGBA8, w_, h_, samples);
        msDepth_ = renderbuffer(GL_DEPTH24_STENCIL8, w_, h_, samples);
        msFbo_ = framebuffer(msColor_, msDepth_);
    }
    if (!window_) {
        outColor_ = renderbuffer(GL_RGBA8, w_, h_, 1);
        // The output needs depth only when the frame is drawn straight into it.
        if (samples <= 1) outDepth_ = renderbuffer(GL_DEPTH24_STENCIL8, w_, h_, 1);
        outFbo_ = framebuffer(outColor_, outDepth_);
    }
    drawFbo_ = samples > 1 ? msFbo_ : outFbo_;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
}

void GlTargets::resolve() {
    GLuint out = window_ ? 0 : outFbo_;
    // They are equal when the frame was drawn straight into the output, and then there is nothing
    // to copy.
    if (drawFbo_ != out) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, out);
        glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Left bound, so that a window drawing through its own buffer can copy the frame out.
    glBindFramebuffer(GL_FRAMEBUFFER, out);
}

std::vector<uint8_t> GlTargets::read() const {
    std::vector<uint8_t> px(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4);
    if (px.empty()) return px;
    GLuint out = window_ ? 0 : outFbo_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, out);
    glReadBuffer(window_ ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows run bottom to top.
    size_t row = static_cast<size_t>(w_) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows in place from the outside in. With a height of 5, rows 0 and 4 and then 1 and 3
    // change places, and row 2 stays.
    for (int y = 0; y < h_ / 2; ++y) {
        uint8_t* a = px.data() + static_cast<size_t>(y) * row;
        uint8_t* b = px.data() + static_cast<size_t>(h_ - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

}  // namespace hewn::gl
