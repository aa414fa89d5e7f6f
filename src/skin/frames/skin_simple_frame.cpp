/*
 * A frame that takes its outline from a single picture. The source picture is kept unscaled, while
 * the current one is drawn, shapes the window and gives the measure for the borders. Client
 * content sits in a vertical sizer of top spacer, middle row and bottom spacer, the row holding
 * left spacer, content and right spacer; the border update relies on exactly that arrangement.
 */
#include "skin/frames/skin_simple_frame.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "skin/frames/frame_geometry.h"

namespace {

// The picture must be valid, which both callers check first.
skin::BorderSides SidesFor(const wxRect& area, const wxImage& picture)
{
    return skin::SimpleFrameBorders(skin::Rect{area.x, area.y, area.width, area.height}, picture.GetWidth(),
                                    picture.GetHeight());
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(wxSkinSimpleFrame, wxSkinFrameBase);

// Size events take the toolkit frame's own handling (the sizer is laid out).
wxBEGIN_EVENT_TABLE(wxSkinSimpleFrame, wxSkinFrameBase)
    EVT_PAINT(wxSkinSimpleFrame::OnPaint)
wxEND_EVENT_TABLE()

wxSkinSimpleFrame::wxSkinSimpleFrame() = default;

wxSkinSimpleFrame::wxSkinSimpleFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxImage& picture, const wxPoint& pos, const wxSize& size, long style,
                                     const wxString& name)
{
    Create(parent, id, title, picture, pos, size, style, name);
}

wxSkinSimpleFrame::~wxSkinSimpleFrame() = default;

bool wxSkinSimpleFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture,
                               const wxPoint& pos, const wxSize& size, long style, const wxString& name)
{
    if (!wxSkinFrameBase::Create(parent, id, title, pos, size, style, name))
        return false;
    // Without a valid picture a black 1 x 1 image stands in, so the client size below is never 0.
    m_current = picture.IsOk() ? picture : wxImage(1, 1, true);
    // Copied before the shaping, which may turn the alpha channel of m_current into a mask; the
    // source keeps its alpha.
    m_source = m_current;
    SetClientSize(m_current.GetSize());
    SetShapeFromImage(m_current);
    return true;
}

void wxSkinSimpleFrame::ScaleTo(int width, int height)
{
    if (!m_source.IsOk() || width < 1 || height < 1)
        return;
    // Scaled from the source each time, so shrinking 200 x 100 to 20 x 10 and growing it back
    // loses no detail. The window's own size is left to the caller.
    m_current = m_source.Scale(width, height);
    SetShapeFromImage(m_current);
}

bool wxSkinSimpleFrame::SetClientSizer(wxSizer* sizer)
{
    if (!m_current.IsOk() || !sizer)
        return false;
    const skin::BorderSides sides = SidesFor(m_clientArea, m_current);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    // Spacers are squares: a top border of 24 adds a 24 x 24 item, of which the vertical sizer
    // uses the height.
    outer->Add(sides.top, sides.top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(sides.left, sides.left);
    row->Add(sizer, 1, wxEXPAND);
    row->Add(sides.right, sides.right);
    outer->Add(row, 1, wxEXPAND);
    outer->Add(sides.bottom, sides.bottom);
    // Deletes the previous sizer together with the sizers nested in it.
    SetSizer(outer, true);
    Layout();
    return true;
}

void wxSkinSimpleFrame::UpdateBorders()
{
    wxSizer* outer = GetSizer();
    // Any sizer not built like the one in SetClientSizer() is left untouched.
    if (!m_current.IsOk() || !outer || outer->GetItemCount() != 3)
        return;
    wxSizerItem* rowItem = outer->GetItem(size_t{1});
    auto* row = rowItem && rowItem->IsSizer() ? dynamic_cast<wxBoxSizer*>(rowItem->GetSizer()) : nullptr;
    if (!row || row->GetOrientation() != wxHORIZONTAL || row->GetItemCount() != 3)
        return;
    const skin::BorderSides sides = SidesFor(m_clientArea, m_current);
    const auto square = [](wxSizerItem* item, int side) {
        // Only spacers are changed; AssignSpacer() would replace whatever else the item held.
        if (item && item->IsSpacer())
            item->AssignSpacer(wxSize(side, side));
    };
    square(outer->GetItem(size_t{0}), sides.top);
    square(row->GetItem(size_t{0}), sides.left);
    square(row->GetItem(size_t{2}), sides.right);
    square(outer->GetItem(size_t{2}), sides.bottom);
    Layout();
}

void wxSkinSimpleFrame::OnPaint(wxPaintEvent&)
{
    PaintFrame();
}

void wxSkinSimpleFrame::PaintFrame()
{
    // wxWidgets wants a wxPaintDC made in every paint handler, even if nothing is drawn, so this
    // must run from a paint event.
    wxPaintDC dc(this);
    if (m_current.IsOk())
        dc.DrawBitmap(wxBitmap(m_current), 0, 0, true);
    dc.SetTextForeground(GetForegroundColour());
    // The font has to be set before GetTextExtent(), which measures with the DC's current font.
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString title = GetTitle();
    const wxSize text = dc.GetTextExtent(title);
    const skin::Rect bar{m_titleBar.x, m_titleBar.y, m_titleBar.width, m_titleBar.height};
    dc.DrawText(title, skin::TitleX(m_titlePlacement, bar, text.x), skin::SimpleFrameTitleY(bar, text.y));
}
