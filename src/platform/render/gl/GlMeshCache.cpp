// Uploading meshes and pointing the instance attributes at a batch.
#include "platform/render/gl/GlMeshCache.h"

#include <cstddef>
#include <map>
#include <tuple>
#include <vector>

#include "platform/render/gl/GlShaders.h"

namespace hewn::gl {

// Keeps one GPU copy of each mesh, made when bind first meets it, and draws instanced runs from
// it. bind picks the full or the shadow vertex array and aims the instance attributes at the
// caller's buffer; draw relies on that binding, so it has to follow directly. Entries are keyed by
// address and checked against a weak pointer. Those of freed meshes stay until the address is used
// again or the cache is destroyed, which needs the GL context to be current.
GlMeshCache::~GlMeshCache() {
    for (auto& [key, g] : meshes_) release(g);
}

// Resetting the entry at the end zeroes the names, so upload can refill the same slot and nothing
// is deleted twice.
void GlMeshCache::release(Gpu& g) {
    GLuint vaos[] = {g.vao, g.shadowVao};
    GLuint buffers[] = {g.vbo, g.ibo, g.shadowVbo, g.shadowIbo};
    for (GLuint v : vaos)
        if (v) glDeleteVertexArrays(1, &v);
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    g = {};
}

// Works on the vertex array bound at the time. It sets no pointers: bind supplies those before
// each draw.
void GlMeshCache::enableInstanceAttributes() {
    for (GLuint a = kAttrModel; a <= kAttrExtra; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
}

// Merges vertices that differ only in what shadows ignore, such as normals. A box with four
// vertices per face has 24, which shrink to 8 corners if alpha is the same throughout.
void GlMeshCache::uploadShadowForm(Gpu& g, const Mesh& mesh) {
    // One vertex per distinct corner (and alpha, which see-through casters dither by).
    struct Corner {
        float x, y, z, a;
        // Exact comparison without a tolerance: corners that differ in the last bit stay separate.
        bool operator<(const Corner& o) const {
            return std::tie(x, y, z, a) < std::tie(o.x, o.y, o.z, o.a);
        }
    };
    std::map<Corner, uint32_t> index;
    std::vector<float> corners;
    std::vector<uint32_t> remap(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        Corner c{v.position.x, v.position.y, v.position.z, v.color.a};
        // The size is read before the insertion, so new corners are numbered 0, 1, 2 and so on.
        // For a known corner emplace changes nothing and returns the existing entry.
        auto [it, added] = index.emplace(c, static_cast<uint32_t>(index.size()));
        if (added) corners.insert(corners.end(), {c.x, c.y, c.z, c.a});
        remap[i] = it->second;
    }
    std::vector<uint32_t> indices(mesh.indices.size());
    // Order and count of the indices stay the same, so a submesh's index range fits both forms and
    // draw need not know which one is bound.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = remap[mesh.indices[i]];
    glGenVertexArrays(1, &g.shadowVao);
    glGenBuffers(1, &g.shadowVbo);
    glGenBuffers(1, &g.shadowIbo);
    glBindVertexArray(g.shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.shadowVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)),
                 corners.data(), GL_STATIC_DRAW);
    // The vertex array remembers its index buffer, so it has to be bound before this line.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.shadowIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    // The shadow programs read only the colour's alpha: the fourth float of each corner.
    glEnableVertexAttribArray(kAttrColor);
    glVertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    enableInstanceAttributes();
}

// Returns the live entry for this mesh, uploading both forms if there is none. The mesh must not
// be null. The reference stays valid when other meshes are added, as unordered_map does not move
// its elements.
GlMeshCache::Gpu& GlMeshCache::upload(const MeshPtr& mesh) {
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) {
        // An expired pointer never equals the mesh, so an entry left by a freed one at the same
        // address is released and rebuilt.
        if (it->second.mesh.lock() == mesh) return it->second;
        release(it->second);
    }
    Gpu& g = meshes_[mesh.get()];
    g.mesh = mesh;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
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
    enableInstanceAttributes();
    uploadShadowForm(g, *mesh);
    return g;
}

void GlMeshCache::bind(const MeshPtr& mesh, GLuint instances, size_t firstInstance,
                       bool shadowForm) {
    Gpu& g = upload(mesh);
    glBindVertexArray(shadowForm ? g.shadowVao : g.vao);
    // Each attribute pointer captures the buffer bound here, so this has to precede them.
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    auto stride = static_cast<GLsizei>(sizeof(Instance));
    // The starting instance is put into the pointers, since the draw call itself takes none. An
    // Instance is 28 floats, 112 bytes, so firstInstance 10 gives base 1120 and its colour lies at
    // 1184.
    size_t base = firstInstance * sizeof(Instance);
    auto at = [&](size_t off) { return reinterpret_cast<void*>(base + off); };
    // A matrix attribute takes four consecutive locations, one column of 16 bytes each.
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
    // GL wants the start of the indices in bytes: firstIndex 36 becomes 144.
    glDrawElementsInstanced(
        GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<size_t>(sm.firstIndex) * sizeof(uint32_t)), count);
}

}  // namespace hewn::gl
