/*
 * Builds the frame's picture from eight border pieces and an optional body, cuts the window to it
 * and paints it with the title on top. Setting a piece only stores it and raises a version number;
 * the next size event composes again if the size or that version has changed. Painting draws the
 * finished picture from a cached bitmap. The content sits in a sizer whose spacers match the
 * border pieces, so the pieces must be set before the client sizer, and the spacers updated after
 * the pieces change.
 */
#include "skin/frames/skin_frame.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>

#include "skin/controls/skin_buttons.h"
#include "skin/frames/frame_geometry.h"
#include "skin/skin_paint.h"
#include "skin/skin_registry.h"

namespace {

skin::PieceSize SizeOf(const wxImage& picture)
{
    return picture.IsOk() ? skin::PieceSize{picture.GetWidth(), picture.GetHeight()} : skin::PieceSize{};
}

void MaskAlpha(wxImage& picture)
{
    // A window shape knows only inside and outside, so partial transparency is reduced to a mask:
    // alpha below 128 becomes transparent, the rest opaque.
    if (picture.IsOk() && picture.HasAlpha())
        picture.ConvertAlphaToMask(128);
}

// Scaled to the rectangle, with its mask; nothing for an empty rectangle.
void DrawPiece(wxDC& dc, const wxImage& picture, const skin::Rect& at)
{
    if (!picture.IsOk() || at.width < 1 || at.height < 1)
        return;
    // A piece already at its target size, as the corners are, is used without scaling.
    const wxImage sized = picture.GetWidth() == at.width && picture.GetHeight() == at.height
                              ? picture
                              : picture.Scale(at.width, at.height);
    dc.DrawBitmap(wxBitmap(sized), at.x, at.y, true);
}

wxSizerItem* SpacerAt(wxSizer* sizer, size_t index)
{
    // Null for a missing sizer, an index past the end or an item that is no spacer; SetSquare
    // ignores null, so the two can be chained unchecked.
    if (!sizer || index >= sizer->GetItemCount())
        return nullptr;
    wxSizerItem* item = sizer->GetItem(index);
    return item && item->IsSpacer() ? item : nullptr;
}

void SetSquare(wxSizerItem* spacer, int side)
{
    if (spacer)
        spacer->AssignSpacer(wxSize(side, side));
}

// The frame's sizer as SetClientSizer builds it: a spacer, a horizontal row
// of spacer, content and spacer, and a spacer (or a bottom sizer).
wxBoxSizer* BorderRow(wxSizer* outer)
{
    // Returns the middle row only if the sizer has the expected shape; otherwise null, and
    // UpdateBorders leaves the layout alone.
    if (!outer || outer->GetItemCount() < 2)
        return nullptr;
    wxSizerItem* row = outer->GetItem(size_t{1});
    auto* box = row && row->IsSizer() ? dynamic_cast<wxBoxSizer*>(row->GetSizer()) : nullptr;
    return box && box->GetOrientation() == wxHORIZONTAL && box->GetItemCount() == 3 ? box : nullptr;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(wxSkinFrame, wxSkinFrameBase);

wxBEGIN_EVENT_TABLE(wxSkinFrame, wxSkinFrameBase)
    EVT_PAINT(wxSkinFrame::OnPaint)
    EVT_SIZE(wxSkinFrame::OnSize)
wxEND_EVENT_TABLE()

wxSkinFrame::wxSkinFrame()
{
    m_resizable = true;
}

wxSkinFrame::wxSkinFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture,
                         const wxPoint& pos, const wxSize& size, long style, const wxString& name)
{
    m_resizable = true;
    Create(parent, id, title, picture, pos, size, style, name);
}

wxSkinFrame::~wxSkinFrame() = default;

bool wxSkinFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture,
                         const wxPoint& pos, const wxSize& size, long style, const wxString& name)
{
    if (!wxSkinFrameBase::Create(parent, id, title, pos, size, style, name))
        return false;
    // Without a valid picture a blank 1 x 1 image stands in, so that the client size and the shape
    // have something to work on. The client area takes the picture's size here, whatever size was
    // passed in.
    m_composed = picture.IsOk() ? picture : wxImage(1, 1, true);
    m_composedBitmap = wxBitmap();
    SetClientSize(m_composed.GetSize());
    SetShapeFromImage(m_composed);
    return true;
}

void wxSkinFrame::SetTopImage(const wxImage& picture)
{
    // The raised version makes the next size event compose again even at an unchanged size; the
    // setter itself neither composes nor repaints.
    ++m_piecesVersion;
    m_top = picture;
    // Provisional: Compose replaces it with the width of the stretched strip.
    m_titleBar.width = picture.IsOk() ? picture.GetWidth() : 0;
}

void wxSkinFrame::SetTopLeftImage(const wxImage& picture)
{
    ++m_piecesVersion;
    m_topLeft = picture;
    MaskAlpha(m_topLeft);
}

void wxSkinFrame::SetTopRightImage(const wxImage& picture)
{
    ++m_piecesVersion;
    m_topRight = picture;
    MaskAlpha(m_topRight);
}

void wxSkinFrame::SetBottomImage(const wxImage& picture)
{
    ++m_piecesVersion;
    m_bottom = picture;
    MaskAlpha(m_bottom);
}

void wxSkinFrame::SetBottomLeftImage(const wxImage& picture)
{
    ++m_piecesVersion;
    m_bottomLeft = picture;
    MaskAlpha(m_bottomLeft);
}

void wxSkinFrame::SetBottomRightImage(const wxImage& picture)
{
    ++m_piecesVersion;
    m_bottomRight = picture;
    MaskAlpha(m_bottomRight);
}

void wxSkinFrame::SetLeftImage(const wxImage& picture)
{
    ++m_piecesVersion;
    m_left = picture;
    MaskAlpha(m_left);
}

void wxSkinFrame::SetRightImage(const wxImage& picture)
{
    ++m_piecesVersion;
    m_right = picture;
    MaskAlpha(m_right);
}

void wxSkinFrame::SetBodyImage(const wxImage& picture)
{
    ++m_piecesVersion;
    m_body = picture;
    MaskAlpha(m_body);
}

void wxSkinFrame::SetBoxRelations(int32_t close, int32_t minimize, int32_t maximize)
{
    // The buttons are moved only while composing, so new relations need a fresh composition just
    // as new pieces do.
    ++m_piecesVersion;
    m_closeRelation = close;
    m_minimizeRelation = minimize;
    m_maximizeRelation = maximize;
}

void wxSkinFrame::ShowTitle(bool show)
{
    m_showTitle = show;
    Refresh(true, nullptr);
}

bool wxSkinFrame::HasBorderPieces() const
{
    // The body picture is not required; without it the middle keeps the transparency colour.
    return m_top.IsOk() && m_topLeft.IsOk() && m_topRight.IsOk() && m_bottom.IsOk() && m_bottomLeft.IsOk() &&
           m_bottomRight.IsOk() && m_left.IsOk() && m_right.IsOk();
}

void wxSkinFrame::MoveRelatedBox(wxSkinButton* box, int32_t relation, int32_t& skinX, int topMid)
{
    if (!box || relation != skin::kRelateTop)
        return;
    const wxPoint at = box->GetPosition();
    // The x from the skin is remembered at the first move, with -1 meaning not yet taken. Later
    // moves start from it and not from the current position, so repeated resizing does not add up
    // shifts.
    if (skinX == -1)
        skinX = at.x;
    box->Move(skin::RelatedButtonX(topMid, skinX, m_top.GetWidth(), m_topLeft.GetWidth()), at.y);
}

bool wxSkinFrame::Compose(int width, int height)
{
    // On false the former picture, size hints and buttons stay as they were.
    if (!HasBorderPieces() || width < 1 || height < 1)
        return false;
    const skin::BorderPieces pieces{SizeOf(m_top),        SizeOf(m_topLeft),     SizeOf(m_topRight),
                                    SizeOf(m_bottom),     SizeOf(m_bottomLeft),  SizeOf(m_bottomRight),
                                    SizeOf(m_left),       SizeOf(m_right)};
    const skin::NinePieceLayout layout = skin::LayOutNinePieces(pieces, width, height);
    SetSizeHints(layout.minWidth, layout.minHeight);

    const wxColour clear = wxSkinRegistry::Get()->GetTransparencyColour();
    // At 24 bits the canvas has no alpha channel, so transparency rests on the clear colour, which
    // is made the mask at the end.
    wxBitmap canvas(width, height, 24);
    wxMemoryDC dc(canvas);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetBackground(wxBrush(clear));
    dc.Clear();

    // The body goes first so that border pieces overlapping it are drawn over it.
    DrawPiece(dc, m_body, layout.body);
    DrawPiece(dc, m_topLeft, layout.topLeft);
    DrawPiece(dc, m_top, layout.top);
    DrawPiece(dc, m_topRight, layout.topRight);

    // The title bar follows the stretched strip in x and width, so PaintFrame places the title for
    // the new size; its y and height are untouched.
    m_titleBar.x = m_topLeft.GetWidth();
    m_titleBar.width = layout.topMid;
    MoveRelatedBox(m_closeBox, m_closeRelation, m_closeSkinX, layout.topMid);
    MoveRelatedBox(m_maximizeBox, m_maximizeRelation, m_maximizeSkinX, layout.topMid);
    MoveRelatedBox(m_minimizeBox, m_minimizeRelation, m_minimizeSkinX, layout.topMid);

    DrawPiece(dc, m_bottomLeft, layout.bottomLeft);
    DrawPiece(dc, m_bottom, layout.bottom);
    DrawPiece(dc, m_bottomRight, layout.bottomRight);
    DrawPiece(dc, m_left, layout.left);
    DrawPiece(dc, m_right, layout.right);

    // The canvas must be released by the device context before it is converted.
    dc.SelectObject(wxNullBitmap);
    m_composed = canvas.ConvertToImage();
    m_composed.SetMaskColour(clear.Red(), clear.Green(), clear.Blue());
    // Drops the bitmap of the former picture; PaintFrame makes a new one from m_composed.
    m_composedBitmap = wxBitmap();
    // Composed by hand: the next size event composes again.
    m_composedSize = wxDefaultSize;
    return true;
}

void wxSkinFrame::Recompose()
{
    const wxSize client = GetClientSize();
    // Showing a window and laying it out send size events at the size it
    // already has: the picture and the shape stay.
    const bool same = client == m_composedSize && m_piecesVersion == m_composedVersion;
    if (!same && Compose(client.x, client.y)) {
        SetShapeFromImage(m_composed);
        // Recorded after Compose, which resets the size itself. If Compose fails the old values
        // stay, so the next size event tries again.
        m_composedSize = client;
        m_composedVersion = m_piecesVersion;
    }
    // Done even when the picture is kept, since the sizer still has to place the content.
    Refresh(true, nullptr);
    Layout();
}

void wxSkinFrame::OnSize(wxSizeEvent& event)
{
    Recompose();
    // Lets the other size handlers see the event as well.
    event.Skip();
}

bool wxSkinFrame::SetClientSizer(wxSizer* sizer)
{
    // The spacers are measured from the pieces, so these must be set by now. On false the sizer
    // has not been taken over and stays with the caller.
    if (!HasBorderPieces() || !sizer)
        return false;
    auto* outer = new wxBoxSizer(wxVERTICAL);
    // A square of the border's thickness: the side along the sizer's direction makes the border,
    // the other only counts towards the minimum size.
    outer->Add(m_top.GetHeight(), m_top.GetHeight());
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_left.GetWidth(), m_left.GetWidth());
    // The only stretching item of the row: the content takes all the space the two side spacers
    // leave.
    row->Add(sizer, 1, wxEXPAND);
    row->Add(m_right.GetWidth(), m_right.GetWidth());
    outer->Add(row, 1, wxEXPAND);
    outer->Add(m_bottom.GetHeight(), m_bottom.GetHeight());
    // True deletes the former sizer together with the sizers nested in it, so the content sizer
    // must not still belong to it.
    SetSizer(outer, true);
    Layout();
    return true;
}

bool wxSkinFrame::SetBottomSizer(wxSizer* sizer)
{
    wxSizer* outer = GetSizer();
    if (!outer || !sizer)
        return false;
    // Index 2 holds the bottom spacer or an earlier bottom sizer. Remove destroys a sizer it takes
    // out, so the one passed in must not be the one already there.
    if (outer->GetItemCount() >= 3)
        outer->Remove(2);
    // Leaves the width free but keeps the row at least as high as the bottom border.
    sizer->SetMinSize(wxSize(-1, m_bottom.IsOk() ? m_bottom.GetHeight() : 0));
    // Appended even to a sizer of another shape: the frame owns it either way.
    outer->Add(sizer, 0, wxEXPAND);
    Layout();
    return true;
}

void wxSkinFrame::UpdateBorders()
{
    wxSizer* outer = GetSizer();
    wxBoxSizer* row = BorderRow(outer);
    if (!HasBorderPieces() || !row)
        return;
    SetSquare(SpacerAt(outer, 0), m_top.GetHeight());
    SetSquare(SpacerAt(row, 0), m_left.GetWidth());
    SetSquare(SpacerAt(row, 2), m_right.GetWidth());
    // After SetBottomSizer this place holds a sizer, not a spacer; SpacerAt then gives null and
    // the row is left as it is.
    SetSquare(SpacerAt(outer, 2), m_bottom.GetHeight());
    Layout();
}

void wxSkinFrame::OnPaint(wxPaintEvent&)
{
    PaintFrame();
}

void wxSkinFrame::PaintFrame()
{
    skin::BufferedPaint paint(this);
    if (!paint.IsOk())
        return;
    wxDC& dc = paint.Dc();
    dc.SetBackground(wxBrush(wxSkinRegistry::Get()->GetTransparencyColour()));
    dc.Clear();
    if (m_composed.IsOk()) {
        // Made once per picture: every paint of the frame draws it.
        if (!m_composedBitmap.IsOk())
            m_composedBitmap = wxBitmap(m_composed);
        dc.DrawBitmap(m_composedBitmap, 0, 0, true);
    }
    // The title in the frame's own font, so that the skin's title font
    // shows.
    const wxString title = GetTitle();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Measured after the font is set, because the title's place depends on its width and height in
    // that font.
    const wxSize text = dc.GetTextExtent(title);
    const skin::Rect bar{m_titleBar.x, m_titleBar.y, m_titleBar.width, m_titleBar.height};
    // Drawn at each paint and not into the composed picture, so a changed title needs a repaint
    // but no new composition.
    if (m_showTitle && !title.empty())
        dc.DrawText(title, skin::TitleX(m_titlePlacement, bar, text.x), skin::FrameTitleY(bar, text.y));
}
