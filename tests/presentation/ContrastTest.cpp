// Every label of the shipped game scene reads on what is drawn under it: 4.5:1 or better by
// relative luminance, panels that are closed included, the scoreboard plates and house signs in
// the colours the match gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSelectable.h"
#include "support/GameOnAssets.h"

using namespace hewn;

namespace {

float channel(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float luminance(Color c) {
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}
float contrast(Color a, Color b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Graphics in the order they are drawn: parents before children, siblings in order.
void drawOrder(GameObject& o, std::vector<UiGraphic*>& out) {
    if (auto* rect = o.getComponent<RectTransform>()) rect->layout();  // closed panels too
    if (auto* g = o.getComponent<UiGraphic>()) out.push_back(g);
    for (Transform* child : o.transform().children()) drawOrder(child->gameObject(), out);
}

Vec2 centreOf(const UiGraphic& g) {
    auto c = g.rectTransform()->screenCorners();
    return (c[0] + c[2]) * 0.5f;
}

// What lies under the label's centre: the nearest image with alpha of at least one half, with the
// thinner ones above it laid over. False over the bare world (where the outline carries it).
bool backdrop(const std::vector<UiGraphic*>& order, size_t label, Color& out) {
    const Vec2 at = centreOf(*order[label]);
    std::vector<Color> over;
    for (size_t i = label; i-- > 0;) {
        auto* image = dynamic_cast<Image*>(order[i]);
        if (!image || !image->rectTransform()->containsScreenPoint(at)) continue;
        if (image->sprite == "ring" || image->sprite == "dial") continue;  // hollow in the middle
        Color c = image->drawColor();
        c.a = image->color.a;  // as the panel shows when open, whatever fades it now
        if (c.a < 0.5f) {
            over.push_back(c);
            continue;
        }
        for (auto l = over.rbegin(); l != over.rend(); ++l)
            c = Color{c.r + (l->r - c.r) * l->a, c.g + (l->g - c.g) * l->a,
                      c.b + (l->b - c.b) * l->a, 1};
        out = c;
        return true;
    }
    return false;
}

TEST(Contrast, EveryLabelReadsOnWhatLiesBehindIt) {
    // Five rivals: every scoreboard row and house sign takes a competitor's colour.
    test::GameOnAssets game(test::onLevel(8));
    game.untilTapsTaken();
    game.step();
    GameObject* canvas = game->scene().find("Canvas");
    ASSERT_TRUE(canvas);
    std::vector<UiGraphic*> order;
    drawOrder(*canvas, order);

    int checked = 0, signs = 0;
    std::ostringstream failures;
    for (size_t i = 0; i < order.size(); ++i) {
        auto* label = dynamic_cast<Text*>(order[i]);
        if (!label || label->text.empty()) continue;
        Color back;
        if (!backdrop(order, i, back)) continue;
        ++checked;
        const std::string path = UiSelectable::pathOf(label->gameObject());
        signs += path.find("/Signs/") != std::string::npos;
        const float ratio = contrast(label->drawColor(), back);
        if (ratio < 4.5f)
            failures << "  " << path << "  " << ratio << ":1  text (" << label->color.r << ", "
                     << label->color.g << ", " << label->color.b << ") on (" << back.r << ", "
                     << back.g << ", " << back.b << ")\n";
    }
    EXPECT_GE(checked, 20) << "the walk found too few labels on plates";
    EXPECT_GE(signs, 1) << "no house sign showed";
    EXPECT_TRUE(failures.str().empty()) << "labels under 4.5:1:\n" << failures.str();
}

}  // namespace
