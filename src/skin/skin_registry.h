#pragma once
// The skin engine's single instance: reads skin descriptions into tables of
// definitions, keeps the windows the program registers by name, and applies
// the definitions to those windows.

#include <cstdint>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/string.h>

#include "skin/skin_description.h"

class wxWindow;
class wxSkinWindow;

class wxSkinRegistry {
public:
    // The first call creates the instance (and registers the image handlers
    // and the zip archive handler of the virtual file system).
    static wxSkinRegistry* Get();
    static void Destroy();

    wxSkinRegistry(const wxSkinRegistry&) = delete;
    wxSkinRegistry& operator=(const wxSkinRegistry&) = delete;

    // Whether LoadPicture gives pictures their masks (alpha below 128, or the
    // transparency colour).
    void SetMaskPictures(bool mask) { m_maskPictures = mask; }

    // `location` is a virtual-file-system location or a native path.
    bool LoadSkin(const wxString& location);

    // False (and nothing changes) when the name is taken.
    bool RegisterWindow(const wxString& name, wxWindow* window);

    void ApplySkins();
    // For a window registered after ApplySkins (made later, on demand).
    void ApplySkinTo(const wxString& name);
    void ApplyDefaultLook(wxSkinWindow* window);
    wxImage LoadPicture(const wxString& location) const;
    wxColour GetTransparencyColour() const;

    // The toolkit font of a title-font definition; the system font when the
    // description named none.
    static wxFont MakeFont(const wxSkinFontDef& def);

    const wxSkinDescription& GetDescription() const { return m_description; }
    const wxString& GetBasePrefix() const { return m_description.basePrefix; }
    const wxSkinHeader& GetHeader() const { return m_description.header; }
    wxWindow* FindWindow(const wxString& name) const;
    // Every registered window by name (the layout step places the ones its
    // layout text names).
    const wxSkinTable<wxWindow*>& GetWindows() const { return m_windows; }

    // The frame half of ApplySkins lives with the skinned frames, which
    // build on this library; they hand it over here. Process-wide: it
    // outlives Destroy. Without it a frame definition changes nothing.
    using SimpleFrameApplier = bool (*)(wxSkinRegistry&, wxWindow*, const wxSkinSimpleFrameDef&);
    using FrameApplier = bool (*)(wxSkinRegistry&, wxWindow*, const wxSkinFrameDef&);
    static void SetFrameAppliers(SimpleFrameApplier simpleFrame, FrameApplier frame);

private:
    wxSkinRegistry();
    ~wxSkinRegistry() = default;

    // Both return false when the window is not a frame of the right kind;
    // the window is then left alone.
    void Apply(const wxString& name, wxWindow* window);
    bool ApplySimpleFrame(wxWindow* window, const wxSkinSimpleFrameDef& def);
    bool ApplyFrame(wxWindow* window, const wxSkinFrameDef& def);
    void ApplyWidget(wxWindow* window, const wxSkinWidgetDef& def);
    static void ApplyPlacement(wxWindow* window, const wxSkinPlacement& placement);

    wxSkinDescription m_description;
    wxSkinTable<wxWindow*> m_windows;
    bool m_maskPictures = true;

    static wxSkinRegistry* ms_instance;
    static SimpleFrameApplier ms_simpleFrameApplier;
    static FrameApplier ms_frameApplier;
};
