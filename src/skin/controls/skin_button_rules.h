#pragma once
// The rules of the skinned buttons that need no window: label text, label
// placement, best sizes and radio groups. Built without the GUI toolkit.

#include <cstddef>
#include <vector>

#include <wx/string.h>

namespace skin {

struct Extent {
    int width = 0;
    int height = 0;
    bool operator==(const Extent& other) const { return width == other.width && height == other.height; }
};

// The constructors show the label without any "&" (no mnemonics here).
wxString StripAmpersands(const wxString& label);

// Top-left corner of a w x h label centred in a W x H window (truncating).
Extent CentredLabelOrigin(Extent window, Extent text);

// `normal` is null when the normal picture is not valid.
Extent ButtonBestSize(bool hasLabel, Extent labelExtent, const Extent* normal);
Extent CheckBoxBestSize(const Extent* normal);
Extent RadioButtonBestSize(const Extent* normal);

// One entry of the parent's child list, as a radio group sees it.
struct GroupSibling {
    bool isRadio = false;
    bool startsGroup = false;  // carries the group style bit
};

// Indices of the radio buttons a selection of `self` clears: the run of
// siblings around it delimited by group starts, non-radio siblings skipped.
std::vector<std::size_t> RadioGroupToClear(const std::vector<GroupSibling>& siblings, std::size_t self);

}  // namespace skin
