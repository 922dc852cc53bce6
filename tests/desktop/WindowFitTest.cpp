// The window's first size fits the display it opens on at 9:16, and a remembered size is scaled
// down to fit it, keeping its shape.
#include <gtest/gtest.h>

#include "platform/render/Window.h"

using namespace hewn;

TEST(WindowFit, TheWindowFitsTheDisplaysUsableArea) {
    struct Case {
        const char* display;
        WindowSize usable, asked, expected;
    };
    const Case cases[] = {
        // Nothing asked: the largest 9:16 window under the title bar, with a margin.
        {"1366x768 laptop, 40 px panel", {1366, 728}, {}, {360, 640}},
        {"1920x1080", {1920, 1040}, {}, {536, 952}},
        {"3840x2160", {3840, 2120}, {}, {1143, 2032}},
        {"portrait phone-ish, width-bound", {1080, 2250}, {}, {1032, 1834}},
        {"tiny: the smallest window", {320, 240}, {}, {90, 160}},
        {"display size unknown", {}, {}, {540, 960}},
        // Remembered sizes: kept when they fit, else scaled down whole.
        {"the old default on the laptop", {1366, 728}, {540, 960}, {360, 640}},
        {"a landscape window on the laptop", {1366, 728}, {1200, 700}, {1097, 640}},
        {"just fits", {1920, 1040}, {1872, 952}, {1872, 952}},
        {"one pixel too tall", {1920, 1040}, {1872, 953}, {1870, 952}},
        {"small enough anywhere", {1920, 1040}, {480, 270}, {480, 270}},
        {"big screen's size on a tiny one", {320, 240}, {2000, 3000}, {101, 152}},
        {"display size unknown, kept", {}, {700, 1000}, {700, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        WindowSize s = fitWindow(c.usable, c.asked);
        EXPECT_EQ(s.width, c.expected.width);
        EXPECT_EQ(s.height, c.expected.height);
        if (c.usable.width <= 0 || s == WindowSize{90, 160}) continue;
        // The frame fits: title bar above, a margin all round.
        EXPECT_LE(s.width + 2 * kWindowMargin, c.usable.width);
        EXPECT_LE(s.height + kWindowTitleBar + 2 * kWindowMargin, c.usable.height);
        if (c.asked.width == 0) {
            EXPECT_NEAR(static_cast<double>(s.width) / s.height, 9.0 / 16.0, 1.0 / s.height);
        } else {
            EXPECT_NEAR(static_cast<double>(s.width) / s.height,
                        static_cast<double>(c.asked.width) / c.asked.height, 2.0 / s.height);
        }
    }
}
