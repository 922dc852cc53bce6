// Owner signs: each row's name on a plate that follows its house's sign anchor on screen.
#include "presentation/HouseSigns.h"

#include <algorithm>
#include <cmath>

#include "characters/Movementparent.h"
#include "match/Gamemanager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "world/Newhouse.h"

namespace hewn {

namespace {
constexpr float kWanted = 4.6f;  // a little over 4.5:1, so rounding never drops below it
const Color kDarkText{0.1f, 0.12f, 0.2f, 1};
const Color kWhite{1, 1, 1, 1};

// Undoes the sRGB curve of one channel, so that the weights in luminance apply to linear light:
// 0.5 comes out as about 0.214. Near black the curve is a straight line, hence the two branches.
float channel(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float luminance(Color c) {
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}
}  // namespace

// The lighter colour goes on top, so the order of the arguments doesn't matter; white against
// black gives 1.05 / 0.05 = 21.
float contrastRatio(Color a, Color b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

PlateLook plateLook(Color owner) {
    owner.a = 1;
    // The dark text has a luminance of about 0.014, so an owner's colour passes here from about
    // 0.245 up.
    if (contrastRatio(owner, kDarkText) >= kWanted) return {owner, kDarkText};
    Color plate = owner;
    // Scaling all three channels alike keeps their proportions. Pure red starts at about 4.0
    // against white, reaches 4.4 after one step and 4.8 after two, so its plate is red 0.9025. The
    // cap of 40 steps ends the loop whatever the colour.
    for (int i = 0; i < 40 && contrastRatio(plate, kWhite) < kWanted; ++i)
        plate = Color{plate.r * 0.95f, plate.g * 0.95f, plate.b * 0.95f, 1};
    return {plate, kWhite};
}

// The HUD boxes are refreshed first because underHud reads them for each plate. Row i then ties
// together plates[i], shown_[i], the character and the name; a row lacking its name, house or
// anchor hides its plate.
void HouseSigns::lateUpdate() {
    Gamemanager* gm = Gamemanager::instance;
    Camera* cam = Camera::main(scene());
    refreshHud();
    shown_.resize(plates.size());
    for (size_t i = 0; i < plates.size(); ++i) {
        RectTransform* plate = plates[i].get();
        if (!plate) continue;
        Shown& was = shown_[i];
        Movementparent* owner = nullptr;
        const std::string* name = nullptr;
        if (gm && i < gm->_allcharcter.size() && gm->_allcharcter[i].character) {
            owner = gm->_allcharcter[i].character->getComponent<Movementparent>();
            auto it = gm->rowNames().find(static_cast<int32_t>(i));
            if (it != gm->rowNames().end()) name = &it->second;
        }
        const Newhouse* house = owner ? owner->_newhouse.get() : nullptr;
        // A missing anchor is looked up again each frame, even for the same house, so a sign that
        // turns up later is still found.
        if (house != was.house || (house && !was.anchor)) {
            was.house = house;
            was.anchor = Ref<Transform>{};
            if (house)
                if (Transform* sign = house->transform().find("Sign"))
                    was.anchor = sign->gameObject().transformRef();
        }
        const Transform* anchor = house ? was.anchor.get() : nullptr;
        Vec3 at{};
        if (cam && anchor) at = cam->worldToDrawnScreenPoint(anchor->position());
        // Without a camera the point stays at zero and fails the depth test. A non-null anchor
        // implies a house and thus an owner, so owner can be dereferenced below.
        const bool show = name && anchor && at.z > 0 && !underHud(*plate, was, at);
        if (plate->gameObject().activeSelf() != show) plate->gameObject().setActive(show);
        if (!show) continue;
        if (!(owner->textcolor == was.owner)) {
            was.owner = owner->textcolor;
            was.look = plateLook(owner->textcolor);
        }
        if (auto* image = plate->gameObject().getComponent<Image>()) image->color = was.look.plate;
        if (auto* label = plate->gameObject().getComponentInChildren<Text>(true)) {
            if (label->text != *name) label->text = *name;
            label->color = was.look.text;
        }
        plate->transform().setPosition({at.x, at.y, 0});  // after activation, which lays it out
    }
}

void HouseSigns::refreshHud() {
    const int width = engine().screenWidth(), height = engine().screenHeight();
    hud_.resize(keepClear.size());
    for (size_t i = 0; i < keepClear.size(); ++i) {
        const RectTransform* hud = keepClear[i].get();
        HudBox& b = hud_[i];
        b.shown = hud && hud->gameObject().activeInHierarchy();
        if (!b.shown) continue;
        const unsigned version = hud->transform().worldVersion();
        // A hidden rectangle keeps its old box and version, so showing it again unmoved costs no
        // corner walk.
        if (b.version == version && b.width == width && b.height == height) continue;
        // The inverted limits let the first corner set all four sides.
        b = {true, version, width, height, 1e30f, 1e30f, -1e30f, -1e30f};
        for (Vec2 c : hud->screenCorners()) {
            b.x0 = std::min(b.x0, c.x);
            b.y0 = std::min(b.y0, c.y);
            b.x1 = std::max(b.x1, c.x);
            b.y1 = std::max(b.y1, c.y);
        }
    }
}

bool HouseSigns::underHud(const RectTransform& plate, Shown& was, Vec3 at) const {
    const int width = engine().screenWidth(), height = engine().screenHeight();
    // The plate as it would stand, centred on its anchor's screen point.
    if (was.screenWidth != width || was.screenHeight != height) {
        const Vec3 s = plate.transform().lossyScale();
        const UiRect r = plate.rect();
        was.screenWidth = width;
        was.screenHeight = height;
        // A mirrored plate has a negative scale, yet its half size must stay positive for the
        // overlap test.
        was.halfWidth = r.width * std::abs(s.x) / 2;
        was.halfHeight = r.height * std::abs(s.y) / 2;
    }
    const float hw = was.halfWidth, hh = was.halfHeight;
    // Boxes that merely touch don't overlap: a plate reaching x = 150 stays clear of a box that
    // starts at 150.
    for (const HudBox& b : hud_)
        if (b.shown && at.x + hw > b.x0 && at.x - hw < b.x1 && at.y + hh > b.y0 && at.y - hh < b.y1)
            return true;
    return false;
}

}  // namespace hewn
