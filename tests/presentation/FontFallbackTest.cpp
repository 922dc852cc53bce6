// With the font files gone the labels still draw, with the face the game carries, so that the
// screen saying what is missing can be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/ui/Text.h"
#include "support/EditedAssets.h"
#include "support/GameOnAssets.h"

using namespace hewn;

namespace {

// Pixels that differ between two pictures of the same size.
size_t changedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
        if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) >
            24)
            ++n;
    return n;
}

TEST(FontFallback, WithNoFontFilesTheLabelsStillDraw) {
    test::EditedAssets assets;
    assets.remove("fonts/DejaVuSans-Bold.ttf");
    assets.remove("fonts/DejaVuSans.ttf");
    test::GameOnAssets game({.overlay = assets.overlay()});
    game.seconds(0.5);
    RenderOptions options;
    options.adoptScreen = false;
    options.shadows = false;
    auto renderer = createOffscreenRenderer(*game, 270, 480, options);
    if (!renderer) GTEST_SKIP() << "no EGL offscreen context here";

    // The start screen's biggest label in full view, drawn with its text and without.
    Text* label = nullptr;
    for (Text* t : game->scene().findObjectsOfType<Text>())
        if (t->gameObject().activeInHierarchy() && !t->text.empty() && t->drawColor().a > 0.9f &&
            (!label || t->fontSize > label->fontSize))
            label = t;
    ASSERT_NE(label, nullptr) << "the start screen shows no label";
    renderer->drawFrame();
    const std::vector<uint8_t> with = renderer->readPixels();
    const std::string text = label->text;
    label->text.clear();
    game.step();
    renderer->drawFrame();
    const std::vector<uint8_t> without = renderer->readPixels();
    EXPECT_GT(changedPixels(with, without), 50u) << "\"" << text << "\" drew nothing";

    const auto& log = game->log().history();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("fonts/DejaVuSans-Bold.ttf") != std::string::npos &&
               line.find("drawing with the face built in") != std::string::npos;
    })) << "the missing font was not named";
}

}  // namespace
