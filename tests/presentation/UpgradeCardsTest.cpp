// Upgrade cards: the price table, affordability, purchases, greying out, the frozen cards after
// the start tap and their fade-out.
#include <gtest/gtest.h>

#include <string>

#include "match/Gamemanager.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/tween/TweenSetup.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "presentation/ButtonManager.h"
#include "support/TestEngine.h"

using namespace hewn;
using hewn::test::frames;
using hewn::test::kFrame;

namespace {

// Each test builds a Cards from a stored balance, income level and cutting level, in that order,
// and gets an engine with its own preferences. The constructor ends with one stepped frame, after
// which a test taps the buttons or calls ButtonManager directly. Effects are read back from the
// labels, the buttons' interactable flags, the manager's totalprice and the stored keys.
// Fadecanvas stands in for the start tap; the last tests step frames after it to follow the fade.
struct Stored {
    int32_t price = 0, pricelevel = 0, fastcuttinglevel = 0;
};

// A pre-match screen: the match manager on an empty level and the two cards.
class Cards {
  public:
    // The values are stored before any component exists, so whatever reads the preferences while
    // coming up finds them in place.
    explicit Cards(Stored s) {
        engine = test::makeEngine(nullptr, test::fixtures() / "presentation");
        // Each Cards has a store in its own temporary folder, so several of them in one test or
        // loop never see each other's purchases.
        EngineHost(*engine).setPrefs(
            std::make_unique<Prefs>(dir.path / "prefs.json", &engine->log()));
        prefs().setInt("price", s.price);
        prefs().setInt("pricelevel", s.pricelevel);
        prefs().setInt("fastcuttinglevel", s.fastcuttinglevel);
        addTweens(*engine);

        Scene& sc = engine->scene();
        GameObject& m = sc.createObject("Manager");
        // The object is inactive while its fields are filled and is switched on only when the
        // level name, time and ground are all set. Each list has a single entry, so only index 0
        // is valid.
        m.setActive(false);
        manager = &m.addComponent<Gamemanager>();
        manager->_Levelname = {"levels/Empty"};
        manager->leveltime = {60};
        manager->ground = {Ref<GameObject>()};
        m.setActive(true);

        GameObject& group = sc.createObject("Cards");
        canvasGroup = &group.addComponent<CanvasGroup>();
        income = &sc.createObject("Income", &group.transform()).addComponent<Button>();
        cutting = &sc.createObject("Cutting", &group.transform()).addComponent<Button>();
        auto label = [&](const char* n) {
            return sc.createObject(n, &group.transform()).addComponent<Text>().ref<Text>();
        };
        // This component is added to an active object, so its references must all be set before
        // the first engine step below.
        cards = &group.addComponent<ButtonManager>();
        cards->income = income->ref<Button>();
        cards->cutting = cutting->ref<Button>();
        cards->incomelabel = label("IncomePrice");
        cards->incomelevel = label("IncomeLevel");
        cards->cuttinglabel = label("CuttingPrice");
        cards->cuttinglevel = label("CuttingLevel");
        cards->canvasGroup = canvasGroup->ref<CanvasGroup>();
        // Both listeners capture this, so a Cards has to stay at one address while its engine
        // lives; the tests construct it in place.
        income->onClick.addListener([this] { cards->Upgradeprice(); });
        cutting->onClick.addListener([this] { cards->UpgradeCutting(); });
        // One frame lets the components start, so labels and tappability are already settled when
        // the constructor returns.
        stepEngine(*engine, kFrame);
    }

    Prefs& prefs() { return engine->prefs(); }
    std::string incomeText() const {
        return cards->incomelevel->text + " " + cards->incomelabel->text;
    }
    std::string cuttingText() const {
        return cards->cuttinglevel->text + " " + cards->cuttinglabel->text;
    }

    // Members are destroyed in reverse order, so the engine and the preferences it holds go before
    // the folder their file lies in.
    test::TempDir dir;
    std::unique_ptr<Engine> engine;
    Gamemanager* manager = nullptr;
    ButtonManager* cards = nullptr;
    Button* income = nullptr;
    Button* cutting = nullptr;
    CanvasGroup* canvasGroup = nullptr;
};

TEST(UpgradeCards, PriceTableByStoredLevel) {
    struct Row {
        int32_t level;
        const char* income;
        const char* cutting;
    };
    // Income costs 100 times 1.1 to the power of the level, cut to a whole number only at the end:
    // level 5 is 161.05, shown as 161, while carrying the cut 146 forward would give 160. Cutting
    // costs 100 plus 200 per level, so level 10 is 2100.
    const Row rows[] = {
        {0, "LVL 1 $100", "LVL 1 $100"},     {1, "LVL 2 $110", "LVL 2 $300"},
        {2, "LVL 3 $121", "LVL 3 $500"},     {3, "LVL 4 $133", "LVL 4 $700"},
        {4, "LVL 5 $146", "LVL 5 $900"},     {5, "LVL 6 $161", "LVL 6 $1100"},
        {6, "LVL 7 $177", "LVL 7 $1300"},    {7, "LVL 8 $194", "LVL 8 $1500"},
        {8, "LVL 9 $214", "LVL 9 $1700"},    {9, "LVL 10 $235", "LVL 10 $1900"},
        {10, "LVL 11 $259", "LVL 11 $2100"},
    };
    for (const Row& r : rows) {
        Cards c({100000, r.level, r.level});
        EXPECT_EQ(c.incomeText(), r.income) << "level " << r.level;
        EXPECT_EQ(c.cuttingText(), r.cutting) << "level " << r.level;
    }
}

TEST(UpgradeCards, FirstRunWithNoStoredKeysShowsLevelOneAtOneHundred) {
    Cards c({});
    EXPECT_EQ(c.incomeText(), "LVL 1 $100");
    EXPECT_EQ(c.cuttingText(), "LVL 1 $100");
}

TEST(UpgradeCards, TappableAtExactlyThePriceNotOneCoinLess) {
    struct Case {
        int32_t balance;
        bool tappable;
    };
    // Both cards cost 100 at level 0, so the three balances lie just below, on and just above the
    // price.
    for (Case k : {Case{99, false}, Case{100, true}, Case{101, true}}) {
        Cards c({k.balance, 0, 0});
        EXPECT_EQ(c.income->interactable, k.tappable) << k.balance;
        EXPECT_EQ(c.cutting->interactable, k.tappable) << k.balance;
    }
    // One coin less makes it non-tappable at the next evaluation.
    Cards c({100, 0, 0});
    // Writing the balance directly triggers no evaluation, so the button keeps its old state until
    // Checkcutting runs.
    c.manager->totalprice = 99;
    EXPECT_TRUE(c.cutting->interactable);
    c.cards->Checkcutting();
    EXPECT_FALSE(c.cutting->interactable);
}

TEST(UpgradeCards, BuyingIncomeAtLevelOne) {
    Cards c({500, 1, 0});
    ASSERT_EQ(c.incomeText(), "LVL 2 $110");
    ASSERT_TRUE(c.income->click());
    // The charge is the price shown before the tap: 500 - 110 = 390. Charging the next level's 121
    // would leave 379.
    EXPECT_EQ(c.manager->totalprice, 390);
    EXPECT_EQ(c.prefs().getInt("price"), 390);
    EXPECT_EQ(c.prefs().getInt("pricelevel"), 2);
    EXPECT_EQ(c.manager->moneymultiple, 2) << "the level was stored before the charge";
    EXPECT_EQ(c.incomeText(), "LVL 3 $121");
    EXPECT_EQ(c.cuttingText(), "LVL 1 $100");
}

TEST(UpgradeCards, BuyingCuttingSpeed) {
    Cards c({1000, 0, 2});
    ASSERT_TRUE(c.cutting->click());
    EXPECT_EQ(c.manager->totalprice, 500);
    EXPECT_EQ(c.prefs().getInt("fastcuttinglevel"), 3);
    EXPECT_EQ(c.cuttingText(), "LVL 4 $700");
    // The 500 left is short of the new cutting price of 700 but still covers income at 100.
    EXPECT_FALSE(c.cutting->interactable);
    EXPECT_TRUE(c.income->interactable);
}

TEST(UpgradeCards, APurchaseCanGreyOutTheOtherCard) {
    Cards c({150, 0, 0});
    ASSERT_TRUE(c.cutting->interactable);
    ASSERT_TRUE(c.income->click());
    EXPECT_EQ(c.manager->totalprice, 50);
    // The cutting price is still 100, but the income purchase left only 50, so buying one card
    // must also re-evaluate the other. Income itself now costs 110.
    EXPECT_FALSE(c.cutting->interactable);
    EXPECT_FALSE(c.income->interactable);
}

TEST(UpgradeCards, GreyedOutCardsStayGreyWithinTheScene) {
    Cards c({50, 0, 0});
    ASSERT_FALSE(c.income->interactable);
    // The new balance covers both prices, yet neither check turns a button back on: evaluation can
    // only take tappability away.
    c.manager->totalprice = 100000;
    c.cards->Checkcutting();
    c.cards->checkprice();
    EXPECT_FALSE(c.income->interactable);
    EXPECT_FALSE(c.cutting->interactable);

    // A purchase the balance cannot cover is refused even when called directly.
    Cards poor({50, 0, 0});
    // A direct call bypasses the button's interactable flag, so the purchase methods must compare
    // balance and price themselves. Here 50 is below 100, and neither the balance nor a level may
    // change.
    poor.cards->Upgradeprice();
    poor.cards->UpgradeCutting();
    EXPECT_EQ(poor.manager->totalprice, 50);
    EXPECT_EQ(poor.prefs().getInt("pricelevel"), 0);
    EXPECT_EQ(poor.prefs().getInt("fastcuttinglevel"), 0);
}

TEST(UpgradeCards, TapsAfterTheStartChangeNothing) {
    Cards c({1000, 0, 0});
    // The freeze holds from the call itself; no frame is stepped before the taps below.
    c.cards->Fadecanvas();
    EXPECT_TRUE(c.cards->frozen());
    EXPECT_TRUE(c.income->click());  // still tappable as a control...
    EXPECT_TRUE(c.cutting->click());
    EXPECT_EQ(c.manager->totalprice, 1000);  // ...but nothing happens
    EXPECT_EQ(c.prefs().getInt("pricelevel"), 0);
    EXPECT_EQ(c.prefs().getInt("fastcuttinglevel"), 0);
    EXPECT_EQ(c.incomeText(), "LVL 1 $100");

    // Frozen cards still price themselves but leave buttons and labels alone.
    c.manager->totalprice = 0;
    // Level 3 gives 133.1, cut to 133. With a balance of 0 an unfrozen card would turn grey here,
    // so the unchanged button shows that the freeze holds.
    c.cards->priceunlock = 3;
    c.cards->checkprice();
    EXPECT_EQ(c.cards->pricecost, 133);
    EXPECT_EQ(c.incomeText(), "LVL 1 $100");
    EXPECT_TRUE(c.income->interactable);
}

TEST(UpgradeCards, FadeOutThenDeactivateAfterPointThreeSeconds) {
    Cards c({1000, 0, 0});
    GameObject& group = c.canvasGroup->gameObject();
    c.cards->Fadecanvas();
    const double start = c.engine->time().time;
    float lastAlpha = 1;
    while (group.activeSelf()) {
        // This limit ends the loop with a failure if the group never goes inactive.
        ASSERT_LT(c.engine->time().time - start, 1.0) << "never deactivated";
        lastAlpha = c.canvasGroup->alpha;
        stepEngine(*c.engine, kFrame);
        // The small margin absorbs rounding in the summed frame times. Until 0.3 s the alpha must
        // fall on every single frame, not just end at zero.
        if (c.engine->time().time - start < 0.3 - 1e-6) {
            EXPECT_TRUE(group.activeSelf()) << "still fading";
            EXPECT_LT(c.canvasGroup->alpha, lastAlpha);
        }
    }
    const double elapsed = c.engine->time().time - start;
    EXPECT_GE(elapsed, 0.3 - 1e-6);
    // Deactivation may come up to two frames late, since it can only happen on a frame boundary.
    EXPECT_LT(elapsed, 0.3 + 2 * kFrame);
    EXPECT_FLOAT_EQ(c.canvasGroup->alpha, 0);
}

TEST(UpgradeCards, FadeIsLinear) {
    Cards c({1000, 0, 0});
    c.cards->Fadecanvas();
    frames(*c.engine, 9);  // 0.15 s of the 0.3 s fade
    // A linear fade is at one half here, where a quadratic ease-in or ease-out would be near 0.75
    // or 0.25. One frame changes alpha by 1/18, about 0.056, so the tolerance allows an offset of
    // one frame.
    EXPECT_NEAR(c.canvasGroup->alpha, 0.5f, 0.06f);
}

}  // namespace
