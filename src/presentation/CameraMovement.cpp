// Follow camera: eases toward the player each physics step; every frame a sphere sweep toward the
// player fades what stands in the way and restores what no longer does.
#include "presentation/CameraMovement.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tweens.h"
#include "presentation/Setting.h"

namespace hewn {

namespace {
constexpr const char* kAlphaTest = "_ALPHATEST_ON";
constexpr const char* kAlphaBlend = "_ALPHABLEND_ON";
constexpr const char* kAlphaPremultiply = "_ALPHAPREMULTIPLY_ON";

struct BlendSetup {
    BlendFactor src, dst;
    bool zWrite, alphaTest, alphaBlend, premultiply;
    int queue;
};

void setKeyword(Material& m, const char* keyword, bool on) {
    if (on)
        m.enableKeyword(keyword);
    else
        m.disableKeyword(keyword);
}

// Exact at both ends, so a rate of one step or more lands on the target.
Vec3 lerpExact(Vec3 a, Vec3 b, float t) {
    return a * (1 - t) + b * t;
}
}  // namespace

void CameraMovement::reflect(FieldTable<CameraMovement>& t) {
    t.field("Character", &CameraMovement::Character)
        .field("followSpeed", &CameraMovement::followSpeed)
        .field("fadeoffset", &CameraMovement::fadeoffset)
        .field("stop", &CameraMovement::stop)
        .operation("isstop", &CameraMovement::isstop);
}

void CameraMovement::start() {
    if (Character) cameraPositionOffset = Character->position() - transform().position();
}

void CameraMovement::fixedUpdate() {
    unshake();
    if (stop || !Character) return;
    float t = clamp01(static_cast<float>(engine().time().fixedDeltaTime) * followSpeed);
    Vec3 target = Character->position() - cameraPositionOffset;
    transform().setPosition(lerpExact(transform().position(), target, t));
}

void CameraMovement::update() {
    unshake();
    GetAllpoiontintheray();
}

void CameraMovement::lateUpdate() {
    if (shakeStart_ < 0) return;
    const double t = engine().time().time - shakeStart_;
    if (t > kShakeSeconds) {
        shakeStart_ = -1;
        return;
    }
    // A fixed wobble that dies away: no draws from the game's random source.
    const float k = kShakeStrength * (1 - static_cast<float>(t) / kShakeSeconds);
    const float a = static_cast<float>(t) * 60.0f;
    shakeApplied_ = Vec3{std::sin(a * 1.7f), std::sin(a * 2.3f + 1.0f), 0} * k;
    transform().setPosition(transform().position() + shakeApplied_);
}

void CameraMovement::shake() {
    shakeStart_ = engine().time().time;
}

void CameraMovement::unshake() {
    if (shakeApplied_.lengthSquared() == 0) return;
    transform().setPosition(transform().position() - shakeApplied_);
    shakeApplied_ = Vec3{};
}

void shakeCamera(Engine& engine) {
    if (!Setting::cameraShakeOn(engine)) return;  // the player's switch
    if (Camera* cam = Camera::main(engine.scene()))
        if (auto* follow = cam->gameObject().getComponent<CameraMovement>())
            if (follow->enabled()) follow->shake();
}

void CameraMovement::GetAllpoiontintheray() {
    _allrenderer.clear();
    ++sweep_;
    Physics* physics = engine().system<Physics>();
    if (physics && Character) {
        const Vec3 c = transform().position();
        const Vec3 p = Character->position();
        const Vec3 up = Vec3::up() * kAimHeight;
        // Measured from 3 above the camera, not to the aim point: the sweep's own length rule.
        const float length = (c + up - p).length() - fadeoffset;
        const Vec3 dir = (p + up - c).normalized();
        if (length > 0 && dir.lengthSquared() > 0) {
            Tweens* tweens = engine().system<Tweens>();
            if (tweens) tweens->animatedTargets(animated_);
            // Triggers too: a crown or a house stands in the way through a see-through volume.
            physics->sphereCastAll(hits_, c, kSweepRadius, dir, length, layerBit(kFadeLayer),
                                   QueryTriggers::Collide);
            for (const RaycastHit& hit : hits_) {
                GameObject& o = hit.collider->gameObject();
                if (auto* r = o.getComponent<MeshRenderer>()) {
                    fadeHit(*r, tweens);
                    continue;
                }
                // A volume without a look of its own fades the shown renderers under it: the
                // tiles of a house.
                children_.clear();
                o.getComponentsInChildren(children_);
                for (MeshRenderer* r : children_) fadeHit(*r, tweens);
            }
        }
    }
    restoreCleared();
}

bool CameraMovement::animated(const MeshRenderer& r) const {
    return std::binary_search(animated_.begin(), animated_.end(),
                              static_cast<const Component*>(&r));
}

bool CameraMovement::stillFaded(const Material& m) {
    using F = BlendFactor;
    // Stored exactly as a fade stores them; a missing one reads -1 and fails.
    auto is = [&m](const char* name, float v) { return m.getFloat(name, -1) == v; };
    return m.color().a == kFadedAlpha && is("_SrcBlend", static_cast<float>(F::One)) &&
           is("_DstBlend", static_cast<float>(F::OneMinusSrcAlpha)) && is("_ZWrite", 0) &&
           !m.isKeywordEnabled(kAlphaTest) && !m.isKeywordEnabled(kAlphaBlend) &&
           m.isKeywordEnabled(kAlphaPremultiply) && m.storedRenderQueue() == kQueueTransparent;
}

void CameraMovement::fadeHit(MeshRenderer& r, Tweens* tweens) {
    auto [at, fresh] = fades_.try_emplace(&r);
    FadeRecord& rec = at->second;
    if (!fresh && !rec.renderer) rec = FadeRecord{};  // another renderer where a dead one was
    if (rec.sweep == sweep_) return;                  // hit twice in one sweep
    const bool wasFaded = rec.sweep != 0;
    rec.sweep = sweep_;
    if (!wasFaded) rec.renderer = r.ref<MeshRenderer>();
    _allrenderer.push_back(rec.renderer);
    if (!wasFaded) wasrender.push_back(rec.renderer);
    MaterialPtr m = r.material();
    if (!m) return;
    // Untouched since a sweep found it faded, and no tween about to change it: nothing to do.
    const bool untouched = m.get() == rec.material && m->version() == rec.version;
    if (!(tweens && animated(r)) && (untouched || stillFaded(*m))) {
        rec.material = m.get();
        rec.version = m->version();
        return;
    }
    rec.material = nullptr;  // the next sweep looks again, after the fade has landed
    // The renderer's material, looked up at each call: a pointer fits std::function's own room,
    // and the tween ends with its target, the renderer.
    MeshRenderer* rp = &r;
    auto setAlpha = [rp](float a) {
        MaterialPtr mat = rp->material();
        Color c = mat->color();
        c.a = a;
        mat->setColor(c);
    };
    if (tweens)
        tweens->to([rp] { return rp->material()->color().a; }, setAlpha, kFadedAlpha, 0,
                   TweenTarget(r));
    else
        setAlpha(kFadedAlpha);
    ChangeRenderMode(*m, BlendMode::Transparent);
}

void CameraMovement::restoreCleared() {
    // Renderers destroyed while faded simply leave the list.
    std::erase_if(wasrender, [this](const Ref<MeshRenderer>& r) {
        auto at = r ? fades_.find(r.get()) : fades_.end();
        if (at != fades_.end() && at->second.sweep == sweep_) return false;
        if (at != fades_.end()) fades_.erase(at);
        if (r)
            if (MaterialPtr m = r->material()) ChangeRenderMode(*m, BlendMode::Opaque);
        return true;
    });
    // Records of renderers that died while faded.
    if (fades_.size() > wasrender.size())
        std::erase_if(fades_, [](const auto& kv) { return !kv.second.renderer; });
}

void CameraMovement::isstop() {
    stop = true;
    for (const Ref<MeshRenderer>& r : wasrender)
        if (r)
            if (MaterialPtr m = r->material()) ChangeRenderMode(*m, BlendMode::Opaque);
}

void CameraMovement::ChangeRenderMode(Material& standardShaderMaterial, BlendMode blendMode) {
    using F = BlendFactor;
    BlendSetup s;
    switch (blendMode) {
        case BlendMode::Opaque:
            s = {F::One, F::Zero, true, false, false, false, kQueueShaderDefault};
            break;
        case BlendMode::Cutout:
            s = {F::One, F::Zero, true, true, false, false, kQueueAlphaTest};
            break;
        case BlendMode::Fade:
            s = {F::SrcAlpha, F::OneMinusSrcAlpha, false, false, true, false, kQueueTransparent};
            break;
        case BlendMode::Transparent:
            s = {F::One, F::OneMinusSrcAlpha, false, false, false, true, kQueueTransparent};
            break;
        default:
            return;  // an unknown mode changes nothing
    }
    Material& m = standardShaderMaterial;
    m.setInt("_SrcBlend", static_cast<int>(s.src));
    m.setInt("_DstBlend", static_cast<int>(s.dst));
    m.setInt("_ZWrite", s.zWrite ? 1 : 0);
    setKeyword(m, kAlphaTest, s.alphaTest);
    setKeyword(m, kAlphaBlend, s.alphaBlend);
    setKeyword(m, kAlphaPremultiply, s.premultiply);
    m.setRenderQueue(s.queue);
}

}  // namespace hewn
