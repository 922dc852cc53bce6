// The bare drawing baseline the renderer is measured against (boxes in one instanced draw, one
// plain lit shader, no shadows), for tools outside the drawing backend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace hewn {

class DrawBaseline {
  public:
    virtual ~DrawBaseline() = default;
    // Box model matrices and colours, uploaded once.
    virtual void setBoxes(const std::vector<Mat4>& models, const std::vector<Color>& colors) = 0;
    virtual void setViewProjection(const Mat4& viewProj, Vec3 lightDir) = 0;
    // Clears, draws every box and waits for drawing to finish.
    virtual void drawFrame() = 0;
};

// An offscreen baseline of width x height pixels; null with `error` set when no offscreen
// context can be made.
std::unique_ptr<DrawBaseline> createDrawBaseline(int width, int height, std::string& error);

class Renderer;

// The fair baseline for a renderer's frame: the renderer's next frame is kept, and drawFrame
// draws its meshes, shadow casters and UI quads again in the renderer's own targets, with the
// same shadow map and multisampling, but none of the per-frame work (no gather, culling,
// sorting or instance upload; one instanced draw per mesh in each pass). It waits for the
// drawing to finish.
class FrameBaseline {
  public:
    virtual ~FrameBaseline() = default;
    virtual void drawFrame() = 0;
};

// Draws one frame of `renderer` to keep it; null with `error` set for a renderer this drawing
// backend did not make.
std::unique_ptr<FrameBaseline> createFrameBaseline(Renderer& renderer, std::string& error);

}  // namespace hewn
