// Filling one tile of a storeyed house.
#include "world/Floor.h"

#include "match/Gamemanager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tweens.h"
#include "world/House.h"

namespace hewn {

namespace {
constexpr float kStoreyPopStartScale = 0.2f;
constexpr float kStoreyPopSeconds = 0.2f;
constexpr float kStoreyFadeSeconds = 0.5f;
}  // namespace

void Floor::reflect(FieldTable<Floor>& t) {
    t.field("transparentpanel", &Floor::transparentpanel)
        .field("floor", &Floor::floor)
        .field("isused", &Floor::isused)
        .field("_rend", &Floor::_rend)
        .field("character", &Floor::character)
        .field("colliders", &Floor::colliders);
}

// Outside a House the lookup finds nothing and _house stays unset, so callers of house() must
// allow for null.
void Floor::start() {
    if (auto* h = gameObject().getComponentInParent<House>(true)) _house = h->ref<House>();
}

// Scores first, then swaps the panel for the solid tile, then recolours. It doesn't consult
// isused, so the caller decides whether the tile may be filled.
void Floor::Changefloor(GameObject* _character, std::shared_ptr<Material> mat) {
    Gamemanager* manager = Gamemanager::instance;
    if (manager && _character) manager->Calculateprogress(*_character, characterref.get());
    if (transparentpanel) transparentpanel->setActive(false);
    if (floor) {
        floor->setActive(true);
        floor->transform().setLocalScale(Vec3::one() * kStoreyPopStartScale);
        Tweens::of(engine()).scale(floor->transform(), 1.0f, kStoreyPopSeconds);
    }
    // Scoring and the pop have already run; creative mode skips only the recolour.
    if (manager && manager->creative) return;  // the tile keeps the look the level gave it
    if (_rend && mat) recolour(mat);
}

void Floor::recolour(const std::shared_ptr<Material>& mat) {
    // Copied before the loop whitens any material, so each fade ends on the colour mat had on
    // entry: a red of 0.4 runs from 1 to 0.4.
    const Color target = mat->color();
    for (MeshRenderer* r : _rend->gameObject().getComponentsInChildren<MeshRenderer>()) {
        r->setSharedMaterial(mat);
        MaterialPtr own = r->material();
        own->setColor(Color{1, 1, 1, 1});
        // The callbacks run after this function returns, so they capture own by value; a reference
        // would dangle.
        Tweens::of(engine()).to([own] { return own->color(); },
                                [own](Color c) { own->setColor(c); }, target, kStoreyFadeSeconds,
                                TweenTarget(*r));
    }
}

// Changefloor leaves these colliders alone, so blocking needs this separate call.
void Floor::Spawncollider() {
    if (colliders) colliders->setActive(true);
}

}  // namespace hewn
