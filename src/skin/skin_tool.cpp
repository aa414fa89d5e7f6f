/*
 * Loads pictures through the skin decoder or, for plain files, straight through wxImage. The
 * masked load works on the result of the plain skin load. The prefix and mask colour are file-wide
 * and read at each call, so a setter affects later loads only.
 */
#include "skin/skin_tool.h"

#include <wx/filename.h>
#include <wx/wfstream.h>

#include "skin/skin_description.h"
#include "skin/skin_picture.h"

namespace {

wxString g_prefix;
wxColour g_maskColour(255, 255, 255);

}  // namespace

wxSkinTool::~wxSkinTool() = default;

wxImage wxSkinTool::LoadSkinImage(const wxString& path)
{
    wxImage image = LoadSkinImagePlain(path);
    skin::MaskPicture(image, g_maskColour);
    return image.IsOk() ? image : wxImage();
}

wxImage wxSkinTool::LoadSkinImagePlain(const wxString& path)
{
    // The prefix is a native folder; the path may go on into an archive.
    skin::LogSilencer quiet;
    return skin::DecodePicture(skin::FolderLocation(g_prefix) + path);
}

wxImage wxSkinTool::LoadImageFile(const wxString& path)
{
    // A plain file: "#" and ":" in its name are not location syntax.
    skin::LogSilencer quiet;
    if (!wxFileName::FileExists(path))
        return wxImage();
    wxFileInputStream input(path);
    wxImage image;
    // The type is detected from the content, so its image handler must already be registered;
    // index 0 takes the first picture of a multi-image file.
    if (!input.IsOk() || !image.LoadFile(input, wxBITMAP_TYPE_ANY, 0) || !image.IsOk())
        return wxImage();
    return image;
}

void wxSkinTool::SetImagePrefix(const wxString& prefix)
{
    g_prefix = prefix;
}

const wxString& wxSkinTool::GetImagePrefix()
{
    return g_prefix;
}

void wxSkinTool::SetDefaultMaskColour(unsigned char red, unsigned char green, unsigned char blue)
{
    g_maskColour = wxColour(red, green, blue);
}

const wxColour& wxSkinTool::GetDefaultMaskColour()
{
    return g_maskColour;
}
