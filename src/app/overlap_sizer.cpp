/*
 * Stacks the shown items from top to bottom, letting a negative spacer pull the running position
 * back up. Measuring and placing both take heights from SignedHeight, so they agree on every row.
 */
#include "app/overlap_sizer.h"

#include <algorithm>

namespace {

// The item's height with its vertical borders; a spacer's may be negative.
int SignedHeight(wxSizerItem* item)
{
    int height = item->IsSpacer() ? item->GetSpacer().y : item->GetMinSize().y;
    const int flags = item->GetFlag();
    if (flags & wxTOP)
        height += item->GetBorder();
    if (flags & wxBOTTOM)
        height += item->GetBorder();
    return height;
}

}  // namespace

wxSize OverlapSizer::CalcMin()
{
    int width = 0, height = 0;
    for (wxSizerItem* item : GetChildren()) {
        if (!item->IsShown())
            continue;
        // Refreshes the item's stored minimum, which SignedHeight reads below.
        const wxSize min = item->CalcMin();
        if (!item->IsSpacer())
            width = std::max(width, item->GetMinSizeWithBorder().x);
        else
            width = std::max(width, min.x);
        // Rows of 20 and 30 with a spacer of -20 between them add up to 20 - 20 + 30 = 30.
        height += SignedHeight(item);
    }
    return wxSize(width, std::max(height, 0));
}

void OverlapSizer::RepositionChildren(const wxSize&)
{
    int y = m_position.y;
    for (wxSizerItem* item : GetChildren()) {
        if (!item->IsShown())
            continue;
        const int height = SignedHeight(item);
        if (!item->IsSpacer()) {
            const wxSize min = item->GetMinSizeWithBorder();
            int x = m_position.x;
            int width = min.x;
            const int flags = item->GetFlag();
            if (flags & wxEXPAND)
                width = m_size.x;
            else if (flags & wxALIGN_RIGHT)
                x += m_size.x - min.x;
            else if (flags & wxALIGN_CENTRE_HORIZONTAL)
                x += (m_size.x - min.x) / 2;
            item->SetDimension(wxPoint(x, y), wxSize(width, std::max(height, 0)));
        }
        // Spacers are not placed but still move y: after a row of 20, a spacer of -20 puts the
        // next row at the same top.
        y += height;
    }
}
