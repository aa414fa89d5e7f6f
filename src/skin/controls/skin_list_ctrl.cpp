/*
 * Keeps the list's cells in one vector per column and turns them into boxes through the
 * window-free layout functions. Columns or the column count must be set before rows, since a row
 * is accepted only when its cell count matches one of them. Painting and hit testing both call
 * VisibleCells, so a click is tested against the same positions that are drawn. Of the mutators,
 * only the top row and the selection request a repaint; after other changes the caller has to
 * refresh.
 */
#include "skin/controls/skin_list_ctrl.h"

#include <algorithm>

#include <wx/toplevel.h>


#include "platform/platform.h"
#include "skin/controls/skin_list_rules.h"
#include "skin/skin_paint.h"
#include "skin/skin_window.h"

wxBEGIN_EVENT_TABLE(wxSkinListCtrl, wxWindow)
    EVT_PAINT(wxSkinListCtrl::OnPaint)
    EVT_LEFT_DCLICK(wxSkinListCtrl::OnDoubleClick)
    EVT_ENTER_WINDOW(wxSkinListCtrl::OnEnter)
    EVT_LEAVE_WINDOW(wxSkinListCtrl::OnLeave)
    EVT_ERASE_BACKGROUND(wxSkinListCtrl::OnEraseBackground)
wxEND_EVENT_TABLE()

namespace {

const wxColour kSelected(235, 235, 0);

}  // namespace

wxSkinListCtrl::wxSkinListCtrl(wxWindow* parent, wxWindowID id, const wxString&, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name)
    : wxWindow(parent, id, pos, size, style, name)
{
}

wxSkinListCtrl::~wxSkinListCtrl() = default;

int wxSkinListCtrl::AppendColumn(const wxSkinListCell& column)
{
    // A full header drops the record and returns 32, the same result the 32nd successful append
    // gives.
    if (static_cast<int>(m_columns.size()) >= kMaxColumns)
        return kMaxColumns;
    m_columns.push_back(column);
    return static_cast<int>(m_columns.size());
}

int wxSkinListCtrl::AppendRow(int count, const wxSkinListCell* cells)
{
    // Either count will do: with 5 header records and a column count of 3, rows of 5 or of 3 cells
    // both pass. The lists can therefore differ in length.
    if ((count != static_cast<int>(m_columns.size()) && count != m_columnCount) || count < 0 || count > kMaxColumns ||
        (count > 0 && !cells))
        return -1;
    for (int i = 0; i < count; ++i)
        m_cells[i].push_back(cells[i]);
    return GetRowCount();
}

void wxSkinListCtrl::DeleteAll()
{
    // Taken before the header is cleared, because it depends on its size: with 5 header records
    // and a column count of 3, counting afterwards would leave lists 3 and 4 filled. The column
    // count and the origin survive.
    const int lists = ListCount();
    m_columns.clear();
    for (int i = 0; i < lists; ++i)
        m_cells[i].clear();
    m_topRow = 0;
    m_selection = -1;
    m_marks.clear();
}

void wxSkinListCtrl::SetColumnCount(int count)
{
    // The clamp keeps every loop up to the column count inside the fixed array of 32 lists.
    m_columnCount = std::clamp(count, 0, kMaxColumns);
}

void wxSkinListCtrl::SetTopRow(int row)
{
    if (row == m_topRow)
        return;
    // Stored unchecked: the layout treats a negative row as 0, and a row past the end places no
    // cells.
    m_topRow = row;
    Refresh(false);
}

void wxSkinListCtrl::SetSelection(int row)
{
    m_selection = row;
    Refresh(false);
}

int wxSkinListCtrl::GetRowCount() const
{
    // List 0 stands for the whole list, even where other columns are shorter or longer.
    return static_cast<int>(m_cells[0].size());
}

int wxSkinListCtrl::GetRowPitch(int column) const
{
    if (column < 0 || column >= kMaxColumns || GetRowCount() == 0 || m_cells[column].empty())
        return 0;
    // The extra pixel is the gap between rows, as in the layout: cells 20 high repeat every 21
    // pixels.
    return m_cells[column].front().height + 1;
}

int wxSkinListCtrl::GetRowWidth(int row) const
{
    // Sums the cells alone, without the one-pixel gaps between columns: widths 50 and 80 give 130,
    // though the second cell ends 131 pixels from the origin. A row missing from any counted
    // column gives 0.
    if (m_columnCount == 0 || GetRowCount() == 0 || row < 0)
        return 0;
    int width = 0;
    for (int i = 0; i < m_columnCount; ++i) {
        if (row >= static_cast<int>(m_cells[i].size()))
            return 0;
        width += m_cells[i][row].width;
    }
    return width;
}

int wxSkinListCtrl::FindRow(int column, const wxString& text) const
{
    if (column < 0 || column >= m_columnCount)
        return -1;
    const auto& cells = m_cells[column];
    for (std::size_t row = 0; row < cells.size(); ++row)
        if (cells[row].text == text)
            return static_cast<int>(row);
    return -1;
}

const wxSkinListCell* wxSkinListCtrl::GetCell(int column, int row) const
{
    if (column < 0 || column >= kMaxColumns || row < 0 || row >= static_cast<int>(m_cells[column].size()))
        return nullptr;
    // Points into the vector, so appending rows or clearing the list can invalidate it.
    return &m_cells[column][row];
}

int wxSkinListCtrl::ListCount() const
{
    return std::max(static_cast<int>(m_columns.size()), m_columnCount);
}

std::vector<skin::ListCellBox> wxSkinListCtrl::VisibleCells() const
{
    const wxSize size = GetClientSize();
    const skin::ListView view{size.x, size.y, m_origin, m_topRow, m_alignBottom};
    return skin::LayOutListRows(
        view, ListCount(), [&](int column) { return static_cast<int>(m_cells[column].size()); },
        [&](int column, int row) {
            // Needs no bounds check, as the layout asks only for rows below the length reported by
            // the first callback.
            const wxSkinListCell& cell = m_cells[column][row];
            return skin::ListCellSize{cell.width, cell.height};
        });
}

void wxSkinListCtrl::DrawCell(wxDC& dc, const wxSkinListCell& cell, int x, int y, int width, bool selected) const
{
    const wxColour& fill = selected ? kSelected : cell.background;
    dc.SetPen(wxPen(fill, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(x, y, width, cell.height);
    dc.SetFont(cell.font.IsOk() ? cell.font : *wxNORMAL_FONT);
    dc.SetTextForeground(selected ? *wxBLACK : cell.textColour);
    // The padding follows the font: 9 points move the text 9 pixels right and 4 down. Without a
    // valid font the text starts at the cell's corner.
    const int points = cell.font.IsOk() ? cell.font.GetPointSize() : 0;
    dc.DrawText(cell.text, x + points, y + points / 2);
}

void wxSkinListCtrl::OnPaint(wxPaintEvent& event)
{
    skin::BufferedPaint paint(this);
    // Only inside the active window: taking the focus in another one raises
    // that window above the rest of the set.
    if (auto* top = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow); top && top->IsActive())
        SetFocus();
    if (HasCapture())
        ReleaseMouse();
    event.Skip();
    if (!paint.IsOk())
        return;
    wxDC& dc = paint.Dc();
    // What no cell covers shows the control's own background.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_columns.empty() && m_columnCount == 0)
        return;
    const wxSize size = GetClientSize();
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    std::vector<int> widths;
    for (const wxSkinListCell& column : m_columns)
        widths.push_back(column.width);
    const auto header = skin::LayOutListHeader(size.x, m_origin, widths);
    // Header and rows both start at the top edge, so cells drawn later cover the header where they
    // overlap.
    for (const skin::ListCellBox& box : header)
        DrawCell(dc, m_columns[box.column], box.x, 0, box.width, false);

    const std::vector<skin::ListCellBox> cells = VisibleCells();
    for (const skin::ListCellBox& box : cells)
        DrawCell(dc, m_cells[box.column][box.row], box.x, box.y, box.width, box.row == m_selection);
    // The marks over each row's first cell, after every cell is down.
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (const skin::ListCellBox& box : cells) {
        if (box.column != 0 || box.row < 0 || box.row >= static_cast<int>(m_marks.size()))
            continue;
        const wxSkinListRowMark& mark = m_marks[box.row];
        const int height = m_cells[box.column][box.row].height;
        if (!mark.tag.empty() && mark.tagColour.IsOk()) {
            // At the control's right edge rather than after the name, which
            // may run past it: the tag is seen without scrolling.
            dc.SetFont(wxFont(7, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
            // Measured after the badge font is set, since the extent depends on the current font.
            const wxSize text = dc.GetTextExtent(mark.tag);
            const int width = text.x + 8;
            const int badgeHeight = std::min(height - 2, text.y + 2);
            // In a control 200 wide, a tag 20 wide makes a 28-pixel badge at x 169. The ground
            // below then runs from 167 to the edge, 33 pixels.
            const int x = size.x - width - 3;
            const int y = box.y + (height - badgeHeight) / 2;
            // The name's end under and beside the badge goes: the row's own
            // ground to its right edge.
            const wxSkinListCell& cell = m_cells[box.column][box.row];
            dc.SetBrush(wxBrush(box.row == m_selection ? kSelected : cell.background));
            dc.DrawRectangle(x - 2, box.y, size.x - x + 2, height);
            dc.SetBrush(wxBrush(mark.tagColour));
            dc.DrawRoundedRectangle(x, y, width, badgeHeight, 3);
            dc.SetTextForeground(*wxBLACK);
            dc.DrawText(mark.tag, x + 4, y + (badgeHeight - text.y) / 2);
        }
        if (mark.stripe.IsOk()) {
            dc.SetBrush(wxBrush(mark.stripe));
            dc.DrawRectangle(box.x, box.y, kStripeWidth, height);
        }
        if (mark.rule.IsOk()) {
            dc.SetBrush(wxBrush(mark.rule));
            // Drawn last, so it crosses the stripe. The minimum keeps the width positive when the
            // first column is scrolled past the right edge.
            dc.DrawRectangle(box.x, box.y, std::max(1, size.x - box.x), kRuleHeight);
        }
    }
}

int wxSkinListCtrl::RowAt(int x, int y) const
{
    if (m_columns.empty() && m_columnCount == 0)
        return -1;
    // Only the third column's boxes are tested, so a list with fewer columns gives -1; points left
    // of that column still count.
    return skin::ListRowAt(VisibleCells(), x, y);
}

void wxSkinListCtrl::OnDoubleClick(wxMouseEvent& event)
{
    event.Skip();
    if (m_columns.empty() && m_columnCount == 0)
        return;
    const int row = skin::ListRowAt(VisibleCells(), event.GetX(), event.GetY());
    if (row < 0 || !m_owner)
        return;
    // A reference into the owner, so the assignment at the end stores the time there, shared by
    // lists with the same owner.
    std::uint64_t& last = m_owner->LastListOpenTick();
    const std::uint64_t now = platform::TickCount();
    // A repeat of the double click within the interval is the same request.
    if (last != 0 && now >= last && now - last < kOpenIntervalMs)
        return;
    // Index 2 is valid here because the hit test returns rows of that column only.
    const wxSkinListCell& cell = m_cells[2][row];
    m_owner->SetSelectedName(cell.key.empty() ? std::string(cell.text.utf8_str()) : cell.key);
    m_owner->PostOpenSelected();
    last = platform::TickCount();
}

void wxSkinListCtrl::OnEnter(wxMouseEvent& event)
{
    // This setting is static, shared beyond this control, so leaving has to turn it back on.
    wxSkinWindow::SetResizeCursorAllowed(false);
    SetCursor(wxCursor(wxCURSOR_ARROW));
    Refresh(false);
    event.Skip();
}

void wxSkinListCtrl::OnLeave(wxMouseEvent& event)
{
    Refresh(false);
    wxSkinWindow::SetResizeCursorAllowed(true);
    event.Skip();
}

void wxSkinListCtrl::OnEraseBackground(wxEraseEvent&)
{
    // The paint covers everything; erasing first would flicker.
}
