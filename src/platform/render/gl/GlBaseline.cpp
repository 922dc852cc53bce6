// Raw GL for the baseline: a box mesh, an instance buffer of matrices and colours, one draw.
#include "platform/render/gl/GlBaseline.h"

#include <epoxy/gl.h>  // OpenGL through libepoxy

#include "platform/render/MeshPrimitives.h"
#include "platform/render/gl/EglSurface.h"
#include "platform/render/gl/GlShaders.h"

namespace hewn {

namespace {

// Draws a set of boxes with one instanced call into its own offscreen framebuffer and can read
// back the middle pixel. init builds the context, shader program, framebuffer and vertex layout
// once. After that setBoxes fills the instance buffer and the box count, setViewProjection stores
// the camera and light, and drawFrame uses whatever those two left behind. Until setBoxes has run
// the count is zero, so a frame shows just the clear colour.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vNormal = mat3(iModel) * aNormal;
    vColor = iColor;
    gl_Position = uViewProj * (iModel * vec4(aPosition, 1.0));
}
)";

// uLightDir points away from the light, hence the minus sign. With a unit vector, a face square to
// the light gets 0.45 + 0.75 = 1.2 times its colour, cut off at 1 by the 8-bit target, and a face
// turned away keeps 0.45.
const char* const kFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDir;
out vec4 fragColor;
void main() {
    float d = max(dot(normalize(vNormal), -uLightDir), 0.0);
    fragColor = vec4(vColor.rgb * (0.45 + 0.75 * d), 1.0);
}
)";

// Owns the context and the GL objects made in it. Their ids start at zero, which GL's delete calls
// ignore, so an object whose init stopped early can still be destroyed.
class Baseline : public GlBaseline {
  public:
    bool init(int w, int h, std::string& error) {
        surface_ = makeEglSurface(w, h, error);
        if (!surface_) return false;
        w_ = w;
        h_ = h;
        if (!program_.build(kVertex, kFragment, error)) return false;
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        // Depth and stencil share one packed buffer, so a single attachment covers both.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  rb_[1]);

        Mesh box = makeBox();
        indexCount_ = static_cast<GLsizei>(box.indices.size());
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        GLuint buffers[3];
        glGenBuffers(3, buffers);
        vbo_ = buffers[0];
        ibo_ = buffers[1];
        instances_ = buffers[2];
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(box.vertices.size() * sizeof(MeshVertex)),
                     box.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // The null pointer is a byte offset of zero into the bound vertex buffer. The call also
        // records that buffer for the attribute, so binding another one later does not disturb it.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        // The vertex array remembers this binding, which is why drawFrame binds only vao_ before
        // an indexed draw.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(box.indices.size() * sizeof(uint32_t)),
                     box.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, instances_);
        // One instance is 16 matrix floats and 4 colour floats, 80 bytes in all.
        GLsizei stride = 20 * sizeof(float);
        // A mat4 attribute takes four locations, one per column: column 2 goes to location 5 and
        // starts at byte 32. The divisor of 1 moves on once per box instead of once per vertex.
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(3 + c);
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(c * 4 * sizeof(float)));
            glVertexAttribDivisor(3 + c, 1);
        }
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(16 * sizeof(float)));
        glVertexAttribDivisor(7, 1);
        return true;
    }

    ~Baseline() override {
        // Deleting needs the context current. surface_ is null if no context was made, and as a
        // member it outlives this body.
        if (!surface_ || !surface_->makeCurrent()) return;
        GLuint buffers[3] = {vbo_, ibo_, instances_};
        glDeleteBuffers(3, buffers);
        glDeleteVertexArrays(1, &vao_);
        glDeleteRenderbuffers(2, rb_);
        glDeleteFramebuffers(1, &fbo_);
    }

    void setBoxes(const std::vector<Mat4>& models, const std::vector<Color>& colors) override {
        surface_->makeCurrent();
        std::vector<float> data;
        for (size_t i = 0; i < models.size(); ++i) {
            data.insert(data.end(), models[i].m, models[i].m + 16);
            // A box without a colour of its own gets the default Color, so with 3 models and 2
            // colours the third uses it. Surplus colours are ignored.
            Color c = i < colors.size() ? colors[i] : Color{};
            data.insert(data.end(), {c.r, c.g, c.b, c.a});
        }
        count_ = static_cast<GLsizei>(models.size());
        glBindBuffer(GL_ARRAY_BUFFER, instances_);
        // This replaces the buffer's whole contents under the same id, so the layout set up in
        // init stays valid for a different number of boxes.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)),
                     data.data(), GL_STATIC_DRAW);
    }

    void setViewProjection(const Mat4& viewProj, Vec3 lightDir) override {
        viewProj_ = viewProj;
        light_ = lightDir;
    }

    void drawFrame() override {
        surface_->makeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, w_, h_);
        glClearColor(0.53f, 0.78f, 0.95f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        program_.use();
        // GL_FALSE uploads the matrix untransposed, so m must hold it column after column, as the
        // instance matrices do.
        glUniformMatrix4fv(program_.uniform("uViewProj"), 1, GL_FALSE, viewProj_.m);
        glUniform3f(program_.uniform("uLightDir"), light_.x, light_.y, light_.z);
        glBindVertexArray(vao_);
        glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, count_);
        // Blocks until the GPU is done, so time measured around drawFrame includes the drawing
        // itself.
        glFinish();
    }

    uint32_t centrePixel() override {
        surface_->makeCurrent();
        uint8_t px[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glReadPixels(w_ / 2, h_ / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // Red lands in the top byte and alpha in the lowest, so opaque red reads as 0xFF0000FF.
        return static_cast<uint32_t>(px[0]) << 24 | static_cast<uint32_t>(px[1]) << 16 |
               static_cast<uint32_t>(px[2]) << 8 | px[3];
    }

  private:
    std::unique_ptr<GlSurface> surface_;
    gl::Program program_;
    int w_ = 0, h_ = 0;
    GLuint fbo_ = 0, rb_[2] = {0, 0}, vao_ = 0, vbo_ = 0, ibo_ = 0, instances_ = 0;
    GLsizei indexCount_ = 0, count_ = 0;
    Mat4 viewProj_;
    Vec3 light_{0, -1, 0};
};

}  // namespace

std::unique_ptr<GlBaseline> GlBaseline::create(int width, int height, std::string& error) {
    auto b = std::make_unique<Baseline>();
    // When init fails, b is destroyed on return and releases what was already made.
    if (!b->init(width, height, error)) return nullptr;
    return b;
}

}  // namespace hewn
