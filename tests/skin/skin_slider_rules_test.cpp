// The sliders' and the gauge's geometry without a window: value under the
// pointer, thumb position, fill rectangle and gauge bar, including the bad
// inputs a skin or a caller can hand them.

#include <climits>

#include <gtest/gtest.h>

#include "skin/controls/skin_slider_rules.h"

namespace {

using skin::Extent;
using skin::Area;

// Checks the pure arithmetic behind sliders and gauges with tables of inputs and expected results.
// One function maps a pointer coordinate to a value; the others map a value back to pixels for the
// thumb, the fill and the bar. Divisions truncate, and out-of-range input is clamped or reported
// as nothing to draw. The drawing functions return whether to draw and hand the geometry back
// through a pointer, so that output is compared only in rows where they return true.
TEST(SkinSliderRules, ValueFromPointer)
{
    // The value is range * coord / length, cut to 0..range. For example 1000 * 299 / 300 = 996.67
    // gives 996, and 1000 * 3 / 7 gives 428. The INT_MAX rows need a product wider than 32 bits. A
    // length or range of 0 or less gives 0 instead of a division.
    const struct {
        const char* row;
        int range, length, coord, value;
    } rows[] = {
        {"middle", 100, 200, 100, 50},
        {"click at 150", 100, 200, 150, 75},
        {"truncated", 100, 200, 151, 75},
        {"start", 100, 200, 0, 0},
        {"far end", 100, 200, 200, 100},
        {"past the end", 100, 200, 250, 100},
        {"before the start", 100, 200, -30, 0},
        {"just before the start", 100, 200, -1, 0},
        {"list scroll range", 1000, 300, 299, 996},
        {"range larger than the track", 1000, 7, 3, 428},
        {"zero width", 100, 0, 50, 0},
        {"negative width", 100, -10, 50, 0},
        {"range 0", 0, 200, 150, 0},
        {"negative range", -100, 200, 150, 0},
        {"huge range, far past the end", INT_MAX, 1, 100, INT_MAX},
        {"huge range, far before the start", INT_MAX, 1, -100, 0},
        {"pointer at the int limit", 100, 200, INT_MAX, 100},
    };
    for (const auto& row : rows)
        EXPECT_EQ(skin::SliderValueAt(row.range, row.length, row.coord), row.value) << row.row;
}

TEST(SkinSliderRules, ThumbPosition)
{
    // The position is value * length / range, but at most length - thumb. With 200 pixels and a
    // thumb of 10 the limit is 190: value 95 reaches it exactly, 96 would give 192 and is held
    // back, 94 gives 188. The limit wins over the lower bound 0, so a 10 pixel thumb on an 8 pixel
    // track starts at -2.
    const struct {
        const char* row;
        int length, range, value, thumb;
        bool drawn;
        int position;
    } rows[] = {
        {"value 50 on 200 pixels", 200, 100, 50, 10, true, 100},
        {"value 100 stops at the far end", 200, 100, 100, 10, true, 190},
        {"value 96 would overhang: also at the far end", 200, 100, 96, 10, true, 190},
        {"value 95 just fits", 200, 100, 95, 10, true, 190},
        {"value 94", 200, 100, 94, 10, true, 188},
        {"value 0", 200, 100, 0, 10, true, 0},
        {"truncated", 300, 1000, 1, 10, true, 0},
        {"above the range: at the far end", 200, 100, 150, 10, true, 190},
        {"huge value: at the far end", 200, 1, INT_MAX, 10, true, 190},
        {"below 0: at the start", 200, 100, -20, 10, true, 0},
        {"thumb longer than the track starts before it", 8, 100, 50, 10, true, -2},
        {"zero length", 0, 100, 50, 10, true, -10},
        {"range 0: not drawn", 200, 0, 0, 10, false, 0},
        {"negative range: not drawn", 200, -100, 50, 10, false, 0},
    };
    for (const auto& row : rows) {
        int position = 0;
        EXPECT_EQ(skin::ThumbPosition(row.length, row.range, row.value, row.thumb, &position), row.drawn) << row.row;
        if (row.drawn) {
            EXPECT_EQ(position, row.position) << row.row;
        }
    }
}

TEST(SkinSliderRules, FillRectangle)
{
    // The width is value * width / range + 1: 50 * 300 / 100 + 1 = 151, and 5 of 1000 gives 1 + 1
    // = 2. A full fill is therefore 301, one pixel wider than the client area. The fill starts in
    // row 1 and is one row shorter than the window, so a height of 1 leaves nothing to draw.
    const struct {
        const char* row;
        Extent client;
        int range, value;
        unsigned char r, g, b;
        bool drawn;
        Area fill;
    } rows[] = {
        {"half of 300 pixels", {300, 10}, 100, 50, 138, 255, 51, true, {0, 1, 151, 9}},
        {"a colour with a zero component draws none", {300, 10}, 100, 50, 255, 0, 0, false, {}},
        {"black draws none", {300, 10}, 100, 50, 0, 0, 0, false, {}},
        {"full", {300, 10}, 100, 100, 1, 1, 1, true, {0, 1, 301, 9}},
        {"above the range stops at the end", {300, 10}, 100, 400, 1, 1, 1, true, {0, 1, 301, 9}},
        {"huge value stops at the end", {300, 10}, 1, INT_MAX, 1, 1, 1, true, {0, 1, 301, 9}},
        {"truncated", {300, 10}, 1000, 5, 1, 1, 1, true, {0, 1, 2, 9}},
        {"value 0 draws none", {300, 10}, 100, 0, 1, 1, 1, false, {}},
        {"negative value draws none", {300, 10}, 100, -5, 1, 1, 1, false, {}},
        {"range 0 draws none", {300, 10}, 0, 5, 1, 1, 1, false, {}},
        {"negative range draws none", {300, 10}, -100, 50, 1, 1, 1, false, {}},
        {"zero width draws none", {0, 10}, 100, 50, 1, 1, 1, false, {}},
        {"one row: no room below the top line", {300, 1}, 100, 50, 1, 1, 1, false, {}},
        {"two rows", {300, 2}, 100, 50, 1, 1, 1, true, {0, 1, 151, 1}},
    };
    for (const auto& row : rows) {
        Area fill;
        EXPECT_EQ(skin::SliderFill(row.client, row.range, row.value, row.r, row.g, row.b, &fill), row.drawn)
            << row.row;
        if (row.drawn) {
            // Area is compared as a whole, so the message prints its four numbers to show which
            // one differs.
            EXPECT_TRUE(fill == row.fill) << row.row << ": " << fill.x << "," << fill.y << " " << fill.width << "x"
                                          << fill.height;
        }
    }
}

TEST(SkinSliderRules, GaugeBarWidth)
{
    // Same formula as the fill, 1 * 100 / 3 + 1 = 34, but with a different rule at the bottom:
    // value 0 or less still draws one pixel, where the slider fill draws none.
    const struct {
        const char* row;
        Extent window;
        int range, value;
        bool drawn;
        int width;
    } rows[] = {
        {"empty gauge shows one pixel", {100, 10}, 100, 0, true, 1},
        {"half", {100, 10}, 100, 50, true, 51},
        {"full overlaps the edge by one", {100, 10}, 100, 100, true, 101},
        {"truncated", {100, 10}, 3, 1, true, 34},
        {"above the range: as full", {100, 10}, 100, 250, true, 101},
        {"huge value: as full", {100, 10}, 1, INT_MAX, true, 101},
        {"below 0: as empty", {100, 10}, 100, -50, true, 1},
        {"range 0: not drawn", {100, 10}, 0, 0, false, 0},
        {"negative range: not drawn", {100, 10}, -100, 50, false, 0},
        {"zero width: not drawn", {0, 10}, 100, 50, false, 0},
        {"zero height: not drawn", {100, 0}, 100, 50, false, 0},
    };
    for (const auto& row : rows) {
        int width = 0;
        EXPECT_EQ(skin::GaugeBarWidth(row.window, row.range, row.value, &width), row.drawn) << row.row;
        if (row.drawn) {
            EXPECT_EQ(width, row.width) << row.row;
        }
    }
}

TEST(SkinSliderRules, BestSize)
{
    // With a picture the best size is the picture's own; a null pointer stands for no picture and
    // gives the fixed 70 x 30.
    const Extent picture{120, 14};
    EXPECT_TRUE(skin::SliderBestSize(&picture) == picture);
    EXPECT_TRUE(skin::SliderBestSize(nullptr) == (Extent{70, 30}));
}

}  // namespace
