#pragma once
// The geometry of the skinned sliders and gauge that needs no window: the
// value under the pointer, the thumb position, the fill rectangle and the
// gauge bar. Single-precision arithmetic truncated toward zero, as drawn.

#include "skin/controls/skin_button_rules.h"

namespace skin {

// Value for a pointer at `coord` along a track `length` pixels long: the
// pointer maps to the thumb's leading edge; clamped to 0..range. A track
// without length, or a range below 1, gives 0.
int SliderValueAt(int range, int length, int coord);

// Leading edge of a thumb `thumbLength` pixels long on a track `length`
// pixels long; never past the far end, though it may start before 0 when
// the thumb is longer than the track. False (nothing to draw) for a range
// below 1. A value outside 0..range is drawn as the nearer end.
bool ThumbPosition(int length, int range, int value, int thumbLength, int* position);

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Area& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// The filled slider's coloured rectangle, from the left end up to the
// thumb. False when nothing is drawn: a range or value below 1, a colour
// with any zero component, or a control too small to show it.
bool SliderFill(Extent client, int range, int value, unsigned char red, unsigned char green, unsigned char blue,
                Area* fill);

// Width of the gauge's bar: one pixel more than the filled part, so an
// empty gauge shows one pixel and a full one overlaps the edge by one.
// False for a range below 1 or an empty window.
bool GaugeBarWidth(Extent window, int range, int value, int* width);

// The normal picture's size, or 70 x 30 without one.
Extent SliderBestSize(const Extent* normal);

}  // namespace skin
