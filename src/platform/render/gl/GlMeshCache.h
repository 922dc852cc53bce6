// Meshes uploaded to the GPU once, with a vertex array that also reads per-instance data.
#pragma once
#ifndef HEWN_BACKEND_RENDER  // set by the build for this backend's own library only
#error \
    "platform/render/gl/GlMeshCache.h belongs to the OpenGL drawing and SDL window backend: reach it through its facility's header"
#endif

#include <epoxy/gl.h>  // OpenGL through libepoxy

#include <memory>
#include <unordered_map>

#include "platform/render/MeshLibrary.h"

namespace hewn::gl {

// One instance as the mesh programs read it.
struct Instance {
    float model[16];
    float color[4];
    float params[4];  // alpha-test cutoff (< 0: none), alpha mode, glossiness, flags
    float extra[4];   // ground patches
};
constexpr float kFlagReceiveShadows = 1;
constexpr float kFlagUnlit = 2;

class GlMeshCache {
  public:
    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    // Binds the mesh's vertex array with instance attributes reading `instances` from
    // `firstInstance` on. The shadow form has each corner once (positions and alpha only), so
    // that the shadow pass shades a third of a box's vertices.
    void bind(const MeshPtr& mesh, GLuint instances, size_t firstInstance, bool shadowForm = false);
    // Draws one submesh `count` times, with the form last bound.
    void draw(const MeshPtr& mesh, int submesh, int count);

  private:
    struct Gpu {
        std::weak_ptr<const Mesh> mesh;  // a freed mesh whose address comes back is uploaded anew
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLuint shadowVao = 0, shadowVbo = 0, shadowIbo = 0;
    };
    Gpu& upload(const MeshPtr& mesh);
    static void uploadShadowForm(Gpu& g, const Mesh& mesh);
    static void enableInstanceAttributes();
    static void release(Gpu& g);
    std::unordered_map<const Mesh*, Gpu> meshes_;
};

}  // namespace hewn::gl
