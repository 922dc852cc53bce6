// Particle quads (instanced, sorted back to front) and camera-facing trail ribbons.
#include "platform/render/gl/GlEffects.h"

#include <algorithm>

namespace hewn::gl {

namespace {
// Draws blended effects from CPU lists, rebuilding the vertex data on each call and streaming it
// into a buffer. init builds both programs and fixes the vertex layouts, so it must succeed before
// either draw method runs. Particles become one instanced draw of a six-vertex quad, trails one
// plain triangle list. Neither draw method sets blending, depth or culling, so the caller has to
// do that first. The CPU-side vectors are members, which lets their capacity carry over between
// frames.
constexpr int kParticleFloats = 13;  // position + size, colour, axis + angle, shape
}

// Zero names are skipped, since init may have failed before creating them. The context that owns
// the objects has to be current here.
GlEffects::~GlEffects() {
    GLuint vaos[] = {quadVao_, trailVao_};
    GLuint vbos[] = {quadVbo_, particleVbo_, trailVbo_};
    for (GLuint v : vaos)
        if (v) glDeleteVertexArrays(1, &v);
    for (GLuint b : vbos)
        if (b) glDeleteBuffers(1, &b);
}

bool GlEffects::init(std::string& error) {
    if (!particleProgram_.build(kParticleVertex, kParticleFragment, error)) return false;
    if (!trailProgram_.build(kTrailVertex, kTrailFragment, error)) return false;
    // A unit quad centred on the origin, as two counter-clockwise triangles sharing the diagonal
    // from lower left to upper right.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                             -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    auto stride = static_cast<GLsizei>(kParticleFloats * sizeof(float));
    // Float counts of attributes 1 to 4; they must add up to kParticleFloats. The loop turns them
    // into byte offsets 0, 16, 32 and 48 within a stride of 52.
    const int sizes[] = {4, 4, 4, 1};
    size_t offset = 0;
    for (GLuint a = 1; a <= 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a - 1], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset * sizeof(float)));
        // Divisor 1 steps these once per particle, while the corner in attribute 0 still steps per
        // vertex.
        glVertexAttribDivisor(a, 1);
        offset += static_cast<size_t>(sizes[a - 1]);
    }
    glGenVertexArrays(1, &trailVao_);
    glBindVertexArray(trailVao_);
    glGenBuffers(1, &trailVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
    // TrailVertex is eight packed floats, 32 bytes: position at 0, colour at 12, across at 28. The
    // offsets below are written by hand and must change with the struct.
    auto tstride = static_cast<GLsizei>(sizeof(TrailVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, tstride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, tstride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, tstride,
                          reinterpret_cast<void*>(7 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

// Sorts the caller's vector in place, so its order differs after the call. An empty list returns
// before any GL call.
int GlEffects::drawParticles(std::vector<ParticleDrawItem>& particles, const EffectView& view) {
    if (particles.empty()) return 0;
    // Distance along the view direction, not straight-line distance. Depths 2, 9 and -1 are drawn
    // as 9, 2, -1, so a particle behind the camera comes last.
    auto depth = [&](const ParticleDrawItem& p) {
        return dot(p.position - view.cameraPos, view.cameraForward);
    };
    std::sort(
        particles.begin(), particles.end(),
        [&](const ParticleDrawItem& a, const ParticleDrawItem& b) { return depth(a) > depth(b); });
    particleData_.clear();
    for (const ParticleDrawItem& p : particles) {
        // The order has to match the attribute layout set in init.
        float d[kParticleFloats] = {p.position.x,
                                    p.position.y,
                                    p.position.z,
                                    p.size,
                                    p.color.r,
                                    p.color.g,
                                    p.color.b,
                                    p.color.a,
                                    p.axis.x,
                                    p.axis.y,
                                    p.axis.z,
                                    p.angle,
                                    static_cast<float>(p.shape)};
        particleData_.insert(particleData_.end(), d, d + kParticleFloats);
    }
    particleProgram_.use();
    glUniformMatrix4fv(particleProgram_.uniform("uViewProj"), 1, GL_FALSE, view.viewProj.m);
    glUniform3f(particleProgram_.uniform("uCamRight"), view.cameraRight.x, view.cameraRight.y,
                view.cameraRight.z);
    glUniform3f(particleProgram_.uniform("uCamUp"), view.cameraUp.x, view.cameraUp.y,
                view.cameraUp.z);
    glUniform3f(particleProgram_.uniform("uLightDir"), view.lightDir.x, view.lightDir.y,
                view.lightDir.z);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Specifying the whole store anew lets the driver hand out fresh memory instead of waiting for
    // draws that still read the old data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleData_.size() * sizeof(float)),
                 particleData_.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles.size()));
    return 1;
}

// Widens each point into a left and right edge facing the camera and joins neighbouring pairs with
// two triangles. A trail of n points gives 6 * (n - 1) vertices, and one of zero or one point
// gives none. Trails share a single draw in the order given, without depth sorting.
int GlEffects::drawTrails(const std::vector<TrailDrawItem>& trails, const EffectView& view) {
    trailVerts_.clear();
    for (const TrailDrawItem& t : trails) {
        const auto& pts = t.points;
        Vec3 lastSide = view.cameraRight;
        std::vector<std::pair<TrailVertex, TrailVertex>> edges;
        for (size_t i = 0; i < pts.size(); ++i) {
            // Neighbours are clamped at the ends. With three points, the first looks from 0 to 1,
            // the middle from 0 to 2 and the last from 1 to 2.
            Vec3 prev = pts[i == 0 ? 0 : i - 1].position;
            Vec3 next = pts[std::min(i + 1, pts.size() - 1)].position;
            Vec3 along = next - prev;
            Vec3 toCam = view.cameraPos - pts[i].position;
            Vec3 side = cross(along, toCam).normalized();
            // Coinciding points, or a trail running straight at the camera, leave no usable cross
            // product. The previous side is reused so the ribbon keeps its width; the first point
            // falls back to the camera's right.
            if (side.lengthSquared() < 0.5f) side = lastSide;
            lastSide = side;
            Vec3 h = side * (pts[i].width * 0.5f);
            Vec3 a = pts[i].position + h, b = pts[i].position - h;
            const Color& c = pts[i].color;
            edges.push_back({{{a.x, a.y, a.z}, {c.r, c.g, c.b, c.a}, 1.0f},
                             {{b.x, b.y, b.z}, {c.r, c.g, c.b, c.a}, -1.0f}});
        }
        // Written as i + 1 < size because size - 1 would wrap round for an empty list.
        for (size_t i = 0; i + 1 < edges.size(); ++i) {
            const auto& e0 = edges[i];
            const auto& e1 = edges[i + 1];
            trailVerts_.insert(trailVerts_.end(),
                               {e0.first, e0.second, e1.first, e0.second, e1.second, e1.first});
        }
    }
    if (trailVerts_.empty()) return 0;
    trailProgram_.use();
    glUniformMatrix4fv(trailProgram_.uniform("uViewProj"), 1, GL_FALSE, view.viewProj.m);
    glBindVertexArray(trailVao_);
    glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(trailVerts_.size() * sizeof(TrailVertex)),
                 trailVerts_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(trailVerts_.size()));
    return 1;
}

}  // namespace hewn::gl
