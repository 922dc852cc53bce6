// Handing out and revealing the blocks of tiles of the match house.
#include "world/Newhouse.h"

#include <string>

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
}  // namespace

void Newhouse::reflect(FieldTable<Newhouse>& t) {
    t.field("floor", &Newhouse::floor)
        .field("index", &Newhouse::index)
        .field("multiplie", &Newhouse::multiplie)
        .field("_controller", &Newhouse::_controller)
        .field("Aipos", &Newhouse::Aipos)
        .field("mat1", &Newhouse::mat1)
        .field("dust", &Newhouse::dust);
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
