#include "skin/controls/skin_list_rules.h"

#include <algorithm>

namespace skin {

std::vector<ListCellBox> LayOutListRows(const ListView& view, int columns, const std::function<int(int)>& rows,
                                        const std::function<ListCellSize(int, int)>& cell)
{
    std::vector<ListCellBox> boxes;
    if (columns <= 0)
        return boxes;
    const int rowCount = rows(0);
    const int top = std::max(view.topRow, 0);
    const int pitch = rowCount > 0 ? cell(0, 0).height + 1 : 0;
    int y0 = 0;
    // Exactly one row more than fits below the first visible one: shift the
    // rows up so that the last one ends on the bottom edge.
    if (rowCount > 0 && pitch > 0 && view.alignBottom && rowCount - top - 1 == view.height / pitch)
        y0 = view.height - (rowCount - top) * pitch;

    int x = view.origin;
    int tallest = 0;      // one running maximum across the columns of the pass
    int lastWidth = 0;    // the last cell placed so far, in any column
    for (int column = 0; column < columns; ++column) {
        int y = y0;
        const int count = rows(column);
        for (int row = top; row < count; ++row) {
            const ListCellSize size = cell(column, row);
            boxes.push_back({column, row, x, y, size.width, size.height});
            lastWidth = size.width;
            tallest = std::max(tallest, size.height);
            y += tallest + 1;
            if (y > view.height)
                break;
        }
        x += 1 + lastWidth;
    }
    return boxes;
}

int ListRowAt(const std::vector<ListCellBox>& boxes, int x, int y)
{
    for (const ListCellBox& box : boxes) {
        if (box.column == 2 && y >= box.y && y < box.y + box.height && x <= box.x + box.width)
            return box.row;
    }
    return -1;
}

std::vector<ListCellBox> LayOutListHeader(int controlWidth, int origin, const std::vector<int>& widths)
{
    std::vector<ListCellBox> boxes;
    int x = origin;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const bool last = i + 1 == widths.size();
        const int width = last ? controlWidth - x : widths[i];
        boxes.push_back({static_cast<int>(i), -1, x, 0, width, 0});
        x += widths[i] + 1;
    }
    return boxes;
}

}  // namespace skin
