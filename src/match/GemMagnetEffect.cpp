// A coin burst: coins fly from a world point to this effect's counter and add to "cash".
#include "match/GemMagnetEffect.h"

#include <limits>
#include <string>

#include "match/Gamemanager.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace hewn {

// Each burst creates one coin object per unit, sends it by tween to a random point and then on to
// the counter, and credits it when it lands. spawnDiamond starts the flights, and arrive, run as
// each sequence completes, raises the stored "cash", redraws the label and destroys the coin. The
// total lives in the preferences rather than in a member, so it grows coin by coin, not at the
// moment of the burst.
void GemMagnetEffect::reflect(FieldTable<GemMagnetEffect>& t) {
    t.field("Gemprefab", &GemMagnetEffect::Gemprefab)
        .field("_gemparent", &GemMagnetEffect::_gemparent)
        .field("Gemcollector", &GemMagnetEffect::Gemcollector)
        .field("gemText", &GemMagnetEffect::gemText)
        .field("gemCount", &GemMagnetEffect::gemCount);
}

void GemMagnetEffect::start() {
    showCash();
    if (auto* m = scene().findObjectOfType<Gamemanager>()) gManager = m->ref<Gamemanager>();
}

void GemMagnetEffect::spawnDiamond(Vec3 pos, int32_t coinAmount) {
    if (coinAmount <= 0 || !Gemprefab || !_gemparent || !Gemcollector) return;
    Camera* cam = Camera::main(scene());
    if (!cam) return;
    Tweens& tw = Tweens::of(engine());
    Random& rnd = engine().random();
    // One projection serves the whole burst, since every coin starts from the same point.
    const Vec3 screen = cam->worldToScreenPoint(pos);
    for (int32_t i = 0; i < coinAmount; ++i) {
        GameObject& coin = engine().instantiate(*Gemprefab, &_gemparent->transform());
        Transform& t = coin.transform();
        const Vec2 local = screenToParentPoint(Vec2{screen.x, screen.y});
        t.setLocalPosition({local.x, local.y, 0});
        t.setLocalScale({7.5f, 6, 7.5f});
        const float r = rnd.range(19.0f, 37.5f);
        // Height stays at 0.8 of width in all three sizes: 7.5 to 6, a random r such as 20 to 16,
        // then 15 to 12.
        tw.scale(t, Vec3{r, 0.8f * r, r}, 0.1f);
        const Vec3 target{local.x + rnd.range(-200.0f, 200.0f), local.y + rnd.range(100.0f, 400.0f),
                          0};
        const float d2 = rnd.range(0.3f, 0.6f);
        spinFirstChild(coin, d2);
        const float rise = rnd.range(0.3f, 0.6f);
        Ref<GameObject> coinRef = coin.ref();
        // The legs take rise and then d2 seconds; the collector's position is read now, so a
        // counter that moves later is not followed.
        tw.sequence()
            .append(tw.moveLocal(t, target, rise).setEase(Ease::Linear))
            .append(tw.moveLocal(t, Gemcollector->localPosition(), d2).setEase(Ease::Linear))
            .join(tw.scale(t, Vec3{15, 12, 15}, d2).setDelay(0.2))
            .link(*this)
            .onComplete([this, coinRef] {
                // A coin destroyed in flight leaves an empty reference and adds nothing.
                if (coinRef) arrive(*coinRef);
            });
    }
}

// Turns only the child, leaving the root to the move and scale tweens; a coin without children
// flies unspun.
void GemMagnetEffect::spinFirstChild(GameObject& coin, float duration) {
    Transform& t = coin.transform();
    if (t.childCount() == 0) return;
    Random& rnd = engine().random();
    const Vec3 angles{static_cast<float>(rnd.range(0, 360)), static_cast<float>(rnd.range(0, 360)),
                      static_cast<float>(rnd.range(0, 360))};
    Tweens::of(engine()).rotateLocal(t.child(0), angles, duration).setEase(Ease::Linear);
}

void GemMagnetEffect::arrive(GameObject& coin) {
    Prefs& prefs = engine().prefs();
    const int32_t cash = prefs.getInt("cash");
    // Stops at the 32-bit limit instead of wrapping.
    prefs.setInt("cash", cash == std::numeric_limits<int32_t>::max() ? cash : cash + 1);
    showCash();
    // Destroyed before the collector check, so a landed coin goes even when the counter is
    // missing.
    scene().destroy(coin);
    if (!Gemcollector) return;
    Tweens& tw = Tweens::of(engine());
    tw.punchScale(*Gemcollector, Vec3{0.2f, 0.2f, 0.2f}, 0.5f, 10, 1);
    tw.scale(*Gemcollector, Vec3{1, 1, 1}, 0.6f);
}

// ---------------------------------------------------------------- UI

Vec2 GemMagnetEffect::screenToParentPoint(Vec2 screen) {
    Vec2 local;
    if (!RectTransform::screenPointToLocal(_gemparent->transform(), screen, local)) return {};
    return local;
}

void GemMagnetEffect::showCash() {
    if (gemText) gemText->text = std::to_string(engine().prefs().getInt("cash"));
}

}  // namespace hewn
