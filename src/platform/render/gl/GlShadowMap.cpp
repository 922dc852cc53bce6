// Shadow map storage and its fit around the camera's view.
#include "platform/render/gl/GlShadowMap.h"

#include <cmath>

#include "platform/render/Camera.h"

namespace hewn::gl {

GlShadowMap::~GlShadowMap() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (tex_) glDeleteTextures(1, &tex_);
}

void GlShadowMap::ensure(int size) {
    if (size == size_ && tex_) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (tex_) glDeleteTextures(1, &tex_);
    size_ = size;
    glGenTextures(1, &tex_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    // Sixteen bits: a step of a few millimetres over the light's range, far under the bias,
    // at half the memory and bandwidth of 24 (stored in 32).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    // Hardware comparison with bilinear filtering: each tap is already a 2 x 2 filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Outside the map reads as the far plane: lit.
    const float border[4] = {1, 1, 1, 1};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

void GlShadowMap::begin() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

ShadowView GlShadowMap::fit(Vec3 camPos, Quat camRot, float fovY, float aspect, float near,
                            float reach, Vec3 lightDir, int size) {
    // The box around the view slice as the light sees it. The follow camera keeps its turn, so
    // a box this tight stays steady; whole-texel snapping keeps it from shimmering as it moves.
    float t = std::tan(fovY * kDeg2Rad * 0.5f);
    Quat lightRot =
        Quat::lookRotation(lightDir, std::fabs(lightDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
    Quat toLight = lightRot.inverse();
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (float z : {near, reach})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                Vec3 c = toLight * (camPos + camRot * Vec3{sx * z * t * aspect, sy * z * t, z});
                lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
                hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
            }
    // A square of whole-unit size, so that the texel size only changes in steps.
    float extent = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y)) + 1;
    float texelWorld = extent / static_cast<float>(size);
    Vec3 center = (lo + hi) * 0.5f;
    center.x = std::floor(center.x / texelWorld) * texelWorld;
    center.y = std::floor(center.y / texelWorld) * texelWorld;
    float half = extent * 0.5f;
    Mat4 view = viewMatrix(lightRot * Vec3{center.x, center.y, 0}, lightRot);
    // Casters up to 80 units towards the sun still throw their shadow in.
    Mat4 proj = orthographicMatrix(-half, half, -half, half, lo.z - 80, hi.z + 10);
    return {proj * view, 1.0f / static_cast<float>(size)};
}

}  // namespace hewn::gl
