#pragma once
// The base of every skinned control: a plain child window that paints
// itself from four state pictures and shapes itself to its normal picture.

#include <cstdint>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/region.h>
#include <wx/window.h>

class wxDC;

class wxSkinWindow : public wxWindow {
public:
    wxSkinWindow();
    wxSkinWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name, int32_t kind);
    ~wxSkinWindow() override;

    void SetNormalImage(const wxImage& image);
    void SetPressedImage(const wxImage& image);
    void SetOverImage(const wxImage& image);
    void SetDisabledImage(const wxImage& image);

    const wxImage& GetNormalImage() const { return m_normal; }
    const wxImage& GetPressedImage() const { return m_pressed; }
    const wxImage& GetOverImage() const { return m_over; }
    const wxImage& GetDisabledImage() const { return m_disabled; }

    // True when the window system accepted the shape. An empty region
    // removes the shape.
    bool SetWindowShape(const wxRegion& region);
    bool SetWindowShape(const wxBitmap& bitmap);
    // An alpha channel becomes a mask first, on the shared image data.
    bool SetWindowShape(const wxImage& image);

    int32_t GetKind() const { return m_kind; }
    bool IsHovered() const { return m_hover; }

    // Process-wide: cleared while the pointer is over a skinned control; the
    // skinned frames show their resize cursors only while it is set.
    static bool IsResizeCursorAllowed();
    static void SetResizeCursorAllowed(bool allowed);

protected:
    // Draws what the control adds over its state picture, with `dc` only.
    virtual void DrawCustom(wxDC& dc) = 0;

    bool m_hover = false;
    wxImage m_normal;
    wxImage m_pressed;
    wxImage m_over;
    wxImage m_disabled;
    int32_t m_kind = -1;
    bool m_scale = true;

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    wxDECLARE_ABSTRACT_CLASS(wxSkinWindow);
    wxDECLARE_EVENT_TABLE();
};
