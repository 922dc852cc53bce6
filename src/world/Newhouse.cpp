// Handing out and revealing the blocks of tiles of the match house.
#include "world/Newhouse.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/Movementparent.h"
#include "match/Gamemanager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/tween/Tweens.h"

namespace hewn {

namespace {
constexpr float kPopStartScale = 0.2f;
constexpr float kPopSeconds = 0.2f;
// Logs still land for a moment after their carrier walks off.
constexpr float kSolidAfterSeconds = 1.5f;
constexpr float kZoneMargin = 1.0f;
}  // namespace

void Newhouse::reflect(FieldTable<Newhouse>& t) {
    t.field("floor", &Newhouse::floor)
        .field("index", &Newhouse::index)
        .field("multiplie", &Newhouse::multiplie)
        .field("_controller", &Newhouse::_controller)
        .field("Aipos", &Newhouse::Aipos)
        .field("mat1", &Newhouse::mat1)
        .field("dust", &Newhouse::dust)
        .field("seethrough", &Newhouse::seethrough);
}

// The player watches its own house grow: the camera must not fade it to a ghost while logs
// land on it (from the stack and for a moment after it is empty), though it fades every other
// house in the way, and this one too when the player only passes behind it.
void Newhouse::update() {
    if (!seethrough) return;
    if (ownerDelivering())
        solidFor_ = kSolidAfterSeconds;
    else
        solidFor_ = std::max(0.0f, solidFor_ - static_cast<float>(engine().time().deltaTime));
    const bool fade = solidFor_ <= 0;
    if (seethrough->enabled() != fade) seethrough->setEnabled(fade);
}

bool Newhouse::fadable() const {
    return !seethrough || seethrough->enabled();
}

bool Newhouse::ownerDelivering() const {
    Gamemanager* manager = Gamemanager::instance;
    if (!manager || manager->_allcharcter.empty()) return false;
    GameObject* player = manager->_allcharcter[0].character.get();
    auto* m = player ? player->getComponent<Movementparent>() : nullptr;
    // Carrying logs in its zone: logs are leaving the stack for the house.
    if (!m || m->_newhouse.get() != this || m->logindex <= 0) return false;
    auto* zone = gameObject().getComponent<BoxCollider>();
    if (!zone) return false;
    const Vec3 local = transform().inverseTransformPoint(player->transform().position());
    const Vec3 half = zone->size * 0.5f + Vec3::one() * kZoneMargin;
    return std::abs(local.x - zone->center.x) <= half.x &&
           std::abs(local.z - zone->center.z) <= half.z;
}

Ref<Transform> Newhouse::getpart(const std::function<void(int32_t)>& _no) {
    // Reserved even when nothing is left, so blocks in flight never overlap.
    const int32_t first = index;
    index += multiplie;
    if (first < 0 || first >= static_cast<int32_t>(floor.size())) return {};
    if (_no) _no(first);
    GameObject* tile = floor[static_cast<size_t>(first)].get();
    return tile ? tile->transformRef() : Ref<Transform>();
}

void Newhouse::Changefloor(int32_t startval, GameObject* _character, Color) {
    // A log landing after the match ended shows nothing and scores nothing, so the houses
    // keep matching the final board.
    if (Gamemanager::instance && Gamemanager::instance->stopped()) return;
    const int32_t last = static_cast<int32_t>(floor.size()) - 1;
    if (dust && startval >= 0 && startval <= last) {
        // Moved only between puffs: a run's particles follow their emitter.
        if (GameObject* tile = floor[static_cast<size_t>(startval)].get();
            tile && !dust->isPlaying())
            dust->transform().setPosition(tile->transform().position());
        dust->play();
    }
    for (int32_t i = startval; i < startval + multiplie; ++i) {
        if (i < 0 || i > last) break;  // a block never reaches past the house
        engine().log().info(std::to_string(i));
        if (GameObject* tile = floor[static_cast<size_t>(i)].get()) popIn(*tile);
        if (Gamemanager::instance && _character)
            Gamemanager::instance->Calculateprogress(*_character, nullptr);
        if (i == last) {
            if (Gamemanager::instance) Gamemanager::instance->Gamestop();
            break;
        }
    }
}

void Newhouse::popIn(GameObject& tile) {
    tile.setActive(true);
    tile.transform().setLocalScale(Vec3::one() * kPopStartScale);
    Tweens::of(engine()).scale(tile.transform(), 1.0f, kPopSeconds);
}

}  // namespace hewn
