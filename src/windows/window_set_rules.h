#pragma once
// The arithmetic the window set follows, apart from any window: where the
// attached windows go beside the player, when a dragged one docks, and the
// offsets they keep while the player moves them.

namespace windows {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// The two windows that sit at the player's left edge.
enum class Attached { List, Map };
constexpr Attached kAttachedWindows[] = {Attached::List, Attached::Map};

// An attached window's right edge overlaps the player's left edge by this
// much once it is attached or docked...
constexpr int kAttachOverlap = 6;
// ...and by this much at its first placement.
constexpr int kFirstPlacementOverlap = 8;
// A dragged window docks when its right edge ends this close to the
// player's left edge.
constexpr int kDockDistance = 10;
// The dock test's lower line lies this far above a window's bottom edge;
// the player's span ends the same distance above its own.
constexpr int kDockLineAboveBottom = 30;
// The map starts under the list, overlapping its bottom edge by this much.
constexpr int kMapUnderListOverlap = 30;

// The x at which a window `width` wide is attached to a player at `playerX`.
int AttachedX(int playerX, int width);

// The dock test at the end of a drag: the window docks when its top or its
// lower test line lies in the player's span and its right edge is within
// kDockDistance of the player's left edge; it then moves to the attached x,
// given in `dockedX`.
bool Docks(const Rect& window, const Rect& player, int* dockedX);

// Where an attached window `width` wide goes the first time it moves: the
// list at the player's top, the map under the list (`listHeight` high, 0
// when there is none).
Point FirstPlacement(Attached which, const Point& player, int width, int listHeight);

// The offset an attached window keeps to the player while the player moves
// it, and where that puts it.
Point OffsetToPlayer(const Point& player, const Point& window);
Point PlaceAtOffset(const Point& player, const Point& offset);

// Which windows a change of the maximized state of `source` shows or hides,
// given which attached windows are switched on: every other window of the
// set, the attached ones only while switched on.
struct MaximizeEffect {
    bool player = false;
    bool list = false;
    bool map = false;
};
enum class SetWindow { Player, List, Map };
MaximizeEffect WindowsFollowingMaximize(SetWindow source, bool listOn, bool mapOn);

// The windows restacked, in order, when `activated` becomes the active
// window while nothing in it has the focus (the one activated is not among
// them).
struct RestackOrder {
    SetWindow first;
    SetWindow second;
};
RestackOrder RestackOnActivation(SetWindow activated);

}  // namespace windows
