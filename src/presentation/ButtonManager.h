// The two upgrade cards (income, cutting speed) shown before a match: prices, levels, purchases.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace hewn {

class Gamemanager;  // match/Gamemanager.h
class Button;       // UI facility
class Text;
class CanvasGroup;

class ButtonManager : public Component {
  public:
    Ref<Button> income;
    Ref<Button> cutting;
    std::vector<float> _priceincome;  // laid out with the cards; prices come from the formulas
    std::vector<float> pricecutting;

  private:
    bool donttouch = false;  // the match has started: the cards are frozen

  public:
    Ref<Gamemanager> _manager;
    Ref<Text> incomelabel;
    Ref<Text> incomelevel;
    Ref<Text> cuttinglabel;
    Ref<Text> cuttinglevel;
    int32_t priceunlock = 0;
    int32_t cuttingunlock = 0;
    Ref<CanvasGroup> canvasGroup;
    Ref<GameObject> COINWOOD;
    Ref<GameObject> COINPRICE;
    float basePowerCost = 100;

  private:
    float powerCostMultiplier = 1.1f;

  public:
    int32_t pricecost = 0;
    int32_t cuttingcost = 0;

    static void reflect(FieldTable<ButtonManager>& t);

    void start() override;

    void Initialisecard();
    void Checkcutting();
    void checkprice();
    void Upgradeprice();
    void UpgradeCutting();
    void Fadecanvas();

    bool frozen() const { return donttouch; }

  private:
    // Greys the button out below the price and writes "$price" and "LVL n".
    void showCard(Button* button, Text* label, Text* level, int32_t cost, int32_t unlock);
    int32_t balance() const;
    // A purchase needs live cards, a manager and a balance that covers the price.
    bool canBuy(int32_t cost) const;
};

}  // namespace hewn
