// Images: the fill method by name and the fill test the renderer draws by.
#include "platform/ui/Image.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSelectable.h"

namespace hewn {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Ignores case and takes an empty name as none. An unknown name returns false and leaves out
// unchanged.
bool Image::parseFillMethod(std::string_view name, FillMethod& out) {
    std::string n = lower(name);
    if (n == "none" || n.empty())
        out = FillMethod::None;
    else if (n == "horizontal")
        out = FillMethod::Horizontal;
    else if (n == "vertical")
        out = FillMethod::Vertical;
    else if (n == "radial" || n == "radial360")
        out = FillMethod::Radial360;
    else
        return false;
    return true;
}

void Image::awake() {
    if (!parseFillMethod(fillMethodName_, fill_)) {
        engine().log().error(UiSelectable::pathOf(gameObject()) +
                             ": component Image: field 'fillMethod': '" + fillMethodName_ +
                             "' is not none, horizontal, vertical or radial");
        fill_ = FillMethod::None;
    }
}

bool Image::filledAt(Vec2 local) const {
    RectTransform* rt = rectTransform();
    UiRect r = rt ? rt->rect() : UiRect{};
    if (!r.contains(local)) return false;
    float f = clamp01(fillAmount);
    // Position along an axis as a share from 0 to 1; a rectangle without extent gives 0 instead of
    // dividing by zero.
    auto share = [](float v, float lo, float size) { return size > 0 ? (v - lo) / size : 0.0f; };
    switch (fill_) {
        case FillMethod::None:
            return true;
        case FillMethod::Horizontal: {
            float u = share(local.x, r.x, r.width);
            // Origin 1 measures from the far edge: at u = 0.8 the share is 0.2, which a fill of
            // 0.25 covers.
            return (fillOrigin == 1 ? 1 - u : u) <= f;
        }
        case FillMethod::Vertical: {
            float v = share(local.y, r.y, r.height);
            return (fillOrigin == 1 ? 1 - v : v) <= f;
        }
        case FillMethod::Radial360: {
            if (f >= 1) return true;
            // Without this, points exactly on the start direction, swept by 0, would still show at
            // an empty fill.
            if (f <= 0) return false;
            Vec2 c = r.center();
            float dx = local.x - c.x, dy = local.y - c.y;
            // The centre has no angle, so it belongs to any fill above zero.
            if (dx == 0 && dy == 0) return true;
            // Start direction per origin: down, right, up, left.
            static constexpr float kStart[4] = {-90, 0, 90, 180};
            float start = kStart[std::clamp(fillOrigin, 0, 3)];
            float a = std::atan2(dy, dx) * kRad2Deg;
            float swept = fillClockwise ? start - a : a - start;
            // std::fmod keeps the sign, so a turn is added and the remainder taken again to land
            // in 0 to 360. Clockwise from origin 0, a point straight left has angle 180: -90 - 180
            // = -270 becomes 90, so it fills from 0.25 on.
            swept = std::fmod(std::fmod(swept, 360.0f) + 360.0f, 360.0f);
            return swept / 360.0f <= f;
        }
    }
    return true;
}

}  // namespace hewn
