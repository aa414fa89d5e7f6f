/*
 * Loads skin pictures, gives them a mask and turns that mask into a window region. A null image
 * passes through each step without an error, so callers need to check only the end result.
 */
#include "skin/skin_picture.h"

#include <memory>

#include <wx/filesys.h>
#include <wx/mstream.h>

#include "skin/skin_description.h"
#include "skin/skin_mask.h"

namespace skin {

wxRegion RegionOfMask(const wxImage& image)
{
    if (!image.IsOk())
        return wxRegion();
    if (!image.HasMask())
        return wxRegion(0, 0, image.GetWidth(), image.GetHeight());
    // Starts empty, so a picture made up entirely of mask colour gives an empty region.
    wxRegion region;
    for (const MaskRect& r : OpaqueRects(image.GetData(), image.GetWidth(), image.GetHeight(), image.GetMaskRed(),
                                         image.GetMaskGreen(), image.GetMaskBlue()))
        region.Union(r.x, r.y, r.width, r.height);
    return region;
}

wxImage DecodePicture(const wxString& location)
{
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file(fs.OpenFile(ToLocation(location)));
    if (!file || !file->GetStream())
        return wxImage();
    // Format detection seeks, and archive members do not; decode from a copy
    // in memory.
    wxMemoryOutputStream copy;
    copy.Write(*file->GetStream());
    // The copy holds all the bytes by now, so the source can be closed before decoding.
    file.reset();
    wxMemoryInputStream input(copy);
    wxImage image;
    if (!image.LoadFile(input, wxBITMAP_TYPE_ANY, 0) || !image.IsOk())
        return wxImage();
    return image;
}

void MaskPicture(wxImage& image, const wxColour& colour)
{
    if (!image.IsOk())
        return;
    // An alpha channel takes precedence; the given colour is then ignored.
    if (image.HasAlpha())
        image.ConvertAlphaToMask(128);
    else
        image.SetMaskColour(colour.Red(), colour.Green(), colour.Blue());
}

}  // namespace skin
