// Mesh renderer: shared and per-renderer materials, and its draw items.
#include "platform/render/MeshRenderer.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/RendererFrame.h"

namespace hewn {

// Turns a mesh name and a list of material names into one draw item per submesh that has indices.
// The material accessors and submit first call resolveMaterials, which leaves at least one slot,
// so they can index the first or last slot unchecked. Materials set from code live in the same
// slots_ and last until the name list changes; that rebuilds the slots and drops the renderer's
// own copy.
void MeshRenderer::resolveMaterials() {
    // Names set in data after the last lookup win over what was resolved then.
    if (resolved_ && resolvedNames_ == materials) return;
    resolved_ = true;
    resolvedNames_ = materials;
    ownSlot0_ = false;
    slots_.clear();
    for (const std::string& name : materials)
        slots_.push_back(MaterialLibrary::resolve(engine(), name));
    if (slots_.empty()) slots_.push_back(std::make_shared<Material>("Default"));
}

MaterialPtr MeshRenderer::sharedMaterial() {
    resolveMaterials();
    return slots_[0];
}

void MeshRenderer::setSharedMaterial(MaterialPtr m) {
    setSharedMaterialAt(0, std::move(m));
}

namespace {
thread_local uint64_t materialCopiesMade = 0;
}  // namespace

uint64_t MeshRenderer::copiesMade() {
    return materialCopiesMade;
}

MaterialPtr MeshRenderer::material() {
    resolveMaterials();
    // The copy replaces slot 0, so sharedMaterial() and submit use it from here on, and later
    // calls return it without copying again.
    if (!ownSlot0_) {
        ++materialCopiesMade;
        auto copy = std::make_shared<Material>(*slots_[0]);
        copy->setName(slots_[0]->name() + " (Instance)");
        slots_[0] = std::move(copy);
        ownSlot0_ = true;
    }
    return slots_[0];
}

int MeshRenderer::materialCount() {
    resolveMaterials();
    return static_cast<int>(slots_.size());
}

MaterialPtr MeshRenderer::sharedMaterialAt(int slot) {
    resolveMaterials();
    return slots_[static_cast<size_t>(std::clamp(slot, 0, static_cast<int>(slots_.size()) - 1))];
}

void MeshRenderer::setSharedMaterialAt(int slot, MaterialPtr m) {
    resolveMaterials();
    if (slot < 0) return;
    if (!m) m = std::make_shared<Material>("Default");
    // Slots in between repeat the last material: with one slot, setting slot 3 gives slots 1 and 2
    // the material of slot 0.
    if (static_cast<size_t>(slot) >= slots_.size())
        slots_.resize(static_cast<size_t>(slot) + 1, slots_.back());
    slots_[static_cast<size_t>(slot)] = std::move(m);
    if (slot == 0) ownSlot0_ = false;
}

void MeshRenderer::submit(RendererFrame& frame) {
    resolveMaterials();
    if (!mesh_ || meshFrom_ != &frame.meshLibrary() || meshName_ != mesh) {
        mesh_ = frame.mesh(mesh);
        meshFrom_ = &frame.meshLibrary();
        meshName_ = mesh;
    }
    Mat4 model = transform().localToWorld();
    int count = mesh_->submeshCount();
    cache_.resize(static_cast<size_t>(count));
    for (int s = 0; s < count; ++s) {
        if (mesh_->submesh(s).indexCount == 0) continue;
        // Submeshes past the last slot use the last slot: with 2 slots, submeshes 0 to 3 take
        // slots 0, 1, 1, 1.
        const MaterialPtr& mp =
            slots_[static_cast<size_t>(std::min(s, static_cast<int>(slots_.size()) - 1))];
        const Material& m = *mp;
        SlotCache& c = cache_[static_cast<size_t>(s)];
        // A different pointer means another material, a different version the same one changed; a
        // new cache entry holds null and so is filled on first use.
        if (c.material != mp || c.version != m.version()) {
            c = {mp, m.version(), m.state(), m.getFloat("_Glossiness", 0),
                 m.getFloat("_Patches", 0)};
        }
        MeshDrawItem item;
        item.mesh = mesh_;
        item.submesh = s;
        item.model = model;
        item.color = m.color();
        item.state = c.state;
        item.glossiness = c.glossiness;
        item.patches = c.patches;
        item.castShadows = castShadows;
        item.receiveShadows = receiveShadows;
        frame.meshItems.push_back(item);
    }
}

}  // namespace hewn
