/*
 * Passive controls that show one picture and report its size as their best size. The text control
 * turns its label into a masked picture, stores that as the normal picture, then takes its size
 * and shape; the panel does the same with a picture handed to it. Both therefore need the picture
 * stored before the window is resized.
 */
#include "skin/controls/skin_static.h"

#include <wx/dcmemory.h>

#include "skin/controls/skin_button_rules.h"
#include "skin/skin_description.h"
#include "skin/skin_registry.h"

namespace {

wxSize NormalSize(const wxImage& normal)
{
    return normal.IsOk() ? normal.GetSize() : wxSize(0, 0);
}

}  // namespace

// ---- wxSkinImage ----

wxSkinImage::wxSkinImage(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name)
    : wxSkinWindow(parent, id, pos, size, style, name, skin::kButton)
{
    // The label is only stored on the window; DrawCustom paints the picture alone.
    wxWindow::SetLabel(skin::StripAmpersands(label));
}

wxSkinImage::~wxSkinImage() = default;

wxSize wxSkinImage::DoGetBestSize() const
{
    return NormalSize(m_normal);
}

void wxSkinImage::DrawCustom(wxDC& dc)
{
    const wxSize size = GetSize();
    // wxImage::Scale needs a valid image and positive dimensions, and a layout may shrink the
    // window to nothing.
    if (!m_normal.IsOk() || size.x < 1 || size.y < 1)
        return;
    dc.DrawBitmap(wxBitmap(m_normal.Scale(size.x, size.y)), 0, 0, true);
}

// ---- wxSkinStaticText ----

wxIMPLEMENT_DYNAMIC_CLASS(wxSkinStaticText, wxSkinWindow);

wxSkinStaticText::wxSkinStaticText() = default;

wxSkinStaticText::wxSkinStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : wxSkinWindow(parent, id, pos, size, style, name, skin::kStaticText)
{
    // The qualified call only stores the text; Relabel then does the rendering and sizing, as in
    // SetLabel.
    wxWindow::SetLabel(label);
    Relabel();
}

wxSkinStaticText::~wxSkinStaticText() = default;

void wxSkinStaticText::SetLabel(const wxString& label)
{
    wxWindow::SetLabel(label);
    Relabel();
}

void wxSkinStaticText::Relabel()
{
    // Rendering comes first because the best size and the new window size are both read from
    // m_normal. The position is kept; an empty label gives 0 x 0.
    RenderLabel();
    InvalidateBestSize();
    SetSize(wxRect(GetPosition(), NormalSize(m_normal)));
    Refresh(true, nullptr);
}

void wxSkinStaticText::RenderLabel()
{
    const wxString label = GetLabel();
    wxMemoryDC dc;
    // Set before measuring, as the bitmap is made exactly as large as the text in this font.
    dc.SetFont(GetFont());
    const wxSize text = label.empty() ? wxSize(0, 0) : dc.GetTextExtent(label);
    if (text.x < 1 || text.y < 1) {
        // Nothing to draw: no picture (the toolkit refuses a 0 x 0 bitmap),
        // and the control shrinks to nothing.
        SetNormalImage(wxImage());
        return;
    }
    // The background is filled with this colour, which then becomes the mask, so only the glyphs
    // remain visible.
    const wxColour transparent = wxSkinRegistry::Get()->GetTransparencyColour();
    wxBitmap bitmap(text.x, text.y);
    dc.SelectObject(bitmap);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetBackground(wxBrush(transparent));
    dc.Clear();
    dc.SetTextForeground(GetForegroundColour());
    dc.DrawText(label, 0, 0);
    // The bitmap has to leave the device context before it is converted.
    dc.SelectObject(wxNullBitmap);
    wxImage image = bitmap.ConvertToImage();
    image.SetMaskColour(transparent.Red(), transparent.Green(), transparent.Blue());
    SetNormalImage(image);
    SetWindowShape(image);
}

wxSize wxSkinStaticText::DoGetBestSize() const
{
    return NormalSize(m_normal);
}

// Nothing to add: the label is already in the normal picture.
void wxSkinStaticText::DrawCustom(wxDC&) {}

// ---- wxSkinPanel ----

wxIMPLEMENT_DYNAMIC_CLASS(wxSkinPanel, wxSkinWindow);

wxSkinPanel::wxSkinPanel() = default;

wxSkinPanel::wxSkinPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : wxSkinWindow(parent, id, pos, size, style, name, skin::kPanel)
{
    SetSize(wxRect(GetPosition(), NormalSize(m_normal)));
}

wxSkinPanel::~wxSkinPanel() = default;

bool wxSkinPanel::SetPanelImage(const wxImage& image)
{
    // An invalid picture is stored too and so replaces the former one, but the window then keeps
    // its size and shape.
    SetNormalImage(image);
    InvalidateBestSize();
    if (!image.IsOk())
        return false;
    SetSize(wxRect(GetPosition(), image.GetSize()));
    return SetWindowShape(image);
}

wxSize wxSkinPanel::DoGetBestSize() const
{
    return NormalSize(m_normal);
}

void wxSkinPanel::DrawCustom(wxDC&) {}
