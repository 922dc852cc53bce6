// Shadow map storage and its fit around the camera's view.
#include "platform/gl/GlShadowMap.h"

#include <cmath>

#include "platform/Camera.h"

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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Hardware comparison with bilinear filtering: each tap is already a 2 x 2 filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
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
    // A sphere around the view slice keeps the map's size fixed as the camera turns.
    float t = std::tan(fovY * kDeg2Rad * 0.5f);
    Vec3 corners[8];
    int k = 0;
    for (float z : {near, reach})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                corners[k++] = camPos + camRot * Vec3{sx * z * t * aspect, sy * z * t, z};
    Vec3 center;
    for (const Vec3& c : corners) center += c;
    center = center / 8.0f;
    float radius = 0;
    for (const Vec3& c : corners) radius = std::max(radius, distance(c, center));
    radius = std::ceil(radius);

    Quat lightRot =
        Quat::lookRotation(lightDir, std::fabs(lightDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
    // Snap the centre to whole texels in the light's view.
    float texelWorld = 2 * radius / static_cast<float>(size);
    Vec3 local = lightRot.inverse() * center;
    local.x = std::floor(local.x / texelWorld) * texelWorld;
    local.y = std::floor(local.y / texelWorld) * texelWorld;
    Vec3 snapped = lightRot * local;

    // Casters up to 80 units towards the sun still throw their shadow in.
    Mat4 view = viewMatrix(snapped, lightRot);
    Mat4 proj = orthographicMatrix(-radius, radius, -radius, radius, -radius - 80, radius + 10);
    return {proj * view, 1.0f / static_cast<float>(size)};
}

}  // namespace hewn::gl
