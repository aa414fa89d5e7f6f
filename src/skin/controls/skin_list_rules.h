#pragma once
// Where the owner-drawn list places its cells, apart from any window: the
// bottom-align shift, the columns side by side from the horizontal origin,
// rows from the first visible one down to the bottom edge. Painting and hit
// testing both walk this layout, and only over the visible rows.

#include <functional>
#include <vector>

namespace skin {

struct ListCellSize {
    int width = 0;
    int height = 0;
};

struct ListCellBox {
    int column = 0;
    int row = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ListView {
    int width = 0;          // the control's window size
    int height = 0;
    int origin = 0;         // x of the first column
    int topRow = 0;         // first visible row
    bool alignBottom = false;
};

// The cells of `columns` column lists: `rows(c)` is the length of list c,
// `cell(c, r)` the size of its r-th cell. Rows below the first visible one
// are skipped without being asked for.
std::vector<ListCellBox> LayOutListRows(const ListView& view, int columns, const std::function<int(int)>& rows,
                                        const std::function<ListCellSize(int, int)>& cell);

// The row a double click at (x, y) opens: the first placed cell of the
// third column whose band holds y and whose right edge is not left of x;
// -1 for none.
int ListRowAt(const std::vector<ListCellBox>& boxes, int x, int y);

// x and width of each header column: from the origin, each its own width and
// one pixel apart, the last one widened to the right edge.
std::vector<ListCellBox> LayOutListHeader(int controlWidth, int origin, const std::vector<int>& widths);

}  // namespace skin
