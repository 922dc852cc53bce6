// The hit test: every element under a point, topmost first; inactive, disabled and
// pointer-transparent elements never answer.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/EngineHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"
#include "ui/UiScene.h"

using namespace hewn;

namespace {

using Names = std::vector<std::string>;
using HitTest = test::UiTest;

TEST_F(HitTest, ListsEveryElementUnderThePointTopmostFirst) {
    // cardEdge is on the card but below its label, which lets a row test the card without the
    // label above it. outside has a negative x, so it misses even the pad.
    const Vec2 label{540, 560}, cardEdge{540, 655}, open{100, 100}, outside{-5, 100};
    struct Case {
        const char* what;
        // Changes the scene before the hit test; null leaves it as built. The lambdas reach find
        // and get through a reference to the base fixture, so those have to stay public there.
        std::function<void(HitTest&)> setup;
        Vec2 at;
        Names want;
    } cases[] = {
        {"the label over its card over the pad", nullptr, label, {"Label", "Card", "Pad"}},
        {"the card's edge, beside the label", nullptr, cardEdge, {"Card", "Pad"}},
        {"open screen", nullptr, open, {"Pad"}},
        {"off the screen", nullptr, outside, {}},
        {"an inactive card never answers",
         [](HitTest& t) { t.find("Canvas/Card").setActive(false); },
         label,
         {"Pad"}},
        {"a disabled image does not, its label still does",
         [](HitTest& t) { t.get<Image>("Canvas/Card").setEnabled(false); },
         label,
         {"Label", "Pad"}},
        {"a group that lets pointers through",
         [](HitTest& t) { t.get<CanvasGroup>("Canvas/Card").blocksRaycasts = false; },
         label,
         {"Pad"}},
        {"a faded-out group still answers",
         [](HitTest& t) { t.get<CanvasGroup>("Canvas/Card").alpha = 0; },
         cardEdge,
         {"Card", "Pad"}},
        {"not a raycast target",
         [](HitTest& t) { t.get<Image>("Canvas/Card").raycastTarget = false; },
         cardEdge,
         {"Pad"}},
        {"an inactive canvas", [](HitTest& t) { t.find("Canvas").setActive(false); }, label, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();  // a fresh scene per case
        // Runs after SetUp, since a rebuild would discard the change. The null check is needed
        // because calling an empty std::function throws.
        if (c.setup) c.setup(*this);
        // Compares the whole list, so a wrong order or an extra element fails as well as a missing
        // one.
        EXPECT_EQ(hitNames(c.at), c.want);
    }
}

TEST_F(HitTest, ATapOnAButtonIsFoundThroughItsLabel) {
    // The start-tap rule: any element under the finger that carries a button.
    auto carriesButton = [&](Vec2 p) {
        // Looks at every hit, not just the topmost. At {540, 560} the list is Label, Card, Pad and
        // the button is on Card, the second entry.
        for (const UiHit& h : ui->raycastAll(p))
            if (h.object->getComponent<Button>()) return true;
        return false;
    };
    EXPECT_TRUE(carriesButton({540, 560}));
    EXPECT_FALSE(carriesButton({100, 100}));
    // Switching the card off takes its label with it, leaving only the pad, which has no button.
    find("Canvas/Card").setActive(false);
    EXPECT_FALSE(carriesButton({540, 560}));
}

TEST_F(HitTest, TheRaycasterAndTheEventSystemComponentsSeeTheSame) {
    GameObject& manager = find("Manager");
    auto& events = manager.addComponent<UiEventSystem>();
    input->injectPointerDown({540, 655});
    // The injected press reaches the event component through a stepped frame, so the position is
    // read only after this.
    stepEngine(*engine, test::kFrame);
    EXPECT_EQ(events.pointerEvent().position, (Vec2{540, 655}));
    auto hits = events.raycastAll(events.pointerEvent());
    // Asserts, because the lines below index into the list.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object->name(), "Card");
    EXPECT_TRUE(events.isPointerOverUi());
    auto own = get<UiRaycaster>("Canvas").raycast({540, 655});
    ASSERT_EQ(own.size(), 2u);
    // Compares the graphic itself, not a name, so both routes must have found the very same
    // element.
    EXPECT_EQ(own[0].graphic, hits[0].graphic);
}

}  // namespace
