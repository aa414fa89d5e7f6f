#pragma once
// Skin pictures read through the toolkit's virtual file system, so that a
// skin works from a folder or from inside a zip archive.

#include <wx/colour.h>
#include <wx/image.h>
#include <wx/region.h>
#include <wx/string.h>

namespace skin {

// The first picture of the file at `location` (a virtual-file-system
// location or a native path), format detected from its content; the null
// image when it cannot be opened or decoded.
wxImage DecodePicture(const wxString& location);

// A picture with an alpha channel loses it for a mask (alpha below 128 is
// transparent); any other picture has `colour` as its mask colour.
void MaskPicture(wxImage& image, const wxColour& colour);

// The part of a masked picture that is not of its mask colour, the same
// region as the toolkit's from a masked bitmap; the whole picture when it
// has no mask, and an empty region for a null picture.
wxRegion RegionOfMask(const wxImage& image);

}  // namespace skin
