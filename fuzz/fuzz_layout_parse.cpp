// Layout strings over arbitrary bytes (each byte one character, so every
// byte value reaches the grammar): parse, collect, verify. No crash, no
// unbounded recursion, and what a successful parse gives holds what the
// realization relies on: known kinds, bounded nesting, grids that the
// toolkit accepts.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_toolkit.h"
#include "layout/layout_items.h"
#include "layout/layout_parser.h"

using fuzzing::Check;

namespace {

// Walks the item tree of each layout string that parses and aborts on the first broken
// expectation. CheckSizer and CheckWindow call each other down the tree, and both hand their flags
// to CheckFlags. The toolkit is started once, before the first input; a string the parser refuses
// ends its run at once. After the walk the same tree is flattened and goes through VerifyItems.
void CheckFlags(const wxGbFlags& f)
{
    Check(f.proportion >= 0 && f.proportion <= layout::kMaxNumber);
    Check(f.border >= 0 && f.border <= layout::kMaxNumber);
}

void CheckSizer(const wxGbSizerItem& sizer, int depth);

void CheckWindow(const wxGbWindowItem& item, int depth)
{
    // Leans on the order of the enumerators: a kind added outside these two ends fails here.
    Check(item.kind >= wxGbWindowItem::SUBSTITUTE && item.kind <= wxGbWindowItem::SPACER);
    Check(!item.window);
    CheckFlags(item.flags);
    if (item.kind == wxGbWindowItem::SPACER)
        Check(item.spacerWidth >= 0 && item.spacerWidth <= layout::kMaxNumber && item.spacerHeight >= 0 &&
              item.spacerHeight <= layout::kMaxNumber);
    if (item.kind == wxGbWindowItem::SUBSTITUTE)
        Check(item.substitute >= 0);
    Check(item.panelSizer == nullptr || item.kind == wxGbWindowItem::PANEL);
    Check(item.pages.empty() || item.kind == wxGbWindowItem::NOTEBOOK);
    if (item.panelSizer)
        CheckSizer(*item.panelSizer, depth + 1);
    for (const auto& page : item.pages) {
        Check(page->kind == wxGbWindowItem::PANEL);
        // A page adds no depth itself; only the sizer inside its panel does.
        CheckWindow(*page, depth);
    }
}

void CheckSizer(const wxGbSizerItem& sizer, int depth)
{
    Check(depth <= layout::kMaxSizerDepth);
    Check(sizer.type >= wxGbSizerItem::HBOX && sizer.type < wxGbSizerItem::NONE);
    CheckFlags(sizer.flags);
    if (sizer.type == wxGbSizerItem::GRID || sizer.type == wxGbSizerItem::FLEXGRID) {
        // A 0 means the dimension follows from the child count; both 0 would divide by zero below.
        Check(sizer.rows >= 0 && sizer.columns >= 0 && (sizer.rows > 0 || sizer.columns > 0));
        const long long count = static_cast<long long>(sizer.children.size());
        if (sizer.rows > 0 && sizer.columns > 0)
            Check(count <= static_cast<long long>(sizer.rows) * sizer.columns);
        // Rounds up: 7 children in 3 columns with rows 0 give (7 + 2) / 3 = 3 rows, so growable
        // rows 0 to 2 pass.
        const long long rows = sizer.rows ? sizer.rows : (count + sizer.columns - 1) / sizer.columns;
        const long long columns = sizer.columns ? sizer.columns : (count + sizer.rows - 1) / sizer.rows;
        for (const wxGbGrowable& g : sizer.growables)
            Check(g.index >= 0 && g.index < (g.isColumn ? columns : rows));
    } else {
        Check(sizer.growables.empty());
    }
    for (const auto& child : sizer.children) {
        Check(child->parent == &sizer);
        // A child that is neither sizer nor window makes the reference cast below throw, which
        // also ends the run.
        if (const auto* nested = dynamic_cast<const wxGbSizerItem*>(child.get()))
            CheckSizer(*nested, depth + 1);
        else
            CheckWindow(dynamic_cast<const wxGbWindowItem&>(*child), depth);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::StartQuietToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The length is passed, so a 0 byte stays in the text.
    const wxString text = wxString::From8BitData(reinterpret_cast<const char*>(data), size);
    auto top = layout::ParseLayout(text);
    if (!top)
        return 0;
    CheckSizer(*top, 1);
    // Borrowed pointers: the tree under top must outlive them.
    std::vector<wxGbBaseItem*> items;
    top->Collect(items);
    Check(!items.empty() && items.front() == top.get());
    layout::VerifyItems(items);
    return 0;
}
