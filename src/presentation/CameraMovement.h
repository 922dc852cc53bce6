// The follow camera: eases toward the player every physics step and fades whatever stands
// between it and the player.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/BlockPool.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"  // RaycastHit

namespace hewn {

class MeshRenderer;
class Material;
class Tweens;
using MaterialPtr = std::shared_ptr<Material>;

class CameraMovement : public Component {
  public:
    enum class BlendMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

    // Occluders are looked for on this layer only.
    static constexpr int kFadeLayer = 11;
    static constexpr float kSweepRadius = 1.0f;
    static constexpr float kAimHeight = 3.0f;
    static constexpr float kFadedAlpha = 0.3f;

    Ref<Transform> Character;

  private:
    Vec3 cameraPositionOffset;

  public:
    float followSpeed = 0;
    std::vector<Ref<MeshRenderer>> _allrenderer;
    std::vector<Ref<MeshRenderer>> wasrender;
    float fadeoffset = 1;
    bool stop = false;

  private:
    Vec3 velocity;
    // One record for each renderer in wasrender, keyed by pointer: a house's tiles are hundreds
    // of renderers, and a search of a list for each would be a square of them every frame. The
    // material as the last sweep left it lets a renderer that stays in the way cost a lookup.
    struct FadeRecord {
        Ref<MeshRenderer> renderer;  // a record whose renderer died is stale
        uint64_t sweep = 0;          // the last sweep that hit it
        const Material* material = nullptr;
        uint32_t version = 0;
    };
    // Its nodes on the block lists: a renderer leaves and enters the sweep every few frames.
    std::unordered_map<const MeshRenderer*, FadeRecord, std::hash<const MeshRenderer*>,
                       std::equal_to<const MeshRenderer*>,
                       pool::Allocator<std::pair<const MeshRenderer* const, FadeRecord>>>
        fades_;
    uint64_t sweep_ = 0;
    std::vector<RaycastHit> hits_;         // the sweep's, kept for their capacity
    std::vector<MeshRenderer*> children_;  // a volume's renderers, likewise
    // Already as a fade leaves it: a new fade would set the same values, unless a tween of the
    // renderer's is about to change them.
    static bool stillFaded(const Material& m);
    bool animated(const MeshRenderer& r) const;
    std::vector<const Component*> animated_;  // this sweep's tween targets, sorted

  public:
    static void reflect(FieldTable<CameraMovement>& t);

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void lateUpdate() override;

    // A short shake, laid over the follow for what is drawn only.
    void shake();
    bool shaking() const { return shakeStart_ >= 0; }
    static constexpr float kShakeSeconds = 0.3f;
    static constexpr float kShakeStrength = 0.25f;

    void GetAllpoiontintheray();
    void isstop();
    static void ChangeRenderMode(Material& standardShaderMaterial, BlendMode blendMode);

    Vec3 offset() const { return cameraPositionOffset; }

  private:
    void fadeHit(MeshRenderer& r, Tweens* tweens);
    void restoreCleared();
    void unshake();

    double shakeStart_ = -1;
    Vec3 shakeApplied_;
};

class Engine;
// Shakes the main camera when it is the follow camera.
void shakeCamera(Engine& engine);

}  // namespace hewn
