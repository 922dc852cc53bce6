// The characters' colours stay apart for colour-blind players: every pair of the shipped figures'
// colours, seen through simulated protanopia, deuteranopia and tritanopia (Machado et al. 2009,
// full severity), differs by a CIEDE2000 distance of 10 or more, and every figure wears its own
// hat, shown again on its scoreboard row and its house sign, so no two are told apart by colour
// alone.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "platform/animation/Figure.h"
#include "presentation/HouseSigns.h"
#include "support/GameOnAssets.h"

using namespace hewn;

namespace {

using Mat3 = std::array<std::array<double, 3>, 3>;
// Each row makes one output channel out of linear red, green and blue. The rows sum to 1 within
// rounding, so greys and white pass through unchanged.
const Mat3 kProtan{{{0.152286, 1.052583, -0.204868},
                    {0.114503, 0.786281, 0.099216},
                    {-0.003882, -0.048116, 1.051998}}};
const Mat3 kDeutan{{{0.367322, 0.860646, -0.227968},
                    {0.280085, 0.672501, 0.047413},
                    {-0.011820, 0.042940, 0.968881}}};
const Mat3 kTritan{{{1.255528, -0.076749, -0.178779},
                    {-0.078411, 0.930809, 0.147602},
                    {0.004733, 0.691367, 0.303900}}};

// Undoes the sRGB curve, since the vision matrices and the XYZ weights apply to linear light. A
// stored 0.5 becomes about 0.214.
double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Lab {
    double L, a, b;
};

// Linear RGB, as seen by a vision (null: normal), to CIELAB (D65).
Lab lab(Color c, const Mat3* vision) {
    std::array<double, 3> rgb{toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    if (vision) {
        std::array<double, 3> s{};
        // Adds up into the zeroed s and leaves rgb untouched until the product is done, because
        // every output channel needs all three inputs.
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = 0; j < 3; ++j) s[i] += (*vision)[i][j] * rgb[j];
        // Negative matrix terms can leave the displayable range: pure green through kProtan gives
        // red 1.052583 and blue -0.048116, which become 1 and 0.
        for (double& v : s) v = std::clamp(v, 0.0, 1.0);
        rgb = s;
    }
    // Dividing by the D65 white point brings white to about 1 in X, Y and Z, hence to L near 100
    // with a and b near 0.
    const double X = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
    const double Y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double Z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
    // Cube root, with a straight line near black where the root would be too steep. At 0 it gives
    // 16/116, which makes L exactly 0.
    auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(Y) - 16, 500 * (f(X) - f(Y)), 200 * (f(Y) - f(Z))};
}

double deg(double r) {
    return r * 180 / std::numbers::pi;
}
double rad(double d) {
    return d * std::numbers::pi / 180;
}

// CIEDE2000 (Sharma, Wu and Dalal's formulation).
double de2000(Lab p, Lab q) {
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cb = (c1 + c2) / 2;
    // Stretches the a axis for dull colours: g is 0.5 at zero chroma and falls towards 0 as the
    // mean chroma grows.
    const double g = 0.5 * (1 - std::sqrt(std::pow(cb, 7) / (std::pow(cb, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    // atan2 gives -180 to 180 degrees; negative angles move up a turn, so -90 becomes 270 and hues
    // stay comparable.
    auto hue = [](double b, double a) {
        const double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    // Hue difference taken the short way round: from 350 to 10 is -340, which becomes 20. It stays
    // 0 when either colour is grey, as grey has no hue.
    double dh = 0;
    if (c1p * c2p != 0)
        dh = std::abs(h2 - h1) <= 180 ? h2 - h1 : (h2 - h1 > 180 ? h2 - h1 - 360 : h2 - h1 + 360);
    const double dL = q.L - p.L, dC = c2p - c1p,
                 dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
    const double lb = (p.L + q.L) / 2, cbp = (c1p + c2p) / 2;
    // The mean hue also has to respect the wrap: 350 and 10 sum to 360 and average to 0, not 180.
    // With a grey the plain sum is kept, which is the other colour's hue because the grey's is 0.
    double hb = h1 + h2;
    if (c1p * c2p != 0)
        hb = std::abs(h1 - h2) <= 180 ? (h1 + h2) / 2
                                      : (h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2);
    const double t = 1 - 0.17 * std::cos(rad(hb - 30)) + 0.24 * std::cos(rad(2 * hb)) +
                     0.32 * std::cos(rad(3 * hb + 6)) - 0.20 * std::cos(rad(4 * hb - 63));
    // Peaks at 30 degrees for a mean hue of 275, in the blues, and fades quickly on both sides;
    // through rt it ties the chroma and hue differences together there.
    const double dth = 30 * std::exp(-std::pow((hb - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cbp, 7) / (std::pow(cbp, 7) + std::pow(25.0, 7)));
    // Lightness differences count fully at a mean L of 50 and less towards black or white.
    const double sl = 1 + 0.015 * std::pow(lb - 50, 2) / std::sqrt(20 + std::pow(lb - 50, 2));
    const double sc = 1 + 0.045 * cbp, sh = 1 + 0.015 * cbp * t, rt = -std::sin(rad(2 * dth)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dC / sc) * (dH / sh));
}

// The first pair is two strong blues of equal lightness, which exercises the rotation term; the
// second differs in lightness, chroma and hue, and its hues lie across the 0/360 wrap.
TEST(ColourVision, CiedeMatchesPublishedPairs) {
    // Pairs 1 and 17 of Sharma, Wu and Dalal's test data.
    EXPECT_NEAR(de2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
    EXPECT_NEAR(de2000({50, 2.5, 0}, {73, 25, -18}), 27.1492, 1e-4);
}

TEST(ColourVision, FiguresStayApartForColourBlindPlayersAndWearTheirOwnHats) {
    test::GameSetup setup;
    setup.level = 8;  // the player and five rivals: every colour
    test::GameOnAssets game(setup);
    auto figures = game->scene().findObjectsOfType<Figure>();
    ASSERT_EQ(figures.size(), 6u);
    // A set drops duplicates, so a shared hat makes it smaller than the list of figures.
    std::set<std::string> hats;
    for (Figure* f : figures) hats.insert(f->hat);
    EXPECT_EQ(hats.size(), figures.size()) << "two figures wear the same hat";

    const struct {
        const char* name;
        const Mat3* vision;
    } visions[] = {{"normal", nullptr},
                   {"protanopia", &kProtan},
                   {"deuteranopia", &kDeutan},
                   {"tritanopia", &kTritan}};
    // Six figures make 15 pairs, each compared under four visions. Starting j at i + 1 skips
    // self-comparison, whose distance of 0 would fail.
    for (const auto& v : visions)
        for (size_t i = 0; i < figures.size(); ++i)
            for (size_t j = i + 1; j < figures.size(); ++j) {
                const double d =
                    de2000(lab(figures[i]->color, v.vision), lab(figures[j]->color, v.vision));
                EXPECT_GE(d, 10.0)
                    << v.name << ": " << figures[i]->hat << " and " << figures[j]->hat;
            }
}

TEST(ColourVision, EachRowAndHouseSignShowsItsCompetitorsHat) {
    test::GameSetup setup;
    setup.level = 8;
    test::GameOnAssets game(setup);
    auto& all = game.manager()._allcharcter;
    ASSERT_EQ(all.size(), 6u);
    auto* signs = game->scene().findObjectOfType<HouseSigns>();
    ASSERT_TRUE(signs);
    // The loop indexes plates and rows by competitor, so both lists must be at least as long;
    // extra entries are allowed.
    ASSERT_GE(signs->plates.size(), all.size());
    ASSERT_GE(game.manager().namespos.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        auto* figure = all[i].character->getComponent<Figure>();
        ASSERT_TRUE(figure);
        // Competitor, scoreboard row and sign are matched by the same index i, so a list in
        // another order fails here even if every hat is shown somewhere.
        const std::string mark = "Hat_" + figure->hat;
        EXPECT_TRUE(game.manager().namespos[i]->find(mark)) << "row " << i << " lacks " << mark;
        EXPECT_TRUE(signs->plates[i]->transform().find(mark)) << "sign " << i << " lacks " << mark;
    }
}

}  // namespace
