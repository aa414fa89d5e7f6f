/*
 * Draws a control from the pictures of its state, cuts the window to a shape and tracks the
 * pointer. Enter and leave events set the hover flag, which the next paint reads to pick a picture
 * before DrawCustom adds to the same device context. A size change rebuilds the shape from the
 * normal picture. The picture setters only store, so a caller must refresh the window, and reshape
 * it if needed, to show a new picture.
 */
#include "skin/skin_window.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "platform/platform_gui.h"
#include "skin/skin_paint.h"
#include "skin/skin_picture.h"
#include "skin/skin_registry.h"

namespace {

// True at program start: no skinned control is under the pointer yet.
bool g_resizeCursorAllowed = true;

void DrawImage(wxDC& dc, const wxImage& image)
{
    dc.DrawBitmap(wxBitmap(image), 0, 0, true);
}

}  // namespace

wxIMPLEMENT_ABSTRACT_CLASS(wxSkinWindow, wxWindow);

// A subclass that handles one of these events in its own table must Skip it for the handler here
// to run.
wxBEGIN_EVENT_TABLE(wxSkinWindow, wxWindow)
    EVT_ERASE_BACKGROUND(wxSkinWindow::OnEraseBackground)
    EVT_PAINT(wxSkinWindow::OnPaint)
    EVT_SIZE(wxSkinWindow::OnSize)
    EVT_ENTER_WINDOW(wxSkinWindow::OnEnter)
    EVT_LEAVE_WINDOW(wxSkinWindow::OnLeave)
wxEND_EVENT_TABLE()

wxSkinWindow::wxSkinWindow() = default;

wxSkinWindow::wxSkinWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name, int32_t kind)
    : wxWindow(parent, id, pos, size, style, name), m_kind(kind)
{
    // The subclass is not constructed yet, so virtual calls on this window reach wxSkinWindow's
    // versions, and the pure DrawCustom must not be called.
    wxSkinRegistry::Get()->ApplyDefaultLook(this);
}

wxSkinWindow::~wxSkinWindow() = default;

void wxSkinWindow::SetNormalImage(const wxImage& image)
{
    // IsSameAs compares the shared data, not pixels: the same file loaded twice counts as two
    // pictures.
    if (!m_normal.IsSameAs(image))
        m_normal = image;
}

void wxSkinWindow::SetPressedImage(const wxImage& image)
{
    if (!m_pressed.IsSameAs(image))
        m_pressed = image;
}

void wxSkinWindow::SetOverImage(const wxImage& image)
{
    if (!m_over.IsSameAs(image))
        m_over = image;
}

void wxSkinWindow::SetDisabledImage(const wxImage& image)
{
    if (!m_disabled.IsSameAs(image))
        m_disabled = image;
}

bool wxSkinWindow::SetWindowShape(const wxRegion& region)
{
    if (region.IsEmpty())
        return platform::SetChildWindowShape(this, region);
    // The region is in client coordinates; the window system shapes the
    // whole window, border included.
    const wxPoint origin = ClientToScreen(wxPoint(0, 0)) - GetScreenPosition();
    // Offset changes this copy, not the caller's region. With a 2-pixel border, client point (0,
    // 0) becomes (2, 2).
    wxRegion shape(region);
    shape.Offset(origin.x, origin.y);
    return platform::SetChildWindowShape(this, shape);
}

bool wxSkinWindow::SetWindowShape(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return false;
    return SetWindowShape(wxRegion(bitmap));
}

bool wxSkinWindow::SetWindowShape(const wxImage& image)
{
    if (!image.IsOk())
        return false;
    wxImage masked = image;
    if (masked.HasAlpha()) {
        masked.ConvertAlphaToMask(128);
        // The toolkit unshares the data it converts; the slots that held the
        // image take the masked one, as if the data had been converted in place.
        wxImage* slots[] = {&m_normal, &m_pressed, &m_over, &m_disabled};
        for (wxImage* slot : slots)
            if (slot->IsSameAs(image))
                *slot = masked;
    }
    return SetWindowShape(skin::RegionOfMask(masked));
}

bool wxSkinWindow::IsResizeCursorAllowed()
{
    return g_resizeCursorAllowed;
}

void wxSkinWindow::SetResizeCursorAllowed(bool allowed)
{
    g_resizeCursorAllowed = allowed;
}

void wxSkinWindow::OnEraseBackground(wxEraseEvent&)
{
    // The paint covers everything; erasing first would flicker.
}

void wxSkinWindow::OnPaint(wxPaintEvent&)
{
    skin::BufferedPaint paint(this);
    if (!paint.IsOk())
        return;
    wxDC& dc = paint.Dc();
    if (m_scale) {
        const wxSize size = GetSize();
        const wxImage* chosen = nullptr;
        // Hover wins even over the disabled state; an enabled control without a normal picture
        // falls back to the disabled one.
        if (m_hover && m_over.IsOk())
            chosen = &m_over;
        else if (IsEnabled() && m_normal.IsOk())
            chosen = &m_normal;
        else if (m_disabled.IsOk())
            chosen = &m_disabled;
        if (chosen && size.x > 0 && size.y > 0)
            DrawImage(dc, chosen->Scale(size.x, size.y));
    } else {
        if (m_hover && m_over.IsOk())
            DrawImage(dc, m_over);
        // Unscaled, the state picture is drawn over the hover picture, which shows only where the
        // former leaves it uncovered.
        if (IsEnabled() && m_normal.IsOk())
            DrawImage(dc, m_normal);
        else if (m_disabled.IsOk())
            DrawImage(dc, m_disabled);
    }
    DrawCustom(dc);
}

void wxSkinWindow::OnSize(wxSizeEvent&)
{
    if (!m_normal.IsOk())
        return;
    const wxSize size = GetSize();
    if (size.x < 1 || size.y < 1)
        return;
    // The shape comes from the bitmap's mask; without one it is the full rectangle.
    SetWindowShape(wxBitmap(m_normal.Scale(size.x + 1, size.y + 1)));
}

void wxSkinWindow::OnEnter(wxMouseEvent&)
{
    g_resizeCursorAllowed = false;
    SetCursor(wxCursor(wxCURSOR_ARROW));
    m_hover = true;
    // A subclass whose DrawCustom depends on hover must refresh itself on entry when there is no
    // over picture.
    if (m_over.IsOk())
        Refresh(true, nullptr);
}

void wxSkinWindow::OnLeave(wxMouseEvent&)
{
    g_resizeCursorAllowed = true;
    m_hover = false;
    Refresh(true, nullptr);
}
