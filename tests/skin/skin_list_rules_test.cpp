// Where the owner-drawn list places its cells, apart from any window: the
// bottom-align shift, columns side by side, the row a double click opens and
// the header widened to the right edge.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "skin/controls/skin_list_rules.h"

namespace {

using skin::LayOutListHeader;
using skin::LayOutListRows;
using skin::ListCellBox;
using skin::ListCellSize;
using skin::ListRowAt;
using skin::ListView;

// `rows` rows of three cells, 105, 105 and 420 wide, `height` high.
std::vector<ListCellBox> Lay(const ListView& view, int rows, int height = 32, int columns = 3)
{
    const int widths[] = {105, 105, 420};
    return LayOutListRows(
        view, columns, [rows](int) { return rows; },
        [&](int column, int) { return ListCellSize{widths[column % 3], height}; });
}

std::vector<ListCellBox> Column(const std::vector<ListCellBox>& boxes, int column)
{
    std::vector<ListCellBox> out;
    for (const ListCellBox& box : boxes)
        if (box.column == column)
            out.push_back(box);
    return out;
}

TEST(ListRowLayoutTest, FirstRowAndShiftForTheBottomAlignedList)
{
    struct Case {
        int top;
        bool alignBottom;
        int firstY;     // where row `top` goes
        int lastRow;    // the last row placed
        int lastY;
    };
    // 20 rows of pitch 33 in a list 200 high: 200 / 33 = 6.
    const Case cases[] = {
        {14, true, 0, 19, 165},     // 5 rows below 14: they fit, no shift
        {13, true, -31, 19, 167},   // 6 below 13: shifted up by 200 - 7 x 33
        {13, false, 0, 19, 198},    // no shift: the last row placed is cut by the edge
        {12, true, 0, 18, 198},     // 7 below: more than one too many, no shift
        {0, false, 0, 6, 198},
        {0, true, 0, 6, 198},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("top " + std::to_string(c.top) + (c.alignBottom ? " bottom-aligned" : ""));
        const auto boxes = Column(Lay({490, 200, 0, c.top, c.alignBottom}, 20), 0);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front().row, c.top);
        EXPECT_EQ(boxes.front().y, c.firstY);
        EXPECT_EQ(boxes.back().row, c.lastRow);
        EXPECT_EQ(boxes.back().y, c.lastY);
        for (std::size_t i = 1; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i].y - boxes[i - 1].y, 33) << "row " << boxes[i].row;
    }
}

TEST(ListRowLayoutTest, ColumnsSitSideBySideFromTheOrigin)
{
    for (const int origin : {0, -140, 20}) {
        SCOPED_TRACE("origin " + std::to_string(origin));
        const auto boxes = Lay({490, 200, origin, 0, false}, 2);
        ASSERT_EQ(boxes.size(), 6u);
        const int xs[] = {origin, origin + 106, origin + 212};
        for (const ListCellBox& box : boxes) {
            EXPECT_EQ(box.x, xs[box.column]) << "column " << box.column;
            EXPECT_EQ(box.height, 32);
        }
        EXPECT_EQ(Column(boxes, 2)[1].width, 420);
        EXPECT_EQ(Column(boxes, 2)[1].y, 33);
    }
}

TEST(ListRowLayoutTest, NothingToPlace)
{
    EXPECT_TRUE(Lay({490, 200, 0, 0, false}, 0).empty());
    EXPECT_TRUE(Lay({490, 200, 0, 0, false}, 5, 32, 0).empty());
    EXPECT_TRUE(Lay({490, 200, 0, 7, true}, 5).empty()) << "first visible row past the end";
}

TEST(ListRowHitTest, OnlyTheThirdColumnLeftOfItsRightEdge)
{
    // Rows 0..: y = 33 r; third column from 212 to 632.
    const auto boxes = Lay({490, 200, 0, 0, false}, 20);
    struct Case {
        int x, y, row;
    };
    const Case cases[] = {
        {5, 5, 0},        // on the date cell: left of the file name's right edge
        {300, 40, 1},
        {632, 66, 2},     // on the right edge itself
        {633, 66, -1},    // past it
        {-50, 66, 2},     // no test on the left edge
        {10, 32, -1},     // the one-pixel gap between rows
        {10, 33, 1},
        {10, 199, 6},     // the last row, cut by the bottom edge
        {10, 231, -1},    // below every row placed
        {10, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListRowAt(boxes, c.x, c.y), c.row) << "at " << c.x << "," << c.y;

    // The shifted list: row 13 starts at -31.
    const auto shifted = Lay({490, 200, 0, 13, true}, 20);
    EXPECT_EQ(ListRowAt(shifted, 10, 0), 13);
    EXPECT_EQ(ListRowAt(shifted, 10, 170), 19);
    // With the origin moved left the right edge moves too.
    const auto scrolled = Lay({490, 200, -140, 0, false}, 20);
    EXPECT_EQ(ListRowAt(scrolled, 492, 5), 0);
    EXPECT_EQ(ListRowAt(scrolled, 493, 5), -1);
}

TEST(ListHeaderLayoutTest, TheLastColumnReachesTheRightEdge)
{
    struct Case {
        int width, origin;
        std::vector<int> widths;
        std::vector<int> xs, ws;
    };
    const Case cases[] = {
        {490, 0, {105, 105, 105}, {0, 106, 212}, {105, 105, 278}},
        {468, 0, {105, 105, 105}, {0, 106, 212}, {105, 105, 256}},
        {490, -16, {105, 105, 105}, {-16, 90, 196}, {105, 105, 294}},
        {490, 0, {105}, {0}, {490}},
        {100, 0, {105, 105}, {0, 106}, {105, -6}},  // narrower than the columns: no room left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " origin " + std::to_string(c.origin));
        const auto boxes = LayOutListHeader(c.width, c.origin, c.widths);
        ASSERT_EQ(boxes.size(), c.xs.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].column, static_cast<int>(i));
            EXPECT_EQ(boxes[i].x, c.xs[i]) << "column " << i;
            EXPECT_EQ(boxes[i].width, c.ws[i]) << "column " << i;
        }
    }
    EXPECT_TRUE(LayOutListHeader(490, 0, {}).empty());
}

}  // namespace
