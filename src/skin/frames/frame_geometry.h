#pragma once
// The geometry of the skinned frames that needs no window: where the nine
// pieces go for a client size, the size hints that follow, where the title
// and the "top"-related buttons go, and which border a press or the pointer
// is on. Built without the GUI toolkit.

#include <cstdint>

#include "skin/skin_values.h"

namespace skin {

struct PieceSize {
    int width = 0;
    int height = 0;
};

// Natural sizes of the eight border pieces (an empty picture counts 0).
struct BorderPieces {
    PieceSize top, topLeft, topRight, bottom, bottomLeft, bottomRight, left, right;
};

// Where Compose draws each piece for a w x h client area. A rectangle whose
// width or height is not positive is not drawn.
struct NinePieceLayout {
    int topMid = 1;  // width of the stretched top strip, at least 1
    int botMid = 0;
    int leftH = 0;
    int rightH = 0;
    int minWidth = 0;  // size hints: the corners and one pixel between
    int minHeight = 0;
    Rect body, topLeft, top, topRight, bottomLeft, bottom, bottomRight, left, right;
};

NinePieceLayout LayOutNinePieces(const BorderPieces& pieces, int w, int h);

bool Contains(const Rect& rect, int x, int y);

// Left edge of a title tw wide in the title bar, by placement code (an
// unknown code places it left).
int TitleX(int32_t placement, const Rect& titleBar, int textWidth);
// The nine-piece frame centres the title vertically in the bar; the simple
// frame sets it on the bar's bottom edge.
int FrameTitleY(const Rect& titleBar, int textHeight);
int SimpleFrameTitleY(const Rect& titleBar, int textHeight);

// New x of a "top"-related title-bar button: it keeps its distance from the
// right end of the top strip, but never goes left of the strip.
int RelatedButtonX(int topMid, int skinX, int topWidth, int topLeftWidth);

enum : int32_t { kResizeNone = 0, kResizeCorner = 1, kResizeRight = 2, kResizeBottom = 3 };

// The resize mode a left press at (x, y) of a w x h client area starts;
// `current` when the press is on no border.
int32_t ResizeModeForPress(int32_t current, int w, int h, int x, int y);

// The border the pointer is over, for the cursor (slightly smaller corner
// than the press takes); kResizeNone elsewhere.
int32_t ResizeCursorZone(int w, int h, int x, int y);

// Spacer sides around a simple frame's client area, none negative.
struct BorderSides {
    int top = 0;
    int left = 0;
    int right = 0;
    int bottom = 0;
};
BorderSides SimpleFrameBorders(const Rect& clientArea, int pictureWidth, int pictureHeight);

}  // namespace skin
