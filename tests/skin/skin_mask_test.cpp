// The opaque part of a masked picture as rectangles: pictures drawn as text,
// '.' the mask colour and any other letter a colour of its own.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "skin/skin_mask.h"

using skin::MaskRect;

namespace {

// Turns small text pictures into packed RGB bytes, row after row with no padding, and compares the
// rectangles found in them with a table of expected ones. The mask colour that the letters are
// built around has to match the 1, 2, 3 passed to the function under test.
std::vector<unsigned char> Pixels(const std::vector<std::string>& rows)
{
    std::vector<unsigned char> rgb;
    for (const std::string& row : rows)
        for (char c : row) {
            // '.' is the mask colour (1, 2, 3); letters differ from it in one
            // channel only, so that every channel is compared.
            const unsigned char r = c == 'r' ? 9 : 1, g = c == 'g' ? 9 : 2, b = c == '.' || c == 'r' || c == 'g' ? 3 : 9;
            rgb.insert(rgb.end(), {r, g, b});
        }
    return rgb;
}

// The wanted rectangles are given as x, y, width, height and compared in order: by top row, then
// from left to right. A right set in another order fails.
struct MaskCase {
    const char* what;
    std::vector<std::string> rows;
    std::vector<MaskRect> want;
};

TEST(SkinMask, OpaqueRects)
{
    // A rectangle grows downwards only while the next row has the same runs. In the rounded
    // picture rows 1 to 3 all run from 0 to 3, which gives {0, 1, 4, 3}, while the shorter first
    // and last rows stay on their own.
    const MaskCase cases[] = {
        {"all opaque: one rectangle", {"###", "###"}, {{0, 0, 3, 2}}},
        {"all mask: nothing", {"...", "..."}, {}},
        {"each channel counts", {"r.g", "..#"}, {{0, 0, 1, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}}},
        {"rounded corners: the middle rows are one",
         {".##.", "####", "####", "####", ".##."},
         {{1, 0, 2, 1}, {0, 1, 4, 3}, {1, 4, 2, 1}}},
        {"two runs a row grow together", {"#..#", "#..#", "#..#"}, {{0, 0, 1, 3}, {3, 0, 1, 3}}},
        {"a hole", {"###", "#.#", "###"}, {{0, 0, 3, 1}, {0, 1, 1, 1}, {2, 1, 1, 1}, {0, 2, 3, 1}}},
        {"a row alike an older one starts anew", {"##.", "#..", "##."}, {{0, 0, 2, 1}, {0, 1, 1, 1}, {0, 2, 2, 1}}},
        {"an empty row ends the rectangles above it", {"#", ".", "#"}, {{0, 0, 1, 1}, {0, 2, 1, 1}}},
        {"one pixel", {"#"}, {{0, 0, 1, 1}}},
    };
    for (const MaskCase& c : cases) {
        const std::vector<unsigned char> rgb = Pixels(c.rows);
        // The width comes from the first row, so all rows of a picture must be equally long.
        const int width = static_cast<int>(c.rows[0].size());
        const int height = static_cast<int>(c.rows.size());
        EXPECT_EQ(skin::OpaqueRects(rgb.data(), width, height, 1, 2, 3), c.want) << c.what;
    }
}

TEST(SkinMask, NoPixelsNoRects)
{
    // This pixel is not in the mask colour, so it would give a rectangle if a width or height of
    // zero or less were not refused.
    const unsigned char pixel[3] = {0, 0, 0};
    EXPECT_TRUE(skin::OpaqueRects(nullptr, 4, 4, 1, 2, 3).empty());
    EXPECT_TRUE(skin::OpaqueRects(pixel, 0, 1, 1, 2, 3).empty());
    EXPECT_TRUE(skin::OpaqueRects(pixel, 1, 0, 1, 2, 3).empty());
    EXPECT_TRUE(skin::OpaqueRects(pixel, -1, 1, 1, 2, 3).empty());
}

}  // namespace

// Writes the fields in the order the case table uses, so a printed rectangle can be compared with
// its entry there.
void PrintTo(const MaskRect& r, std::ostream* os)
{
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
