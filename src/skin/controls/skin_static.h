#pragma once
// The passive skinned controls: a picture, a text shaped to its glyphs, and
// a plain surface sized to its background picture.

#include <wx/image.h>

#include "skin/skin_tool.h"
#include "skin/skin_window.h"

// Fixed artwork (title bars, icons, caption pictures). The owner sets the
// picture with SetNormalImage and sizes the control, usually to the picture.
class wxSkinImage : public wxSkinWindow, public wxSkinTool {
public:
    wxSkinImage(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = "wxSkinImage");
    ~wxSkinImage() override;

protected:
    wxSize DoGetBestSize() const override;
    // The picture stretched over the whole window, on top of the state
    // picture whatever the hover or enabled state.
    void DrawCustom(wxDC& dc) override;
};

class wxSkinStaticText : public wxSkinWindow {
public:
    wxSkinStaticText();
    wxSkinStaticText(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                     const wxString& name = "wxSkinStaticText");
    ~wxSkinStaticText() override;

    // Renders the new label and takes its size; font and colour changes show
    // from the next label on.
    void SetLabel(const wxString& label) override;
    void RenderLabel();

protected:
    wxSize DoGetBestSize() const override;
    void DrawCustom(wxDC& dc) override;

private:
    void Relabel();

    wxDECLARE_DYNAMIC_CLASS(wxSkinStaticText);
};

class wxSkinPanel : public wxSkinWindow {
public:
    wxSkinPanel();
    wxSkinPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "wxSkinPanel");
    ~wxSkinPanel() override;

    // Takes the picture's size and shape; false for an invalid picture or
    // when the window system refused the shape.
    bool SetPanelImage(const wxImage& image);

protected:
    wxSize DoGetBestSize() const override;
    void DrawCustom(wxDC& dc) override;

    wxDECLARE_DYNAMIC_CLASS(wxSkinPanel);
};
