#pragma once
// The layout builder's parse tree: the text buffer with its position stack,
// placement flags, and the sizer and window items. Needs no display: the
// windows and sizers an item is realized into are only pointers here.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

class wxWindow;
class wxSizer;

// A place in the layout text: offset from 0, row and column from 1.
struct wxGbPosition {
    std::size_t offset = 0;
    int row = 1;
    int column = 1;
};

// The layout text and a stack of positions for backtracking. The end of the
// text (and any NUL in it) reads as character 0.
class wxGbParseBuffer {
public:
    explicit wxGbParseBuffer(const wxString& text);

    wchar_t Peek(std::size_t ahead = 0) const;
    void Advance();

    void Mark();      // push a copy of the current position
    void Commit();    // drop the mark, keep where the parse got to
    void Rollback();  // return to the mark
    std::size_t Marks() const { return m_stack.size() - 1; }

    const wxGbPosition& Position() const { return m_stack.back(); }
    // "At Row r, Col c (Pos p) - " for the current position.
    wxString ErrorPrefix() const;

private:
    std::wstring m_text;
    std::vector<wxGbPosition> m_stack;
};

// Sizer item placement: passed unchanged to the toolkit's sizer item.
struct wxGbFlags {
    int proportion = 0;
    int flags = 0;
    int border = 0;
    bool operator==(const wxGbFlags& o) const
    {
        return proportion == o.proportion && flags == o.flags && border == o.border;
    }
};

namespace layout {

// The toolkit's border bits and the alignment values of the flag signs.
enum : int {
    kLeft = 0x10,
    kRight = 0x20,
    kTop = 0x40,
    kBottom = 0x80,
    kAllBorders = 0xF0,
    kExpand = 0x2000,
    kCentreHorizontal = 0x100,
    kCentreVertical = 0x800,
    kAlignRight = 0x200,
    kAlignBottom = 0x400,
    kAlignCentre = 0x1,
};

// What a new builder hands its top sizer as both default sets.
constexpr wxGbFlags kBuilderDefaults{0, kAllBorders | kAlignCentre, 5};

// The substitute number of a word and the id of a stub: the sum of the
// character codes (saturating, so a long name cannot overflow).
int LabelNumber(const wxString& label);

}  // namespace layout

class wxGbBaseItem {
public:
    // Inherits both default sets from the parent, or the builder's defaults.
    explicit wxGbBaseItem(wxGbBaseItem* parentItem);
    virtual ~wxGbBaseItem() = default;
    wxGbBaseItem(const wxGbBaseItem&) = delete;
    wxGbBaseItem& operator=(const wxGbBaseItem&) = delete;

    // With no other item: checks this one. With another: checks that the two
    // do not clash. Logs each problem; false when there was one.
    virtual bool Verify(const wxGbBaseItem* other) const;
    // Appends this item and, recursively, its children.
    virtual void Collect(std::vector<wxGbBaseItem*>& list);

    wxGbBaseItem* parent = nullptr;
    wxGbFlags flags;
    wxString label;
    wxGbFlags windowDefaults;
    wxGbFlags sizerDefaults;
    wxString text;
};

struct wxGbGrowable {
    bool isColumn = false;
    int index = 0;
    int proportion = 0;
    bool operator==(const wxGbGrowable& o) const
    {
        return isColumn == o.isColumn && index == o.index && proportion == o.proportion;
    }
};

class wxGbSizerItem : public wxGbBaseItem {
public:
    enum Type : int { HBOX = 0, VBOX = 1, FLEXGRID = 2, HSTATICBOX = 3, VSTATICBOX = 4, GRID = 5, NONE = 6 };

    using wxGbBaseItem::wxGbBaseItem;
    bool Verify(const wxGbBaseItem* other) const override;
    void Collect(std::vector<wxGbBaseItem*>& list) override;

    std::vector<std::unique_ptr<wxGbBaseItem>> children;
    std::vector<wxGbGrowable> growables;
    int type = NONE;
    int rows = 0;
    int columns = 0;
    wxSizer* sizer = nullptr;
};

class wxGbWindowItem : public wxGbBaseItem {
public:
    enum Kind : int {
        NO_KIND = -1,
        SUBSTITUTE = 0,
        PANEL = 1,
        NOTEBOOK = 2,
        BUTTON = 3,
        RADIOBUTTON = 4,
        TEXTCTRL = 5,
        CHECKBOX = 6,
        HLINE = 7,
        VLINE = 8,
        STATICTEXT = 9,
        SPACER = 10,
    };

    using wxGbBaseItem::wxGbBaseItem;
    bool Verify(const wxGbBaseItem* other) const override;
    void Collect(std::vector<wxGbBaseItem*>& list) override;

    int substitute = 0;
    int kind = NO_KIND;
    wxWindow* window = nullptr;
    std::unique_ptr<wxGbSizerItem> panelSizer;
    std::vector<std::unique_ptr<wxGbWindowItem>> pages;
    int windowId = -1;
    bool value = false;
    bool multiLine = false;
    int spacerWidth = 5;
    int spacerHeight = 5;
};

namespace layout {

// Checks every item alone, then each against those before it (one message
// for each repeat). Logs every problem; false when there was any.
bool VerifyItems(const std::vector<wxGbBaseItem*>& items);

}  // namespace layout
