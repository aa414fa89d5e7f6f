/*
 * Scans a picture row by row into runs of unmasked pixels and merges rows with identical runs into
 * taller rectangles, so that a shape needs few region unions.
 */
#include "skin/skin_mask.h"

#include <cstddef>

namespace skin {

std::vector<MaskRect> OpaqueRects(const unsigned char* rgb, int width, int height, unsigned char maskRed,
                                  unsigned char maskGreen, unsigned char maskBlue)
{
    std::vector<MaskRect> rects;
    if (!rgb || width <= 0 || height <= 0)
        return rects;
    // The rectangles the previous row's runs are growing, in rects.
    std::size_t openFrom = 0;
    std::vector<MaskRect> row;
    for (int y = 0; y < height; ++y) {
        row.clear();
        // Widened before multiplying, so the byte offset of a large picture does not overflow int.
        const unsigned char* p = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        for (int x = 0; x < width;) {
            while (x < width && p[3 * x] == maskRed && p[3 * x + 1] == maskGreen && p[3 * x + 2] == maskBlue)
                ++x;
            const int start = x;
            while (x < width && !(p[3 * x] == maskRed && p[3 * x + 1] == maskGreen && p[3 * x + 2] == maskBlue))
                ++x;
            if (x > start)
                row.push_back({start, y, x - start, 1});
        }
        // Positions and widths must all match. In a picture 4 wide, two rows opaque at x 1 and 2
        // give {1, 0, 2, 2}; a fully opaque third row starts {0, 2, 4, 1}.
        bool same = y > 0 && rects.size() - openFrom == row.size();
        for (std::size_t i = 0; same && i < row.size(); ++i)
            same = rects[openFrom + i].x == row[i].x && rects[openFrom + i].width == row[i].width;
        if (same) {
            for (std::size_t i = openFrom; i < rects.size(); ++i)
                ++rects[i].height;
            continue;
        }
        openFrom = rects.size();
        rects.insert(rects.end(), row.begin(), row.end());
    }
    return rects;
}

}  // namespace skin
