// The tutorial hand: traces a figure eight lying on its side, with its trail line behind it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"

namespace hewn {

class TrailRenderer;

class infinityTut : public Component {
  private:
    Vec3 startPos;

  public:
    float speed = 5;
    float xScale = 3;
    float yScale = 1;
    Ref<TrailRenderer> tr;

  private:
    [[maybe_unused]] bool isstart = false;  // kept with its name; nothing reads it

  public:
    static void reflect(FieldTable<infinityTut>& t);

    void start() override;
    void update() override;

    // Clears the trail: lifetime -1 for 0.1 s of real time, then the old lifetime again.
    Routine initLineRenderer();

    // The hand's local position at t seconds since the scene loaded.
    Vec3 figurePoint(double t) const;
    Vec3 centre() const { return startPos; }

  private:
    Routine showTrail();
};

}  // namespace hewn
