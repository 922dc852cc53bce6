// Checks of a scene as placed: the match it holds, its tutorials, play area and house signs.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>  // the build list and a level file's top-level member
#include <optional>
#include <set>

#include "harness/UiTools.h"
#include "match/Gamemanager.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/input/Joystick.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSelectable.h"
#include "presentation/HouseSigns.h"
#include "presentation/infinityTut.h"
#include "validate/CheckKit.h"
#include "validate/Checks.h"
#include "validate/MatchChecks.h"

namespace hewn::app {

using namespace checks;

namespace {

// The tutorial hand on a canvas: a figure big enough to see, and a trail that draws.
void checkTutorials(const std::string& file, const std::vector<GameObject*>& roots,
                    std::vector<std::string>& problems) {
    constexpr float kMinFigureSpan = 100;  // canvas units of the 1080 x 1920 reference
    for (infinityTut* hand : componentsUnder<infinityTut>(roots)) {
        GameObject& obj = hand->gameObject();
        auto problem = [&](const char* field, const std::string& what) {
            problems.push_back(problemAt(file, &obj, "infinityTut", field, what));
        };
        if (obj.getComponentInParent<Canvas>(true)) {
            // The figure lies in the hand's parent's units; scale them up to the canvas.
            Vec3 scale = Vec3::one();
            for (Transform* t = obj.transform().parent();
                 t && !t->gameObject().getComponent<Canvas>(); t = t->parent()) {
                const Vec3 s = t->localScale();
                scale = {scale.x * s.x, scale.y * s.y, scale.z * s.z};
            }
            const float wide = 2 * std::fabs(hand->xScale * scale.x);
            const float high = 2 * std::fabs(hand->yScale * scale.y);
            auto tooSmall = [&](const char* field, float span, const char* side) {
                if (span < kMinFigureSpan)
                    problem(field, "the figure is " + std::to_string(static_cast<int>(span)) +
                                       " canvas units " + side + "; at least " +
                                       std::to_string(static_cast<int>(kMinFigureSpan)) +
                                       " are needed to see it");
            };
            tooSmall("xScale", wide, "wide");
            tooSmall("yScale", high, "high");
        }
        const TrailRenderer* trail = hand->tr.get();
        if (!trail) {
            problem("tr", "names no trail");
            continue;
        }
        // The hand switches the trail component on; its own 'emitting' stays as the file says.
        if (!trail->emitting)
            problem("tr",
                    "the trail's 'emitting' is off, so it never draws; switch the "
                    "component off ('enabled') to hide it until the hand starts");
        if (!(trail->time > 0))
            problem("tr", "the trail's 'time' is " + seconds(trail->time) +
                              ", so no point stays to be drawn");
        if (!(std::max(trail->startWidth, trail->endWidth) > 0))
            problem("tr", "the trail has no width");
    }
}

// The play area a finger steers in: a joystick on a canvas, over most of the screen, with a
// graphic that takes presses, its knob inside its ring, and under every other control so that
// they keep their taps.
void checkPlayArea(const std::string& file, const std::vector<GameObject*>& roots,
                   std::vector<std::string>& problems) {
    // A match without any UI is a test scene; one with a screen needs a finger on it.
    if (componentsUnder<Gamemanager>(roots).empty() || componentsUnder<Canvas>(roots).empty())
        return;
    std::vector<Joystick*> sticks = componentsUnder<Joystick>(roots);
    if (sticks.empty()) {
        problems.push_back(
            problemAt(file, nullptr, "", "", "no Joystick, so a finger cannot steer"));
        return;
    }
    for (Joystick* stick : sticks) {
        GameObject& obj = stick->gameObject();
        auto problem = [&](const char* field, const std::string& what) {
            problems.push_back(problemAt(file, &obj, "Joystick", field, what));
        };
        const Image* area = obj.getComponent<Image>();
        if (!area || !area->raycastTarget || !area->enabled())
            problem("", "has no Image with 'raycastTarget' on, so no press reaches it");
        // Beside the ring, the knob would stand where the layout put it, away from the finger.
        if (GameObject* knob = stick->handle.get(), *ring = stick->background.get(); knob && ring) {
            bool inRing = false;
            for (const Transform* t = knob->transform().parent(); t && !inRing; t = t->parent())
                inRing = t == &ring->transform();
            if (!inRing) problem("handle", "is not inside the ring ('background')");
        }
        const RectTransform* rect = obj.getComponent<RectTransform>();
        const Canvas* canvas = obj.getComponentInParent<Canvas>(true);
        if (rect && canvas) {
            const Vec2 ref = canvas->referenceResolution;
            const float wide = (rect->anchorMax.x - rect->anchorMin.x) * ref.x + rect->sizeDelta.x;
            const float high = (rect->anchorMax.y - rect->anchorMin.y) * ref.y + rect->sizeDelta.y;
            if (wide * high < 0.5f * ref.x * ref.y)
                problem("sizeDelta",
                        "covers less than half the screen, so most presses never steer");
        }
        if (Transform* parent = obj.transform().parent())
            for (Transform* sibling : parent->children()) {
                if (sibling == &obj.transform()) break;
                if (!componentsUnder<UiSelectable>({&sibling->gameObject()}).empty()) {
                    problem("", "lies over '" + sibling->gameObject().name() +
                                    "', whose controls it would take the taps of; put it first");
                    break;
                }
            }
    }
}

// Owner signs: each plate has its label, and the HUD they must keep clear of is named.
void checkHouseSigns(const std::string& file, const std::vector<GameObject*>& roots,
                     std::vector<std::string>& problems) {
    for (HouseSigns* signs : componentsUnder<HouseSigns>(roots)) {
        GameObject& obj = signs->gameObject();
        auto problem = [&](const char* field, const std::string& what) {
            problems.push_back(problemAt(file, &obj, "HouseSigns", field, what));
        };
        for (size_t i = 0; i < signs->plates.size(); ++i) {
            const RectTransform* plate = signs->plates[i].get();
            if (!plate || !plate->gameObject().getComponentInChildren<Text>(true))
                problem("plates", "plate " + std::to_string(i) + " has no Text to write a name in");
        }
        if (signs->keepClear.empty())
            problem("keepClear",
                    "names no HUD to keep clear of, so signs are drawn under the "
                    "scoreboard");
        for (size_t i = 0; i < signs->keepClear.size(); ++i)
            if (!signs->keepClear[i])
                problem("keepClear", "entry " + std::to_string(i) + " names no RectTransform");
    }
}

}  // namespace

void checkScene(Engine& engine, const std::string& name, const Prototype& scene,
                std::vector<std::string>& problems) {
    std::vector<GameObject*> roots = SceneLoader::instantiateInert(engine, scene);
    for (Gamemanager* manager : componentsUnder<Gamemanager>(roots))
        checkMatch(engine, name, *manager, roots, problems);
    checkTutorials(fileOf(name), roots, problems);
    checkPlayArea(fileOf(name), roots, problems);
    checkHouseSigns(fileOf(name), roots, problems);
    engine.scene().unloadAll();
}

}  // namespace hewn::app
