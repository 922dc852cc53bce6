// Uploading meshes and pointing the instance attributes at a batch.
#include "platform/gl/GlMeshCache.h"

#include <cstddef>

#include "platform/gl/GlShaders.h"

namespace hewn::gl {

// Uploads a mesh to GPU buffers on first use, reuses them afterwards and draws instanced batches
// from them. bind() gets the entry from upload(), leaves its vertex array bound and aims the
// instance attributes at a batch. draw() uses whatever vertex array is bound, so bind() must come
// first with the same mesh. The GL context has to be current throughout, the destructor included.
GlMeshCache::~GlMeshCache() {
    for (auto& [key, g] : meshes_) release(g);
}

void GlMeshCache::release(Gpu& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    // Zeroed names keep a second release from deleting anything and leave the entry ready to
    // refill.
    g = {};
}

GlMeshCache::Gpu& GlMeshCache::upload(const MeshPtr& mesh) {
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) {
        // The key is a raw address, which a new mesh can receive after an old one is freed.
        // Locking the stored pointer tells them apart; the match is by identity, not by content.
        if (it->second.mesh.lock() == mesh) return it->second;
        release(it->second);
    }
    Gpu& g = meshes_[mesh.get()];
    g.mesh = mesh;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    // Bound first because the vertex array records the index buffer and attribute setup that
    // follow.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(kAttrNormal);
    glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(kAttrColor);
    glVertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    // A divisor of 1 advances these attributes once per instance instead of once per vertex. Their
    // pointers are left to bind(), as they change with each batch.
    for (GLuint a = kAttrModel; a <= kAttrExtra; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    return g;
}

void GlMeshCache::bind(const MeshPtr& mesh, GLuint instances, size_t firstInstance) {
    Gpu& g = upload(mesh);
    glBindVertexArray(g.vao);
    // Must precede the pointer calls, since each one captures the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    auto stride = static_cast<GLsizei>(sizeof(Instance));
    // The batch's start is built into the pointers because OpenGL 3.3 instanced draws take no base
    // instance.
    size_t base = firstInstance * sizeof(Instance);
    auto at = [&](size_t off) { return reinterpret_cast<void*>(base + off); };
    // A matrix attribute fills four consecutive locations of four floats each; c = 2 starts 2 * 4
    // * 4 = 32 bytes into model.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kAttrModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(Instance, model) + c * 4 * sizeof(float)));
    glVertexAttribPointer(kAttrInstColor, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(Instance, color)));
    glVertexAttribPointer(kAttrParams, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(Instance, params)));
    glVertexAttribPointer(kAttrExtra, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, extra)));
}

void GlMeshCache::draw(const MeshPtr& mesh, int submesh, int count) {
    SubMesh sm = mesh->submesh(submesh);
    if (sm.indexCount == 0 || count <= 0) return;
    // With an index buffer bound, the pointer argument is a byte offset: firstIndex 6 becomes 24.
    glDrawElementsInstanced(
        GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<size_t>(sm.firstIndex) * sizeof(uint32_t)), count);
}

}  // namespace hewn::gl
