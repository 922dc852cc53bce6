// What one frame draws, gathered from the scene's drawable components as plain data: meshes
// with their material set-up, particles and trail ribbons.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/MeshLibrary.h"

namespace hewn {

struct MeshDrawItem {
    MeshPtr mesh;
    int submesh = 0;
    Mat4 model;
    Color color;  // material colour
    MaterialState state;
    float glossiness = 0;  // "_Glossiness"
    float patches = 0;     // "_Patches": strength of the ground's darker patches
    bool castShadows = true;
    bool receiveShadows = true;
};

enum class ParticleShape {
    Disc,   // a soft round dot facing the camera (splash drops)
    Flake,  // a flat paper rectangle tumbling about an axis (confetti)
    Star,   // a four-pointed glint facing the camera (sparkles)
};

struct ParticleDrawItem {
    Vec3 position;
    float size = 0.1f;
    Color color;
    ParticleShape shape = ParticleShape::Disc;
    Vec3 axis{0, 1, 0};  // flakes turn about this axis by `angle` radians
    float angle = 0;
};

struct TrailPoint {
    Vec3 position;
    float width = 0.1f;
    Color color;
};

// One ribbon: consecutive points are joined.
struct TrailDrawItem {
    std::vector<TrailPoint> points;
};

class RendererFrame {
  public:
    RendererFrame(MeshLibrary& meshes, double time) : meshes_(meshes), time_(time) {}

    MeshPtr mesh(std::string_view name) { return meshes_.get(name); }
    MeshLibrary& meshLibrary() { return meshes_; }
    // Scaled game seconds of the frame.
    double time() const { return time_; }

    std::vector<MeshDrawItem> meshItems;
    std::vector<ParticleDrawItem> particles;
    std::vector<TrailDrawItem> trails;

    void clear(double time) {
        time_ = time;
        meshItems.clear();
        particles.clear();
        trails.clear();
    }

  private:
    MeshLibrary& meshes_;
    double time_;
};

}  // namespace hewn
