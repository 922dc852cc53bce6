// Focus and press without a pointer: which controls are reachable, moving the ring, pressing.
#include "platform/ui/UiFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSelectable.h"
#include "platform/ui/UiSystem.h"

namespace hewn {

namespace {

// How far the ring stands out from the control's edge, in the control's units.
constexpr float kRingMargin = 20;
const Color kRingColor{1, 0.86f, 0.25f, 1};
// A stick pushed past this steps the focus once; it steps again after coming back under kRest.
constexpr float kStickStep = 0.6f;
constexpr float kStickRest = 0.3f;

UiRect screenRect(const UiSelectable& c) {
    const RectTransform* rt = c.gameObject().getComponent<RectTransform>();
    if (!rt) return {};
    auto corners = rt->screenCorners();
    Vec2 lo = corners[0], hi = corners[0];
    for (Vec2 p : corners) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool before(UiSelectable* a, UiSelectable* b) {
    UiRect ra = screenRect(*a), rb = screenRect(*b);
    // Rows by their top edge (screen y grows upwards), a little slack for uneven heights.
    float ta = ra.y + ra.height, tb = rb.y + rb.height;
    if (std::fabs(ta - tb) > 8) return ta > tb;
    return ra.x < rb.x;
}

}  // namespace

bool UiFocus::reachableNow(UiSelectable& c) const {
    if (!c.isInteractable()) return false;
    UiRect r = screenRect(c);
    if (r.width <= 0 || r.height <= 0) return false;
    // A finger could press it: nothing lies over its middle.
    std::vector<UiHit> hits = ui_.raycastAll(r.center());
    return !hits.empty() && UiSystem::pointerTargetOf(*hits.front().object) == &c;
}

std::vector<UiSelectable*> UiFocus::reachable() const {
    std::vector<UiSelectable*> out;
    for (UiSelectable* c : engine_.scene().findObjectsOfType<UiSelectable>())
        if (reachableNow(*c)) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), before);
    return out;
}

bool UiFocus::playAreaCovered() const {
    const Vec2 middle{engine_.screenWidth() * 0.5f, engine_.screenHeight() * 0.5f};
    std::vector<UiHit> hits = ui_.raycastAll(middle);
    if (hits.empty()) return true;
    Component* target = UiSystem::pointerTargetOf(*hits.front().object);
    auto* area = dynamic_cast<UiPointerTarget*>(target);
    return !area || !area->takesSlidingFinger();
}

Vec2 UiFocus::stepAsked(Input& in, bool covered) {
    auto pressed = [&in](Key k, PadButton b) { return in.keyPressed(k) || in.padButtonPressed(b); };
    if (pressed(Key::Up, PadButton::DpUp)) return {0, 1};
    if (pressed(Key::Down, PadButton::DpDown)) return {0, -1};
    if (pressed(Key::Left, PadButton::DpLeft)) return {-1, 0};
    if (pressed(Key::Right, PadButton::DpRight)) return {1, 0};
    // Over a panel the stick steers nothing, so a flick of it moves the focus as well.
    Vec2 stick{in.padAxis(PadAxis::LeftX), -in.padAxis(PadAxis::LeftY)};
    float m = stick.length();
    if (m < kStickRest) stickOut_ = false;
    if (!covered || stickOut_ || m < kStickStep) return {};
    stickOut_ = true;
    if (std::fabs(stick.x) > std::fabs(stick.y)) return {stick.x > 0 ? 1.0f : -1.0f, 0};
    return {0, stick.y > 0 ? 1.0f : -1.0f};
}

UiSelectable* UiFocus::neighbour(const std::vector<UiSelectable*>& list, Vec2 at, Vec2 dir) {
    UiSelectable* best = nullptr;
    float bestScore = 0;
    for (UiSelectable* c : list) {
        Vec2 v = screenRect(*c).center() - at;
        float along = v.x * dir.x + v.y * dir.y;
        if (along <= 1) continue;
        float aside = std::fabs(v.x * dir.y - v.y * dir.x);
        float score = along + 2 * aside;  // the one most nearly straight ahead
        if (!best || score < bestScore) {
            best = c;
            bestScore = score;
        }
    }
    return best;
}

void UiFocus::press(UiSelectable& c) {
    ui_.click(c.gameObject());
}

void UiFocus::showRing(UiSelectable* on) {
    GameObject* ring = ring_.get();
    if (ring && on && ring->transform().parent() == &on->transform()) {
        if (!ring->activeSelf()) ring->setActive(true);
        return;
    }
    if (ring) engine_.scene().destroy(*ring);
    ring_.reset();
    if (!on) return;
    // A child of the control: it moves, fades and goes with it.
    GameObject& o = engine_.scene().createObject("FocusRing", &on->transform());
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {2 * kRingMargin, 2 * kRingMargin};
    rt.setAnchoredPosition({0, 0});
    auto& img = o.addComponent<Image>();
    img.sprite = "focus";
    img.color = kRingColor;
    img.raycastTarget = false;
    ring_ = o.ref();
}

void UiFocus::clear() {
    if (focused_ || ring_) showRing(nullptr);
    focused_.reset();
}

void UiFocus::update() {
    Input* in = engine_.system<Input>();
    if (!in) return;
    const bool navigating =
        in->lastDevice() != InputDevice::Touch && (!playerSteers_ || engine_.paused());
    in->setMenusTakeArrows(navigating);
    if (!navigating) {
        clear();
        return;
    }
    std::vector<UiSelectable*> list = reachable();
    UiSelectable* current = focused_.get();
    if (current && std::find(list.begin(), list.end(), current) == list.end()) current = nullptr;
    const bool covered = playAreaCovered();
    // A panel that opens (or one whose focused control went) offers its first control.
    if (!current && covered && !list.empty()) current = list.front();

    const bool back = in->keyHeld(Key::LeftShift) || in->keyHeld(Key::RightShift);
    const bool tab = in->keyPressed(Key::Tab) || in->padButtonPressed(PadButton::RightShoulder) ||
                     in->padButtonPressed(PadButton::LeftShoulder);
    const bool reverse =
        (in->keyPressed(Key::Tab) && back) || in->padButtonPressed(PadButton::LeftShoulder);
    Vec2 step = stepAsked(*in, covered);
    const Vec2 middle{engine_.screenWidth() * 0.5f, engine_.screenHeight() * 0.5f};
    if (!list.empty() && (tab || step.length() > 0)) {
        if (!current && tab) {
            current = reverse ? list.back() : list.front();
        } else if (!current) {
            // From the middle of the screen: Down reaches the cards, Up the gear.
            current = neighbour(list, middle, step);
        } else if (tab) {
            auto it = std::find(list.begin(), list.end(), current);
            auto i = static_cast<size_t>(it - list.begin());
            size_t n = list.size();
            current = list[reverse ? (i + n - 1) % n : (i + 1) % n];
        } else if (UiSelectable* next = neighbour(list, screenRect(*current).center(), step)) {
            current = next;
        }
    }
    focused_ = current ? current->ref<UiSelectable>() : Ref<UiSelectable>();
    showRing(current);

    if (current && in->confirmPressed()) {
        in->consumeConfirm();
        press(*current);
    } else if (in->backPressed()) {
        auto cancel =
            std::find_if(list.begin(), list.end(), [](UiSelectable* c) { return c->cancel; });
        if (cancel != list.end()) {
            in->consumeBack();
            press(**cancel);
        } else if (current && !covered) {
            // On the open play area, the way back is letting go of the focus.
            in->consumeBack();
            clear();
        }
    }
}

}  // namespace hewn
