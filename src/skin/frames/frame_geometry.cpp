/*
 * Pure arithmetic on sizes and points for the skinned frames, with no state kept between calls.
 * The layout gives the corners their natural size and the strips between them what is left of the
 * client area. The resize tests are built on one half-open rectangle test and depend on the order
 * in which the zones are tried.
 */
#include "skin/frames/frame_geometry.h"

#include <algorithm>

namespace skin {

namespace {

Rect At(int x, int y, int width, int height)
{
    return Rect{x, y, width, height};
}

}  // namespace

NinePieceLayout LayOutNinePieces(const BorderPieces& p, int w, int h)
{
    NinePieceLayout out;
    // With corners 10 and 12 wide and w = 100 the strip is 78 wide and the right corner starts at
    // 88. Only this length is held at 1 or more; the other three can go negative in a small
    // window, and their pieces are then not drawn.
    out.topMid = std::max(1, w - p.topLeft.width - p.topRight.width);
    out.botMid = w - p.bottomLeft.width - p.bottomRight.width;
    out.leftH = h - p.topLeft.height - p.bottomLeft.height;
    out.rightH = h - p.topRight.height - p.bottomRight.height;
    out.minWidth = p.topLeft.width + p.topRight.width + 1;
    out.minHeight = p.topLeft.height + p.bottomLeft.height + 1;

    out.body = At(p.topLeft.width, p.top.height, out.topMid, out.leftH);
    out.topLeft = At(0, 0, p.topLeft.width, p.topLeft.height);
    out.top = At(p.topLeft.width, 0, out.topMid, p.top.height);
    out.topRight = At(p.topLeft.width + out.topMid, 0, p.topRight.width, p.topRight.height);
    out.bottomLeft = At(0, h - p.bottomLeft.height, p.bottomLeft.width, p.bottomLeft.height);
    out.bottom = At(p.bottomLeft.width, h - p.bottom.height, out.botMid, p.bottom.height);
    out.bottomRight = At(p.bottomLeft.width + out.botMid, h - p.bottomRight.height, p.bottomRight.width,
                         p.bottomRight.height);
    out.left = At(0, p.topLeft.height, p.left.width, out.leftH);
    out.right = At(w - p.right.width, p.topRight.height, p.right.width, out.rightH);
    return out;
}

bool Contains(const Rect& rect, int x, int y)
{
    // The right and bottom edges are outside: x = 0 with width 10 covers 0 to 9.
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

int TitleX(int32_t placement, const Rect& bar, int textWidth)
{
    switch (placement) {
    case kTitleMiddle:
        return bar.width / 2 + bar.x - textWidth / 2;
    case kTitleRight:
        return bar.width + bar.x - textWidth - 1;
    default:
        return bar.x + 1;
    }
}

int FrameTitleY(const Rect& bar, int textHeight)
{
    return (bar.height - textHeight) / 2;
}

int SimpleFrameTitleY(const Rect& bar, int textHeight)
{
    return bar.y + bar.height - textHeight - 1;
}

int RelatedButtonX(int topMid, int skinX, int topWidth, int topLeftWidth)
{
    // With a top picture 180 wide and skinX 150, a strip of 200 gives 170, still 30 from its end.
    // The fallback is taken only for a negative result.
    const int x = topMid + skinX - topWidth;
    return x < 0 ? topLeftWidth : x;
}

int32_t ResizeModeForPress(int32_t current, int w, int h, int x, int y)
{
    // Tried first because the corner overlaps both strips. In a 200 x 100 area a press at (187,
    // 88) hits the corner, though it lies outside both 10-pixel strips.
    if (Contains(At(w - 15, h - 15, 15, 15), x, y))
        return kResizeCorner;
    if (Contains(At(w - 10, 0, 10, h), x, y))
        return kResizeRight;
    if (Contains(At(0, h - 10, w, 10), x, y))
        return kResizeBottom;
    return current;
}

int32_t ResizeCursorZone(int w, int h, int x, int y)
{
    // This square is exactly where the two strips cross, so testing it later would never report
    // the corner.
    if (Contains(At(w - 10, h - 10, 10, 10), x, y))
        return kResizeCorner;
    if (Contains(At(w - 10, 0, 10, h), x, y))
        return kResizeRight;
    if (Contains(At(0, h - 10, w, 10), x, y))
        return kResizeBottom;
    return kResizeNone;
}

BorderSides SimpleFrameBorders(const Rect& area, int pictureWidth, int pictureHeight)
{
    BorderSides sides;
    sides.top = std::max(0, area.y);
    sides.left = std::max(0, area.x);
    // A picture 300 wide with the area at x = 20 and 250 wide leaves 30; an area reaching past the
    // picture leaves 0.
    sides.right = std::max(0, pictureWidth - area.width - area.x);
    sides.bottom = std::max(0, pictureHeight - area.height - area.y);
    return sides;
}

}  // namespace skin
