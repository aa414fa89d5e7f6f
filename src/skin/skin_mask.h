#pragma once
// The opaque part of a masked skin picture as rectangles, without a window:
// the toolkit's own way (three pixel reads through checked accessors per
// pixel, and one region union per run) took a good part of the start for
// the three frames' shapes.

#include <vector>

namespace skin {

struct MaskRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const MaskRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// The pixels of `rgb` (width x height, three bytes a pixel, rows top down)
// whose colour is not the mask colour, as runs along the rows; a run whose
// row above has the very same runs grows that rectangle instead. Nothing for
// a picture without pixels.
std::vector<MaskRect> OpaqueRects(const unsigned char* rgb, int width, int height, unsigned char maskRed,
                                  unsigned char maskGreen, unsigned char maskBlue);

}  // namespace skin
