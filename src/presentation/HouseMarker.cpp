// The pin keeps inside its canvas's area (the screen above the banner) by its own size, on the
// line from that area's centre toward the house, so it slides along the edge as the player turns
// and runs.
#include "presentation/HouseMarker.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "world/Newhouse.h"

namespace hewn {

namespace {
constexpr float kHouseAim = 1.5f;  // the middle of the walls, not the ground under the door
}

UiRect HouseMarker::area() const {
    if (pin)
        for (const Transform* t = &pin->transform(); t; t = t->parent())
            if (!t->parent())
                if (const Canvas* c = t->gameObject().getComponent<Canvas>())
                    return c->screenRect();
    Camera* cam = Camera::main(scene());
    if (!cam) return {};
    return {0, 0, static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight())};
}

bool HouseMarker::onScreen(Vec3 world) const {
    Camera* cam = Camera::main(scene());
    if (!cam) return true;
    const Vec3 p = cam->worldToDrawnScreenPoint(world);
    return p.z > 0 && area().contains({p.x, p.y});
}

void HouseMarker::lateUpdate() {
    if (!pin) return;
    bool show = false;
    Movementparent* who = player.get();
    if (who && who->logindex > 0 && who->_newhouse) {
        const Vec3 house = who->_newhouse->transform().position() + Vec3::up() * kHouseAim;
        // Active before it is placed: a first activation lays the pin out at its anchors.
        if (!onScreen(house)) {
            if (!pin->gameObject().activeSelf()) pin->gameObject().setActive(true);
            show = place(house);
        }
    }
    if (!show && pin->gameObject().activeSelf()) pin->gameObject().setActive(false);
}

bool HouseMarker::place(Vec3 house) {
    Camera* cam = Camera::main(scene());
    if (!cam) return false;
    const UiRect box = area();
    const Vec2 centre = box.center();
    const Vec3 p = cam->worldToDrawnScreenPoint(house);
    Vec2 d{p.x - centre.x, p.y - centre.y};
    if (p.z <= 0) d = Vec2{-d.x, -d.y};  // behind: projected through the camera, mirrored
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len < 1e-3f) return false;
    d = Vec2{d.x / len, d.y / len};
    // Kept in by the pin's half size on screen and its arrow's reach.
    const Vec3 s = pin->transform().lossyScale();
    const UiRect r = pin->rect();
    const float reach = arrowDistance * std::max(s.x, s.y);
    const float mx = r.width * s.x / 2 + reach, my = r.height * s.y / 2 + reach;
    const float tx = std::abs(d.x) > 1e-6f ? (box.width / 2 - mx) / std::abs(d.x) : 1e9f;
    const float ty = std::abs(d.y) > 1e-6f ? (box.height / 2 - my) / std::abs(d.y) : 1e9f;
    const float t = std::max(0.0f, std::min(tx, ty));
    pin->transform().setPosition({centre.x + d.x * t, centre.y + d.y * t, 0});
    if (arrow) {
        const float deg = std::atan2(d.y, d.x) * 180.0f / 3.14159265f;
        arrow->transform().setLocalPosition({d.x * arrowDistance, d.y * arrowDistance, 0});
        arrow->transform().setLocalEulerAngles({0, 0, deg - 45});  // a square's corner leads
    }
    return true;
}

}  // namespace hewn
