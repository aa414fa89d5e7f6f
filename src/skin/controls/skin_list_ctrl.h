#pragma once
// The owner-drawn, column-oriented list: column records for a header strip,
// and rows of cells, one list of cells per column. It has no scroll bars of
// its own; its window scrolls it through the first visible row and the
// horizontal origin. A double click asks the owner to open the row.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/window.h>

#include "skin/controls/skin_list_rules.h"
#include "skin/skin_tool.h"

// One cell of a row, or one column record of the header.
struct wxSkinListCell {
    int width = 0;
    int height = 0;
    int data = 0;           // copied, never read
    wxFont font;
    wxString text;
    wxColour background;    // fill and outline
    wxColour textColour;
    int extra = 0;          // copied, never read
    std::string key;        // what a double click on the row hands the owner; the text when empty
};

// What a row carries over its cells: a stripe along its left edge and a
// rule along its top (each drawn only with a valid colour), such as the
// marks of the drive a recording belongs to; and a short tag in a badge at
// the right end of the row as the control shows it ("cut").
struct wxSkinListRowMark {
    wxColour stripe;
    wxColour rule;
    wxString tag;
    wxColour tagColour;
};

// What the list asks of the window that opens its rows.
class wxSkinListOwner {
public:
    virtual ~wxSkinListOwner() = default;
    virtual void SetSelectedName(const std::string& name) = 0;
    // Posts the owner's open-selected event to its queue.
    virtual void PostOpenSelected() = 0;
    // When the list last opened a row (milliseconds of the platform's tick).
    virtual std::uint64_t& LastListOpenTick() = 0;
};

class wxSkinListCtrl : public wxWindow, public wxSkinTool {
public:
    static constexpr int kMaxColumns = 32;
    // A second double click within this interval opens nothing.
    static constexpr std::uint64_t kOpenIntervalMs = 300;

    wxSkinListCtrl(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                   const wxString& name = "wxSkinListCtrl");
    ~wxSkinListCtrl() override;

    int AppendColumn(const wxSkinListCell& column);
    // -1 (and nothing added) when `count` matches neither the number of
    // columns nor the column count for rows.
    int AppendRow(int count, const wxSkinListCell* cells);
    void DeleteAll();

    void SetColumnCount(int count);
    void SetAlignBottom(bool alignBottom) { m_alignBottom = alignBottom; }
    void SetOwner(wxSkinListOwner* owner) { m_owner = owner; }
    void SetXOrigin(int origin) { m_origin = origin; }
    int GetXOrigin() const { return m_origin; }
    void SetTopRow(int row);
    int GetTopRow() const { return m_topRow; }
    void SetSelection(int row);
    int GetSelection() const { return m_selection; }
    bool GetAlignBottom() const { return m_alignBottom; }
    int GetColumnCount() const { return m_columnCount; }

    int GetRowCount() const;
    int GetRowPitch(int column) const;
    int GetRowWidth(int row) const;
    int FindRow(int column, const wxString& text) const;
    const wxSkinListCell* GetCell(int column, int row) const;
    const std::vector<wxSkinListCell>& GetColumns() const { return m_columns; }
    // One mark per row, from row 0 on (rows past the end carry none); no
    // repaint. DeleteAll drops them.
    void SetRowMarks(std::vector<wxSkinListRowMark> marks) { m_marks = std::move(marks); }
    const std::vector<wxSkinListRowMark>& GetRowMarks() const { return m_marks; }
    // The row a point of the control falls on as a double click finds it;
    // -1 for none.
    int RowAt(int x, int y) const;

    static constexpr int kStripeWidth = 4;
    static constexpr int kRuleHeight = 2;

private:
    // The number of column lists a pass walks.
    int ListCount() const;
    // The cells the window shows, where it shows them.
    std::vector<skin::ListCellBox> VisibleCells() const;
    void DrawCell(wxDC& dc, const wxSkinListCell& cell, int x, int y, int width, bool selected) const;

    void OnPaint(wxPaintEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    std::vector<wxSkinListCell> m_columns;
    // Indexed storage, so that a paint goes straight to the first visible
    // row however long the list is.
    std::vector<wxSkinListCell> m_cells[kMaxColumns];
    int m_columnCount = 0;
    int m_topRow = 0;
    int m_selection = -1;
    int m_origin = 0;
    bool m_alignBottom = false;
    wxSkinListOwner* m_owner = nullptr;
    std::vector<wxSkinListRowMark> m_marks;

    wxDECLARE_EVENT_TABLE();
};
