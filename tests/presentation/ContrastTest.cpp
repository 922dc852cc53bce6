// Every label of the shipped game scene reads on what is drawn under it: 4.5:1 or better by
// relative luminance, panels that are closed included, the scoreboard plates and house signs in
// the colours the match gives them; and, measured on offscreen pictures of the shipped scene,
// the white text that stands over the bare world reads on its outline, the coin icon sits right
// beside its number, and every text an end panel shows (the board behind it included) reads on
// what is drawn around its letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"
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

// Over the world a label has no plate: its outline is what it reads on. In a picture with the label
// and one without, its letters are the changed pixels of the text's own colour; what lies behind
// them is the picture two pixels out from the letters, where the outline (or else the world)
// shows. The brightest tenth of that ring counts, so a gap in the outline shows up.
struct Picture {
    int w, h;
    std::vector<uint8_t> px;
    Color at(int x, int y) const {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, 1};
    }
};

float letterContrast(const Picture& with, const Picture& without, int x0, int y0, int x1, int y1,
                     Color text, int& letters, int& rightmost) {
    const int w = with.w;
    std::vector<uint8_t> fill(static_cast<size_t>(w) * static_cast<size_t>(with.h), 0);
    letters = 0;
    rightmost = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Color a = with.at(x, y), b = without.at(x, y);
            const float changed = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            if (changed > 0.1f && contrast(a, text) < 1.15f) {
                fill[static_cast<size_t>(y * w + x)] = 1;
                ++letters;
                rightmost = std::max(rightmost, x);
            }
        }
    std::vector<float> ring;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (fill[static_cast<size_t>(y * w + x)]) continue;
            bool atTwo = false, nearer = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < x0 || yy < y0 || xx >= x1 || yy >= y1) continue;
                    if (!fill[static_cast<size_t>(yy * w + xx)]) continue;
                    (std::max(std::abs(dx), std::abs(dy)) == 2 ? atTwo : nearer) = true;
                }
            if (atTwo && !nearer) ring.push_back(luminance(with.at(x, y)));
        }
    if (ring.empty()) return 0;
    std::sort(ring.begin(), ring.end());
    const float back = ring[ring.size() * 9 / 10];
    return (luminance(text) + 0.05f) / (back + 0.05f);
}

TEST(Contrast, TextOverTheWorldReadsOnItsOutlineInPictures) {
    test::GameSetup setup;
    test::GameOnAssets game(setup);
    game.untilTapsTaken();
    game.seconds(0.5);                 // the tutorial hint is up
    constexpr int kW = 540, kH = 960;  // half the reference screen
    RenderOptions options;
    options.adoptScreen = false;
    options.shadows = false;
    auto renderer = createOffscreenRenderer(*game, kW, kH, options);
    if (!renderer) GTEST_SKIP() << "no EGL offscreen context here";
    const float k = static_cast<float>(kW) / static_cast<float>(game->screenWidth());
    auto picture = [&] {
        renderer->drawFrame();
        return Picture{kW, kH, renderer->readPixels()};
    };
    // The caption, the balance and the hint stand over the sky and the field.
    for (const char* path : {"Canvas/Gameplay/LevelCaption", "Canvas/Gameplay/Coins/Balance",
                             "Canvas/Tutorial/Hint"}) {
        SCOPED_TRACE(path);
        GameObject* o = game->scene().find(path);
        ASSERT_TRUE(o);
        auto* label = o->getComponent<Text>();
        ASSERT_TRUE(label && o->activeInHierarchy());
        auto c = label->rectTransform()->screenCorners();
        const int x0 = std::clamp(static_cast<int>(c[0].x * k) - 6, 0, kW);
        const int x1 = std::clamp(static_cast<int>(c[2].x * k) + 6, 0, kW);
        const int y0 = std::clamp(kH - static_cast<int>(c[2].y * k) - 6, 0, kH);
        const int y1 = std::clamp(kH - static_cast<int>(c[0].y * k) + 6, 0, kH);
        const Picture with = picture();
        label->setEnabled(false);
        const Picture without = picture();
        label->setEnabled(true);
        int letters = 0, rightmost = -1;
        const float ratio =
            letterContrast(with, without, x0, y0, x1, y1, label->drawColor(), letters, rightmost);
        EXPECT_GE(letters, 40) << "the label draws too little to measure";
        EXPECT_GE(ratio, 4.5f) << "the letters' surroundings are too bright";
        if (std::string(path).ends_with("Balance")) {
            // The coin icon sits right beside its number: under 24 reference pixels between them.
            GameObject* icon = game->scene().find("Canvas/Gameplay/Coins/Icon");
            ASSERT_TRUE(icon);
            const float iconLeft = icon->getComponent<RectTransform>()->screenCorners()[0].x * k;
            EXPECT_LT(iconLeft - static_cast<float>(rightmost), 24 * k)
                << "the icon is far from its number";
            EXPECT_GT(iconLeft - static_cast<float>(rightmost), -2)
                << "the number runs under its icon";
        }
    }
}

// The letters of one label in a picture: the pixels that change when only its colour changes
// (the outline, the plate and the world stay), fully covered ones only. What they read on is the
// ring two pixels out; the worst tenth of it counts.
float drawnLetterContrast(const Picture& with, const Picture& recoloured, int x0, int y0, int x1,
                          int y1, int& letters) {
    const int w = with.w;
    auto at = [&](int x, int y) { return static_cast<size_t>(y * w + x); };
    std::vector<float> change(static_cast<size_t>(w) * static_cast<size_t>(with.h), 0);
    float most = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Color a = with.at(x, y), b = recoloured.at(x, y);
            change[at(x, y)] = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            most = std::max(most, change[at(x, y)]);
        }
    std::vector<uint8_t> fill(change.size(), 0);
    std::vector<float> fillLum;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (most > 0.1f && change[at(x, y)] >= 0.75f * most) {
                fill[at(x, y)] = 1;
                fillLum.push_back(luminance(with.at(x, y)));
            }
    letters = static_cast<int>(fillLum.size());
    if (fillLum.empty()) return 0;
    std::nth_element(fillLum.begin(), fillLum.begin() + fillLum.size() / 2, fillLum.end());
    const float letter = fillLum[fillLum.size() / 2];
    std::vector<float> ratios;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (fill[at(x, y)]) continue;
            bool atTwo = false, nearer = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < x0 || yy < y0 || xx >= x1 || yy >= y1 || !fill[at(xx, yy)]) continue;
                    (std::max(std::abs(dx), std::abs(dy)) == 2 ? atTwo : nearer) = true;
                }
            if (!atTwo || nearer) continue;
            const float back = luminance(with.at(x, y));
            ratios.push_back((std::max(letter, back) + 0.05f) / (std::min(letter, back) + 0.05f));
        }
    if (ratios.empty()) return 0;
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 10];
}

// The end panels of a level with six competitors, as drawn: the headline, the reward, the
// buttons' labels and the HUD the panel lies over (the board, caption, clock, coins). Text of
// 96 canvas units or more is large and needs 3:1; the rest 4.5:1.
TEST(Contrast, EveryTextOnTheEndPanelsReadsInPictures) {
    for (bool win : {false, true}) {
        SCOPED_TRACE(win ? "win panel" : "lose panel");
        test::GameOnAssets game(test::onLevel(8));
        game.startMatch();
        game.seconds(1.0);
        // Points on the board as a match gives them (the longest labels), then its end.
        auto& all = game.manager()._allcharcter;
        for (size_t row = 0; row < all.size(); ++row)
            for (size_t n = 0; n < (win ? 40 - row * 5 : 20 + row * 3); ++n)
                if (GameObject* who = all[row].character.get())
                    game.manager().Calculateprogress(*who, nullptr);
        game.manager().Gamestop();
        ASSERT_EQ(game.manager().stopped(), true);
        game.seconds(2.0);
        const std::string panel = win ? "Canvas/WinPanel" : "Canvas/LosePanel";
        GameObject* shown = game->scene().find(panel);
        ASSERT_TRUE(shown && shown->activeInHierarchy()) << "no end panel";
        constexpr int kW = 540, kH = 960;
        RenderOptions options;
        options.adoptScreen = false;
        options.shadows = false;
        auto renderer = createOffscreenRenderer(*game, kW, kH, options);
        if (!renderer) GTEST_SKIP() << "no EGL offscreen context here";
        const float k = static_cast<float>(kW) / static_cast<float>(game->screenWidth());
        auto picture = [&] {
            renderer->drawFrame();
            return Picture{kW, kH, renderer->readPixels()};
        };
        GameObject* canvas = game->scene().find("Canvas");
        ASSERT_TRUE(canvas);
        std::vector<UiGraphic*> order;
        drawOrder(*canvas, order);
        const Picture with = picture();
        int measured = 0, rows = 0, panelTexts = 0;
        std::ostringstream failures;
        for (UiGraphic* g : order) {
            auto* label = dynamic_cast<Text*>(g);
            if (!label || label->text.empty() || !label->enabled() ||
                !label->gameObject().activeInHierarchy() || label->drawColor().a < 0.5f)
                continue;
            const std::string path = UiSelectable::pathOf(label->gameObject());
            auto c = label->rectTransform()->screenCorners();
            const int x0 = std::clamp(static_cast<int>(c[0].x * k) - 6, 0, kW);
            const int x1 = std::clamp(static_cast<int>(c[2].x * k) + 6, 0, kW);
            const int y0 = std::clamp(kH - static_cast<int>(c[2].y * k) - 6, 0, kH);
            const int y1 = std::clamp(kH - static_cast<int>(c[0].y * k) + 6, 0, kH);
            if (x1 - x0 < 8 || y1 - y0 < 8) continue;  // off the screen
            const Color was = label->color;
            // Only its blue turned over: about as light as before, so it keeps (or lacks) its
            // outline as it is drawn.
            label->color = Color{was.r, was.g, 1 - was.b, was.a};
            const Picture recoloured = picture();
            label->color = was;
            int letters = 0;
            const float ratio = drawnLetterContrast(with, recoloured, x0, y0, x1, y1, letters);
            const float wanted = label->fontSize >= 96 ? 3.0f : 4.5f;
            ++measured;
            rows += path.find("/Scoreboard/") != std::string::npos;
            panelTexts += path.rfind(panel, 0) == 0;
            if (letters < 30 || ratio < wanted)
                failures << "  " << path << " \"" << label->text << "\"  " << ratio << ":1 (wanted "
                         << wanted << ", " << letters << " letter pixels)\n";
        }
        EXPECT_EQ(rows, 6) << "the board's rows were not all measured";
        EXPECT_GE(panelTexts, 2) << "the panel's own texts were not measured";
        EXPECT_GE(measured, 11);
        EXPECT_TRUE(failures.str().empty()) << "texts that do not read:\n" << failures.str();
    }
}

}  // namespace
