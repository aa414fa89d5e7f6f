#pragma once
// The one-picture skinned frame: the picture is the frame, its transparent
// pixels cut the outline; it is moved, never resized by the user.

#include "skin/frames/skin_frame_base.h"

class wxSkinSimpleFrame : public wxSkinFrameBase {
public:
    wxSkinSimpleFrame();
    // An invalid picture gives a 1 x 1 black frame until the skin arrives.
    wxSkinSimpleFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture = wxImage(),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);
    ~wxSkinSimpleFrame() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture = wxImage(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);

    // The picture as loaded (the source of every rescale) and the one shown.
    void SetSourceImage(const wxImage& picture) { m_source = picture; }
    void SetCurrentImage(const wxImage& picture) { m_current = picture; }
    const wxImage& GetSourceImage() const { return m_source; }
    const wxImage& GetCurrentImage() const { return m_current; }

    // The shown picture becomes the source scaled to width x height, and the
    // frame takes its outline; nothing without a source.
    void ScaleTo(int width, int height);

    // The part of the picture that the layout content occupies.
    void SetClientArea(const wxRect& area) { m_clientArea = area; }
    const wxRect& GetClientArea() const { return m_clientArea; }

    bool SetClientSizer(wxSizer* sizer) override;
    void UpdateBorders() override;

    virtual void PaintFrame();

private:
    void OnPaint(wxPaintEvent& event);

    wxImage m_current;
    wxImage m_source;
    wxRect m_clientArea;

    wxDECLARE_DYNAMIC_CLASS(wxSkinSimpleFrame);
    wxDECLARE_EVENT_TABLE();
};
