// The skinned frames' geometry that needs no window: where the nine pieces
// go, the title's place, the "top"-related buttons and the borders a press
// or the pointer is on.

#include <string>

#include <gtest/gtest.h>

#include "skin/frames/frame_geometry.h"

namespace {

using skin::Rect;

// Gives a rectangle as one string, for example "20,18 150x55", so a failing comparison prints all
// four numbers at once.
std::string Text(const Rect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

TEST(SkinFrameRules, NinePiecesForAClientSize)
{
    // Corners 20 x 20 (top-right 30 wide), edges 10 deep, strips 10 long.
    skin::BorderPieces p;
    p.topLeft = {20, 20};
    p.top = {10, 18};
    p.topRight = {30, 20};
    p.left = {10, 10};
    p.right = {12, 10};
    p.bottomLeft = {20, 25};
    p.bottom = {10, 22};
    p.bottomRight = {15, 24};
    // Each strip gets what its two corners leave: top 200 - 20 - 30 = 150, bottom 200 - 20 - 15 =
    // 165, left 100 - 20 - 25 = 55, right 100 - 20 - 24 = 56. The body starts at x 20 below the
    // 18-deep top strip and takes the top strip's width and the left edge's height. The minimum
    // size is the top corners plus one pixel, 20 + 30 + 1 = 51, by the left corners plus one, 20 +
    // 25 + 1 = 46.
    const skin::NinePieceLayout l = skin::LayOutNinePieces(p, 200, 100);
    EXPECT_EQ(l.topMid, 150);
    EXPECT_EQ(l.botMid, 165);
    EXPECT_EQ(l.leftH, 55);
    EXPECT_EQ(l.rightH, 56);
    EXPECT_EQ(l.minWidth, 51);
    EXPECT_EQ(l.minHeight, 46);
    const struct {
        const char* piece;
        Rect got, expected;
    } rows[] = {
        {"body", l.body, {20, 18, 150, 55}},
        {"top_left", l.topLeft, {0, 0, 20, 20}},
        {"top", l.top, {20, 0, 150, 18}},
        {"top_right", l.topRight, {170, 0, 30, 20}},
        {"bottom_left", l.bottomLeft, {0, 75, 20, 25}},
        {"bottom", l.bottom, {20, 78, 165, 22}},
        {"bottom_right", l.bottomRight, {185, 76, 15, 24}},
        {"left", l.left, {0, 20, 10, 55}},
        {"right", l.right, {188, 20, 12, 56}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Text(row.got), Text(row.expected)) << row.piece;

    // Narrower than the corners: the top strip keeps one pixel, the rest
    // goes non-positive and is not drawn.
    const skin::NinePieceLayout tiny = skin::LayOutNinePieces(p, 30, 30);
    // The top strip would be 30 - 50 = -20 and is raised to 1; the bottom strip stays at 30 - 35 =
    // -5 and the left edge at 30 - 45 = -15.
    EXPECT_EQ(tiny.topMid, 1);
    EXPECT_LE(tiny.botMid, 0);
    EXPECT_LE(tiny.leftH, 0);
}

TEST(SkinFrameRules, TitlePlacement)
{
    // The bar ends at x 180 and its centre is x 100. With a text 41 wide, left starts one pixel in
    // at 21, middle at 100 - 20 = 80, and right at 180 - 41 - 1 = 138, one pixel short of the end.
    const Rect bar{20, 0, 160, 20};
    const struct {
        const char* row;
        int32_t placement;
        int x;
    } rows[] = {
        {"left", skin::kTitleLeft, 21},
        {"middle: 100 - tw / 2", skin::kTitleMiddle, 100 - 41 / 2},
        {"right", skin::kTitleRight, 160 + 20 - 41 - 1},
        {"unknown code: left", 0x12345, 21},
    };
    for (const auto& row : rows)
        EXPECT_EQ(skin::TitleX(row.placement, bar, 41), row.x) << row.row;
    EXPECT_EQ(skin::FrameTitleY(Rect{0, 0, 0, 20}, 13), 3);
    // (10 - 17) / 2 is -3.5; rounding down instead of toward zero would give -4 and move the text
    // up a pixel.
    EXPECT_EQ(skin::FrameTitleY(Rect{0, 0, 0, 10}, 17), -3);  // truncates toward zero
    EXPECT_EQ(skin::SimpleFrameTitleY(Rect{5, 8, 100, 30}, 13), 8 + 30 - 13 - 1);
}

TEST(SkinFrameRules, TopRelatedButtonKeepsItsDistanceFromTheRightEnd)
{
    // The expected x is skinX + (topMid - topWidth), but at least topLeftWidth: 150 + (160 - 120)
    // = 190 for the first row, while the last gives 50 - 110 = -60 and is held at 20.
    const struct {
        const char* row;
        int topMid, skinX, topWidth, topLeftWidth, x;
    } rows[] = {
        {"top 120 wide, button at 150, strip now 160", 160, 150, 120, 20, 190},
        {"strip as wide as the picture", 120, 150, 120, 20, 150},
        {"narrower strip moves left", 60, 150, 120, 20, 90},
        {"never left of the strip", 10, 50, 120, 20, 20},
    };
    for (const auto& row : rows)
        EXPECT_EQ(skin::RelatedButtonX(row.topMid, row.skinX, row.topWidth, row.topLeftWidth), row.x) << row.row;
}

TEST(SkinFrameRules, BordersUnderAPressAndUnderThePointer)
{
    // The corner reaches further in for a press than for the pointer: (186, 86) starts a corner
    // resize without showing a cursor. The last pixel inside is (199, 99), so (200, 100) is on no
    // border.
    const struct {
        const char* row;
        int x, y;
        int32_t press, cursor;
    } rows[] = {
        {"corner, inside both", 195, 95, skin::kResizeCorner, skin::kResizeCorner},
        {"corner for a press only", 186, 86, skin::kResizeCorner, skin::kResizeNone},
        {"corner press band on the right", 187, 50, skin::kResizeNone, skin::kResizeNone},
        {"right edge", 192, 40, skin::kResizeRight, skin::kResizeRight},
        {"right edge at the top", 199, 0, skin::kResizeRight, skin::kResizeRight},
        {"bottom edge", 50, 92, skin::kResizeBottom, skin::kResizeBottom},
        {"middle", 100, 50, skin::kResizeNone, skin::kResizeNone},
        {"outside", 200, 100, skin::kResizeNone, skin::kResizeNone},
    };
    for (const auto& row : rows) {
        // The mode passed in is kResizeNone, so the result depends on the point alone.
        EXPECT_EQ(skin::ResizeModeForPress(skin::kResizeNone, 200, 100, row.x, row.y), row.press) << row.row;
        EXPECT_EQ(skin::ResizeCursorZone(200, 100, row.x, row.y), row.cursor) << row.row;
    }
    // A press on no border leaves a mode that is still set alone.
    EXPECT_EQ(skin::ResizeModeForPress(skin::kResizeRight, 200, 100, 100, 50), skin::kResizeRight);
}

TEST(SkinFrameRules, SimpleFrameBordersAroundTheClientArea)
{
    // Right and bottom are what the picture leaves after the area: 300 - 10 - 100 = 190 and 200 -
    // 20 - 50 = 130. In the last row left is -5, right 300 + 5 - 400 = -95 and bottom 200 - 10 -
    // 250 = -60, and each becomes 0.
    const struct {
        const char* row;
        Rect area;
        int top, left, right, bottom;
    } rows[] = {
        {"inside the picture", {10, 20, 100, 50}, 20, 10, 190, 130},
        {"no client area: everything is border", {0, 0, 0, 0}, 0, 0, 300, 200},
        {"larger than the picture: no negative spacer", {-5, 10, 400, 250}, 10, 0, 0, 0},
    };
    for (const auto& row : rows) {
        const skin::BorderSides s = skin::SimpleFrameBorders(row.area, 300, 200);
        EXPECT_EQ(s.top, row.top) << row.row;
        EXPECT_EQ(s.left, row.left) << row.row;
        EXPECT_EQ(s.right, row.right) << row.row;
        EXPECT_EQ(s.bottom, row.bottom) << row.row;
    }
}

}  // namespace
