// Draws a mesh (a primitive or a composed model) with one material per submesh. Materials are
// shared assets until material() is asked for: then the renderer makes its own copy and keeps it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/render/Material.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/RendererDrawable.h"

namespace hewn {

class MeshRenderer : public RendererDrawable {
  public:
    // "box", "bevelbox", "cylinder", "cone", "sphere", "capsule", "plane", "quad" or a model
    // "models/Name".
    std::string mesh = "box";
    // Shared materials by name ("materials/Wall"), one per submesh; the last serves the rest.
    std::vector<std::string> materials;
    bool castShadows = true;
    bool receiveShadows = true;

    static void reflect(FieldTable<MeshRenderer>& t) {
        t.field("mesh", &MeshRenderer::mesh)
            .resource("materials", &MeshRenderer::materials)
            .field("castShadows", &MeshRenderer::castShadows)
            .field("receiveShadows", &MeshRenderer::receiveShadows);
    }

    // The material of slot 0 as assigned: shared with every renderer that uses it.
    MaterialPtr sharedMaterial();
    // Replaces slot 0; this renderer's own copy, if it had one, is dropped.
    void setSharedMaterial(MaterialPtr m);
    // This renderer's own copy of slot 0, made from the shared material on first use; changing
    // it changes only this renderer.
    MaterialPtr material();
    // Same as setSharedMaterial: the next material() copies m.
    void setMaterial(MaterialPtr m) { setSharedMaterial(std::move(m)); }
    bool hasOwnMaterial() const { return ownSlot0_; }
    // Copies made by material() on this thread so far: making one allocates it (tests).
    static uint64_t copiesMade();

    int materialCount();
    MaterialPtr sharedMaterialAt(int slot);
    void setSharedMaterialAt(int slot, MaterialPtr m);

    void submit(RendererFrame& frame) override;

  private:
    void resolveMaterials();

    std::vector<MaterialPtr> slots_;
    std::vector<std::string> resolvedNames_;
    bool resolved_ = false;
    bool ownSlot0_ = false;
    // The mesh as last looked up, per library.
    const MeshLibrary* meshFrom_ = nullptr;
    std::string meshName_;
    MeshPtr mesh_;
    // Derived material set-ups, refreshed when a material changes.
    struct SlotCache {
        MaterialPtr material;  // held, so that a new material never reuses its address
        uint32_t version = 0;
        MaterialState state;
        float glossiness = 0;
        float patches = 0;
    };
    std::vector<SlotCache> cache_;
};

}  // namespace hewn
