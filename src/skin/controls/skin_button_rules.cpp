/*
 * Plain arithmetic and flag tests from which the controls take their sizes, label positions and
 * the group members to clear.
 */
#include "skin/controls/skin_button_rules.h"

namespace skin {

// A doubled ampersand vanishes as well: "Cut && Join" becomes "Cut  Join", with two spaces.
wxString StripAmpersands(const wxString& label)
{
    wxString result(label);
    result.Replace("&", "", true);
    return result;
}

Extent CentredLabelOrigin(Extent window, Extent text)
{
    // C++ integer division truncates toward zero, as the placement wants
    // for labels wider than the window.
    return {(window.width - text.width) / 2, (window.height - text.height) / 2};
}

Extent ButtonBestSize(bool hasLabel, Extent labelExtent, const Extent* normal)
{
    // A label wins over a valid picture: text of 40 x 12 gives 46 x 18.
    if (hasLabel)
        return {labelExtent.width + 6, labelExtent.height + 6};
    if (normal)
        return *normal;
    return {10, 10};
}

Extent CheckBoxBestSize(const Extent* normal)
{
    return normal ? *normal : Extent{25, 25};
}

Extent RadioButtonBestSize(const Extent* normal)
{
    return normal ? *normal : Extent{0, 0};
}

std::vector<std::size_t> RadioGroupToClear(const std::vector<GroupSibling>& siblings, std::size_t self)
{
    std::vector<std::size_t> cleared;
    if (self >= siblings.size())
        return cleared;
    std::size_t first = self;
    // Stops at index 0 when no sibling starts a group.
    while (first > 0 && !siblings[first].startsGroup)
        --first;
    for (std::size_t i = first; i < siblings.size(); ++i) {
        if (i != self && siblings[i].isRadio)
            cleared.push_back(i);
        // Looks one ahead, so the next group's start is not cleared: with starts at 0 and 3 and
        // self 1, only 0 and 2 can be.
        if (i + 1 < siblings.size() && siblings[i + 1].startsGroup)
            break;
    }
    return cleared;
}

}  // namespace skin
