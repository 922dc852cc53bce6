// A character drawn as a chunky figure: body, head with eyes, arms, legs and an axe, in its own
// colour, posed by the animation state of the object's Animator (idle, run, chop, hit,
// victory), cross-fading as the Animator does. Stands on its object's origin, facing +Z,
// 1.8 units high at scale 1.
#pragma once

#include <string>

#include "platform/animation/Animator.h"
#include "platform/animation/FigurePose.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/render/RendererDrawable.h"

namespace hewn {

class Figure : public RendererDrawable {
  public:
    Color color{0.20f, 0.45f, 0.95f, 1};  // the character's colour
    // When set, the body takes this shared material's colour instead ("materials/Blue").
    std::string material;
    bool axe = true;
    bool castShadows = true;
    // What it wears on its head, so that no one is told apart by colour alone: "cap" (the
    // default), "cone", "tophat", "bobble", "horns" or "straw".
    std::string hat = "cap";

    static void reflect(FieldTable<Figure>& t) {
        t.field("color", &Figure::color)
            .resource("material", &Figure::material)
            .field("axe", &Figure::axe)
            .field("castShadows", &Figure::castShadows)
            .field("hat", &Figure::hat);
    }

    // The pose drawn now: from the Animator on this object or above it, else a gentle idle.
    FigurePose currentPose() const;
    Color bodyColor();

    void submit(RendererFrame& frame) override;

  private:
    Animator* animator() const;
    template <class Part>
    void wearHat(const Part& part, const Mat4& head, Color body, RendererFrame& frame) const;
    static float phaseOf(const Animator& a, std::string_view state, float clipTime);

    mutable Ref<Animator> animator_;
    mutable bool searched_ = false;
    mutable bool searchedLive_ = false;  // the last search found one
    std::string resolvedMaterial_;
    Color materialColor_{1, 1, 1, 1};
};

}  // namespace hewn
