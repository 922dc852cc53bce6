// Upgrade cards: prices from the stored levels, greying out what the balance cannot cover,
// purchases through the match manager, and the fade-out at the start tap.
#include "presentation/ButtonManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "match/Gamemanager.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace hewn {

namespace {
constexpr const char* kIncomeKey = "pricelevel";
constexpr const char* kCuttingKey = "fastcuttinglevel";
constexpr int32_t kCuttingStep = 200;
constexpr float kFadeSeconds = 0.3f;

// Truncation toward zero; out-of-range prices saturate instead of wrapping.
int32_t truncToInt32(double v) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (!(v >= lo)) return std::numeric_limits<int32_t>::min();
    if (v >= hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// Never below zero: a negative price would make a purchase add coins.
int32_t priceOf(double v) {
    return std::max(0, truncToInt32(v));
}

int32_t nextLevel(int32_t level) {
    return level == std::numeric_limits<int32_t>::max() ? level : level + 1;
}
}  // namespace

void ButtonManager::reflect(FieldTable<ButtonManager>& t) {
    t.field("income", &ButtonManager::income)
        .field("cutting", &ButtonManager::cutting)
        .field("_priceincome", &ButtonManager::_priceincome)
        .field("pricecutting", &ButtonManager::pricecutting)
        .field("incomelabel", &ButtonManager::incomelabel)
        .field("incomelevel", &ButtonManager::incomelevel)
        .field("cuttinglabel", &ButtonManager::cuttinglabel)
        .field("cuttinglevel", &ButtonManager::cuttinglevel)
        .field("canvasGroup", &ButtonManager::canvasGroup)
        .field("COINWOOD", &ButtonManager::COINWOOD)
        .field("COINPRICE", &ButtonManager::COINPRICE)
        .field("basePowerCost", &ButtonManager::basePowerCost)
        .operation("Upgradeprice", &ButtonManager::Upgradeprice)
        .operation("UpgradeCutting", &ButtonManager::UpgradeCutting)
        .operation("Fadecanvas", &ButtonManager::Fadecanvas);
}

void ButtonManager::start() {
    Initialisecard();
}

void ButtonManager::Initialisecard() {
    if (Gamemanager* m = scene().findObjectOfType<Gamemanager>()) _manager = m->ref<Gamemanager>();
    Prefs& prefs = engine().prefs();
    // A damaged store may hold negative levels; they count as the first level.
    priceunlock = std::max(0, prefs.getInt(kIncomeKey));
    cuttingunlock = std::max(0, prefs.getInt(kCuttingKey));
    Checkcutting();
    checkprice();
}

void ButtonManager::Checkcutting() {
    // 200 x level in 32-bit integers, the sum in single precision.
    const auto step = static_cast<int64_t>(kCuttingStep) * cuttingunlock;
    cuttingcost = priceOf(basePowerCost + static_cast<float>(truncToInt32(step)));
    if (donttouch) return;
    showCard(cutting.get(), cuttinglabel.get(), cuttinglevel.get(), cuttingcost, cuttingunlock);
}

void ButtonManager::checkprice() {
    // In double precision from the single-precision multiplier.
    pricecost = priceOf(
        std::pow(static_cast<double>(powerCostMultiplier), static_cast<double>(priceunlock)) *
        static_cast<double>(basePowerCost));
    if (donttouch) return;
    showCard(income.get(), incomelabel.get(), incomelevel.get(), pricecost, priceunlock);
}

int32_t ButtonManager::balance() const {
    return _manager ? _manager->totalprice : std::numeric_limits<int32_t>::min();
}

void ButtonManager::showCard(Button* button, Text* label, Text* level, int32_t cost,
                             int32_t unlock) {
    // Greying out is one-way within a scene: nothing here makes a card tappable again.
    if (balance() < cost && button) button->interactable = false;
    if (label) label->say("card.price", "${n}", std::to_string(cost));
    if (level)
        level->say("card.level", "LVL {n}", std::to_string(static_cast<int64_t>(unlock) + 1));
}

bool ButtonManager::canBuy(int32_t cost) const {
    return !donttouch && _manager && balance() >= cost;
}

void ButtonManager::Upgradeprice() {
    if (!canBuy(pricecost)) return;
    priceunlock = nextLevel(priceunlock);
    // Stored before the charge: the manager reads the level back while charging.
    engine().prefs().setInt(kIncomeKey, priceunlock);
    _manager->Upgrade();
    _manager->UpdatePrice(pricecost, income ? &income->transform() : nullptr);
    Checkcutting();
    checkprice();
}

void ButtonManager::UpgradeCutting() {
    if (!canBuy(cuttingcost)) return;
    cuttingunlock = nextLevel(cuttingunlock);
    engine().prefs().setInt(kCuttingKey, cuttingunlock);
    _manager->Upgrade();
    _manager->UpgradeCuttingspeed(cuttingcost, cutting ? &cutting->transform() : nullptr);
    Checkcutting();
    checkprice();
}

void ButtonManager::Fadecanvas() {
    donttouch = true;
    if (!canvasGroup) return;
    // Fading cards are gone for the finger: a drag over them steers.
    canvasGroup->blocksRaycasts = false;
    Ref<GameObject> group = canvasGroup->gameObject().ref();
    auto hide = [group] {
        if (group) group->setActive(false);
    };
    Tweens* tweens = engine().system<Tweens>();
    if (!tweens) {
        hide();  // nothing to fade with
        return;
    }
    tweens->fade(*canvasGroup, 0, kFadeSeconds).setEase(Ease::Linear).onComplete(hide);
}

}  // namespace hewn
