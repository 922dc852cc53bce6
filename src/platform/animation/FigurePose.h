// Poses of a character figure: where its body, head, arms, legs and axe are for an animation
// state at a point of its clip. Pure arithmetic, so it can be tested without drawing.
#pragma once

#include <string_view>

#include "platform/core/Math.h"

namespace hewn {

enum class FigureMotion { Idle, Run, Chop, Hit, Victory };

// Joint angles in degrees and offsets in figure units (the figure stands 1.8 high).
struct FigurePose {
    float lift = 0;                             // hips above their rest height
    float lean = 0;                             // whole body about X (positive pitches forward)
    float twist = 0;                            // upper body about Y
    float armLeftPitch = 0, armRightPitch = 0;  // swing about X (positive forward and up)
    float armLeftRoll = 0, armRightRoll = 0;    // raise sideways, away from the body
    float legLeftPitch = 0, legRightPitch = 0;
    float headNod = 0;
};

// Which motion a state name stands for: "run"/"move"/"walk", "chop"/"cut"/"attack",
// "hit"/"fall"/"knock", "victory"/"win"/"dance"; anything else is idle.
FigureMotion figureMotionOf(std::string_view stateName);

// The pose `phase` (0 to 1) into a motion's clip.
FigurePose figurePose(FigureMotion motion, float phase);

// Blend of two poses: weight 0 gives a, 1 gives b.
FigurePose blendPoses(const FigurePose& a, const FigurePose& b, float weight);

}  // namespace hewn
