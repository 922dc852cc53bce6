// Building a figure's parts from its pose.
#include "platform/animation/Figure.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/RendererFrame.h"

namespace hewn {

namespace {
constexpr Color kSkin{1.0f, 0.80f, 0.63f, 1};
constexpr Color kEyes{0.10f, 0.10f, 0.13f, 1};
constexpr Color kHandle{0.55f, 0.35f, 0.20f, 1};
constexpr Color kBlade{0.80f, 0.82f, 0.88f, 1};
constexpr float kIdleLength = 1.6f;  // seconds of the idle bob without an Animator

Mat4 at(Vec3 p, Quat r = {}, Vec3 s = Vec3::one()) {
    return Mat4::trs(p, r, s);
}
// Scales the colour channels and leaves alpha alone, so a factor below 1 darkens without making
// the part transparent.
Color shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
}  // namespace

// `searchedLive_` tells "found, then gone" from "never found". Only the first searches again, so a
// figure without an Animator does not walk its parents at each draw.
Animator* Figure::animator() const {
    // Looked up once; again only if the one found has gone.
    if (!searched_ || (animator_ == nullptr && searchedLive_)) {
        searchedLive_ = false;
        searched_ = true;
        Animator* a = gameObject().getComponent<Animator>();
        // The object's own Animator takes precedence over one further up.
        if (!a) a = gameObject().getComponentInParent<Animator>(true);
        animator_ = a ? a->ref<Animator>() : Ref<Animator>();
        searchedLive_ = a != nullptr;
    }
    return animator_.get();
}

// Turns seconds into the 0 to 1 phase that `figurePose` expects: 0.2 seconds into a 0.8 second
// clip is 0.25. A missing controller, state or clip gives 0, the start of the motion.
float Figure::phaseOf(const Animator& a, std::string_view state, float clipTime) {
    const AnimationController* c = a.controllerData();
    if (!c) return 0;
    int s = c->stateIndex(state);
    if (s < 0 || c->states[static_cast<size_t>(s)].clip < 0) return 0;
    const AnimationClip& clip =
        c->clips[static_cast<size_t>(c->states[static_cast<size_t>(s)].clip)];
    // Keeps the division below away from zero.
    float len = std::max(clip.length, 1e-3f);
    float ph = clipTime / len;
    // A finished clip must stay at 1 to hold its last pose; wrapping it would jump back to the
    // start.
    return clip.loop ? ph - std::floor(ph) : clamp01(ph);
}

// The state's name picks the motion and its clip time the phase, so a figure needs no animation
// data beyond the controller.
FigurePose Figure::currentPose() const {
    Animator* a = animator();
    if (!a || a->currentStateName().empty()) {
        // The engine's clock drives the bob: at 2.0 seconds, 2.0 / 1.6 = 1.25, which leaves a
        // phase of 0.25.
        auto t = static_cast<float>(engine().time().time / kIdleLength);
        return figurePose(FigureMotion::Idle, t - std::floor(t));
    }
    const std::string& now = a->currentStateName();
    FigurePose pose = figurePose(figureMotionOf(now), phaseOf(*a, now, a->clipTime()));
    float w = a->blendWeight();
    // The weight belongs to the current state: at 0.25 the pose is still three quarters the old
    // one.
    if (w < 1 && !a->previousStateName().empty()) {
        const std::string& before = a->previousStateName();
        FigurePose old =
            figurePose(figureMotionOf(before), phaseOf(*a, before, a->previousClipTime()));
        pose = blendPoses(old, pose, w);
    }
    return pose;
}

// The material is resolved only when its name changes, and its colour is kept for later frames.
// Clearing the name returns to the figure's own colour.
Color Figure::bodyColor() {
    if (material.empty()) return color;
    if (resolvedMaterial_ != material) {
        resolvedMaterial_ = material;
        materialColor_ = MaterialLibrary::resolve(engine(), material)->color();
    }
    return materialColor_;
}

// From the high camera the head shows mostly its top, so each hat has its own outline seen from
// above and a dark or light band that does not depend on the body's colour.
template <class Part>
void Figure::wearHat(const Part& part, const Mat4& head, Color body, RendererFrame& frame) const {
    MeshPtr sphere = frame.mesh("sphere"), cylinder = frame.mesh("cylinder"),
            cone = frame.mesh("cone");
    const Color dark{0.12f, 0.12f, 0.16f, 1}, light{0.97f, 0.95f, 0.9f, 1},
        straw{0.93f, 0.80f, 0.45f, 1};
    const Color own = shade(body, 0.85f);
    if (hat == "cone") {  // a tall pointed hat with a light band
        part(cylinder, head * at({0, 0.4f, 0}, {}, {0.5f, 0.04f, 0.5f}), light);
        part(cone, head * at({0, 0.66f, 0}, {}, {0.46f, 0.5f, 0.46f}), own);
    } else if (hat == "tophat") {  // a flat brim and a dark drum
        part(cylinder, head * at({0, 0.42f, 0}, {}, {0.74f, 0.03f, 0.74f}), dark);
        part(cylinder, head * at({0, 0.6f, 0}, {}, {0.42f, 0.34f, 0.42f}), dark);
        part(cylinder, head * at({0, 0.49f, 0}, {}, {0.43f, 0.06f, 0.43f}), own);
    } else if (hat == "bobble") {  // a knitted cap with a big white bobble
        part(sphere, head * at({0, 0.36f, 0}, {}, {0.54f, 0.34f, 0.54f}), own);
        part(sphere, head * at({0, 0.58f, 0}, {}, {0.22f, 0.22f, 0.22f}), light);
    } else if (hat == "horns") {  // a round helmet with two light horns out to the sides
        part(sphere, head * at({0, 0.36f, 0}, {}, {0.54f, 0.3f, 0.54f}), own);
        for (float side : {-1.0f, 1.0f})
            part(cone,
                 head * at({0.3f * side, 0.46f, 0}, Quat::euler({0, 0, -55 * side}),
                           {0.13f, 0.3f, 0.13f}),
                 light);
    } else if (hat == "straw") {  // a wide straw brim, the widest outline from above
        part(cylinder, head * at({0, 0.38f, 0}, {}, {0.95f, 0.03f, 0.95f}), straw);
        part(sphere, head * at({0, 0.42f, 0}, {}, {0.44f, 0.24f, 0.44f}), straw);
        part(cylinder, head * at({0, 0.42f, 0}, {}, {0.46f, 0.04f, 0.46f}), own);
    } else {  // a cap with a dark peak to the front
        part(sphere, head * at({0, 0.36f, -0.02f}, Quat::euler({-12, 0, 0}), {0.54f, 0.3f, 0.54f}),
             own);
        part(cylinder, head * at({0, 0.36f, 0.24f}, {}, {0.4f, 0.03f, 0.3f}), dark);
    }
}

void Figure::submit(RendererFrame& frame) {
    FigurePose p = currentPose();
    Color body = bodyColor();
    Mat4 root = transform().localToWorld();
    MeshPtr box = frame.mesh("bevelbox"), sphere = frame.mesh("sphere"),
            capsule = frame.mesh("capsule"), cylinder = frame.mesh("cylinder"),
            plainBox = frame.mesh("box");

    auto part = [&](const MeshPtr& mesh, const Mat4& m, Color c, float gloss = 0) {
        MeshDrawItem it;
        it.mesh = mesh;
        it.model = m;
        it.color = c;
        it.glossiness = gloss;
        it.castShadows = castShadows;
        frame.meshItems.push_back(std::move(it));
    };

    // Whole body: lifted and leaned about the feet (a knock-down falls onto the back).
    Mat4 hips = root * at({0, p.lift, 0}, Quat::euler({p.lean, 0, 0}));
    Mat4 upper = hips * at({0, 0.62f, 0}, Quat::euler({0, p.twist, 0}));
    part(box, upper * at({0, 0.36f, 0}, {}, {0.62f, 0.72f, 0.42f}), body);

    Mat4 head = upper * at({0, 0.74f, 0}, Quat::euler({p.headNod, 0, 0}));
    part(sphere, head * at({0, 0.22f, 0}, {}, {0.5f, 0.48f, 0.48f}), kSkin);
    wearHat(part, head, body, frame);
    for (float side : {-1.0f, 1.0f})
        part(sphere, head * at({0.1f * side, 0.25f, 0.21f}, {}, {0.08f, 0.1f, 0.06f}), kEyes, 0.6f);

    // Arms hang from the shoulders; positive pitch swings them forward and up.
    auto arm = [&](float side, float pitch, float roll) {
        Mat4 shoulder = upper * at({0.39f * side, 0.64f, 0}, Quat::euler({-pitch, 0, roll * side}));
        part(capsule, shoulder * at({0, -0.27f, 0}, {}, {0.38f, 0.62f, 0.38f}), body);
        part(sphere, shoulder * at({0, -0.56f, 0}, {}, {0.17f, 0.17f, 0.17f}), kSkin);
        return shoulder;
    };
    arm(-1, p.armLeftPitch, p.armLeftRoll);
    Mat4 right = arm(1, p.armRightPitch, p.armRightRoll);
    if (axe) {
        part(cylinder,
             right * at({0, -0.56f, 0.28f}, Quat::euler({90, 0, 0}), {0.07f, 0.72f, 0.07f}),
             kHandle);
        part(plainBox, right * at({0, -0.66f, 0.58f}, {}, {0.05f, 0.26f, 0.2f}), kBlade, 0.7f);
    }

    Color legs = shade(body, 0.55f);
    for (float side : {-1.0f, 1.0f}) {
        float pitch = side < 0 ? p.legLeftPitch : p.legRightPitch;
        Mat4 hip = hips * at({0.15f * side, 0.62f, 0}, Quat::euler({-pitch, 0, 0}));
        part(capsule, hip * at({0, -0.3f, 0}, {}, {0.46f, 0.64f, 0.46f}), legs);
    }
}

}  // namespace hewn
