/*
 * Keeps the reading position that backtracking rests on, and checks a parsed item tree before it
 * is realized. Reading works on the top of the position stack: Mark copies it, then Commit folds
 * the copy into the entry below or Rollback drops it. Collect flattens the tree into a list with
 * parents ahead of their children. VerifyItems takes that list and calls Verify on each item
 * alone, then against an earlier item that shares its label or number. Problems are logged and end
 * up as a false result.
 */
#include "layout/layout_items.h"

#include <climits>
#include <unordered_map>

#include <wx/log.h>
#include <wx/hashmap.h>

// The stack starts with one default position, and neither Commit nor Rollback removes the last
// entry, so Position() has an element to refer to.
wxGbParseBuffer::wxGbParseBuffer(const wxString& text) : m_text(text.ToStdWstring()), m_stack(1) {}

wchar_t wxGbParseBuffer::Peek(std::size_t ahead) const
{
    const std::size_t at = Position().offset + ahead;
    return at < m_text.size() ? m_text[at] : L'\0';
}

void wxGbParseBuffer::Advance()
{
    wxGbPosition& pos = m_stack.back();
    if (pos.offset >= m_text.size())
        return;
    const wchar_t c = m_text[pos.offset++];
    if (c == L'\n' || c == L'\r') {
        ++pos.row;
        pos.column = 1;
    } else {
        ++pos.column;
    }
}

void wxGbParseBuffer::Mark()
{
    m_stack.push_back(m_stack.back());
}

void wxGbParseBuffer::Commit()
{
    if (m_stack.size() < 2)
        return;
    // Copied by value, because pop_back ends the life of the element that back() refers to.
    const wxGbPosition top = m_stack.back();
    m_stack.pop_back();
    m_stack.back() = top;
}

void wxGbParseBuffer::Rollback()
{
    if (m_stack.size() > 1)
        m_stack.pop_back();
}

wxString wxGbParseBuffer::ErrorPrefix() const
{
    const wxGbPosition& pos = Position();
    return wxString::Format("At Row %i, Col %i (Pos %i) - ", pos.row, pos.column, static_cast<int>(pos.offset));
}

int layout::LabelNumber(const wxString& label)
{
    long long sum = 0;
    for (const wxUniChar c : label) {
        sum += static_cast<long long>(c.GetValue());
        // Tested after each character, so the sum stays far below the range of long long. "ab"
        // gives 97 + 98 = 195, and so does "ba": the order of the characters does not count.
        if (sum >= INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(sum);
}

// The defaults are copied, not linked: a later change in the parent reaches only the children
// constructed after it.
wxGbBaseItem::wxGbBaseItem(wxGbBaseItem* parentItem)
    : parent(parentItem),
      windowDefaults(parentItem ? parentItem->windowDefaults : layout::kBuilderDefaults),
      sizerDefaults(parentItem ? parentItem->sizerDefaults : layout::kBuilderDefaults)
{
}

bool wxGbBaseItem::Verify(const wxGbBaseItem* other) const
{
    if (other && !label.empty() && other->label == label) {
        wxLogError("Label '%s' is defined more then once!", label);
        return false;
    }
    return true;
}

void wxGbBaseItem::Collect(std::vector<wxGbBaseItem*>& list)
{
    list.push_back(this);
}

bool wxGbSizerItem::Verify(const wxGbBaseItem* other) const
{
    if (other)
        return wxGbBaseItem::Verify(other);
    if (type < HBOX || type >= NONE) {
        wxLogError("No sizer type specified!");
        return false;
    }
    return true;
}

void wxGbSizerItem::Collect(std::vector<wxGbBaseItem*>& list)
{
    wxGbBaseItem::Collect(list);
    for (const auto& child : children)
        child->Collect(list);
}

bool wxGbWindowItem::Verify(const wxGbBaseItem* other) const
{
    if (other) {
        if (!wxGbBaseItem::Verify(other))
            return false;
        const auto* earlier = dynamic_cast<const wxGbWindowItem*>(other);
        // Number 0 means that no number was set; the check of the item alone reports that, so two
        // such items are not called a clash.
        if (kind == SUBSTITUTE && earlier && earlier->kind == SUBSTITUTE && substitute != 0 &&
            earlier->substitute == substitute) {
            wxLogError("Substitute element $%i is defined more then once!", substitute);
            return false;
        }
        return true;
    }
    if (kind < SUBSTITUTE || kind > SPACER) {
        wxLogError("No window type specified!");
        return false;
    }
    if (kind == SUBSTITUTE) {
        if (substitute == 0) {
            wxLogError("No substitute number found!");
            return false;
        }
        if (!window) {
            wxLogError("No assigned window for element $%i", substitute);
            return false;
        }
    }
    return true;
}

void wxGbWindowItem::Collect(std::vector<wxGbBaseItem*>& list)
{
    wxGbBaseItem::Collect(list);
    if (panelSizer)
        panelSizer->Collect(list);
    for (const auto& page : pages)
        page->Collect(list);
}

bool layout::VerifyItems(const std::vector<wxGbBaseItem*>& items)
{
    bool ok = true;
    // A top sizer without children, such as "H{}", gives a list of one.
    if (items.size() < 2) {
        wxLogError("There are not enough window items or sizers to realize!");
        ok = false;
    }
    // Each item is checked against the first earlier one that could clash
    // with it (same label, same substitute number): pairwise checks would
    // take quadratic time on a long layout text.
    std::unordered_map<wxString, const wxGbBaseItem*, wxStringHash, wxStringEqual> byLabel;
    std::unordered_map<int, const wxGbBaseItem*> bySubstitute;
    for (const wxGbBaseItem* item : items) {
        if (!item->Verify(nullptr))
            ok = false;
        const auto* window = dynamic_cast<const wxGbWindowItem*>(item);
        const bool numbered = window && window->kind == wxGbWindowItem::SUBSTITUTE && window->substitute != 0;
        const wxGbBaseItem* earlier = nullptr;
        if (!item->label.empty()) {
            const auto found = byLabel.find(item->label);
            if (found != byLabel.end())
                earlier = found->second;
            else
                byLabel.emplace(item->label, item);
        }
        // A shared label goes first, which keeps it to one message: two "$ab" items share both the
        // label and the number 195 but are reported once. "$ab" and "$ba" differ in label and are
        // caught here.
        if (!earlier && numbered) {
            const auto found = bySubstitute.find(window->substitute);
            if (found != bySubstitute.end())
                earlier = found->second;
        }
        // emplace leaves an existing entry alone, so later repeats are compared with the first
        // holder of the number.
        if (numbered)
            bySubstitute.emplace(window->substitute, item);
        if (earlier && !item->Verify(earlier))
            ok = false;
    }
    return ok;
}
