// Tutorial hand on a sideways figure eight; the trail comes on once the hand is on its path.
#include "presentation/infinityTut.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/TrailRenderer.h"

namespace hewn {

namespace {
// Moves the hand by a formula of level time rather than by adding steps, so uneven frames cannot
// make it drift off the figure. A routine records the centre and later enables the trail.
constexpr double kTrailDelay = 0.05;
constexpr double kClearTime = 0.1;
}  // namespace

void infinityTut::reflect(FieldTable<infinityTut>& t) {
    t.field("speed", &infinityTut::speed)
        .field("xScale", &infinityTut::xScale)
        .field("yScale", &infinityTut::yScale)
        .field("tr", &infinityTut::tr);
}

void infinityTut::start() {
    startRoutine(showTrail());
}

Routine infinityTut::showTrail() {
    startPos = transform().localPosition();
    co_await wait(kTrailDelay);
    if (tr) tr->setEnabled(true);
}

Routine infinityTut::initLineRenderer() {
    if (!tr) co_return;
    const float lifetime = tr->time;
    tr->time = -1;  // drops every drawn point
    co_await wait_real(kClearTime);
    // Checked again because the trail may have gone during the wait.
    if (tr) tr->time = lifetime;
}

// Up and down runs at twice the sideways rate, which makes the eight. At speed 5 one full figure
// takes 4π / 5, about 2.5 s.
Vec3 infinityTut::figurePoint(double t) const {
    const float a = static_cast<float>(std::sin(t * 0.5 * speed));
    const float b = static_cast<float>(std::sin(t * speed));
    return startPos + Vec3::right() * (a * xScale) - Vec3::up() * (b * yScale);
}

void infinityTut::update() {
    transform().setLocalPosition(figurePoint(engine().time().timeSinceLevelLoad()));
}

}  // namespace hewn
