#pragma once
// Loading of skin pictures for the controls that show fixed artwork. The
// prefix (the program's folder) is set once at start-up, before any window.

#include <wx/colour.h>
#include <wx/image.h>
#include <wx/string.h>

class wxSkinTool {
public:
    virtual ~wxSkinTool();

    // prefix + path; an alpha channel becomes a mask (alpha below 128 is
    // transparent), otherwise every pixel of the mask colour is. The null
    // image when the file cannot be opened or decoded.
    static wxImage LoadSkinImage(const wxString& path);
    // prefix + path, as the file holds it.
    static wxImage LoadSkinImagePlain(const wxString& path);
    // A file outside the skin (a saved still picture): the path as given.
    static wxImage LoadImageFile(const wxString& path);

    static void SetImagePrefix(const wxString& prefix);
    static const wxString& GetImagePrefix();
    static void SetDefaultMaskColour(unsigned char red, unsigned char green, unsigned char blue);
    static const wxColour& GetDefaultMaskColour();
};
