// A coin burst: coins fly from a world point to this effect's counter and add to "cash".
#include "match/GemMagnetEffect.h"

#include "match/Gamemanager.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

namespace hewn {

void GemMagnetEffect::reflect(FieldTable<GemMagnetEffect>& t) {
    t.field("Gemprefab", &GemMagnetEffect::Gemprefab)
        .field("_gemparent", &GemMagnetEffect::_gemparent)
        .field("Gemcollector", &GemMagnetEffect::Gemcollector)
        .field("gemCount", &GemMagnetEffect::gemCount);
}

void GemMagnetEffect::start() {}
void GemMagnetEffect::spawnDiamond(Vec3, int32_t) {}
void GemMagnetEffect::arrive(GameObject&) {}
void GemMagnetEffect::showCash() {}

}  // namespace hewn
