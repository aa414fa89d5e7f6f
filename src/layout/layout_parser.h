#pragma once
// The layout string's grammar: a recursive-descent pass with backtracking
// that builds the item tree. Needs no display.

#include <memory>

#include <wx/string.h>

#include "layout/layout_items.h"

namespace layout {

// Sizers nested deeper than this (panels' sizers included) are refused, so
// that no layout text can exhaust the stack.
constexpr int kMaxSizerDepth = 64;

// Upper bound of every number but substitute numbers (borders, proportions,
// rows, columns, growable indices, spacer sizes): larger values would
// overflow the toolkit's layout arithmetic.
constexpr int kMaxNumber = 10000;

// The top sizer item of `text`, or nullptr after logging the errors (each
// with its row, column and offset, innermost first).
std::unique_ptr<wxGbSizerItem> ParseLayout(const wxString& text);

// The toolkit id of a stock button name, matched without regard to case;
// 0 for a name that is not a stock name.
int StockButtonId(const wxString& name);

}  // namespace layout
