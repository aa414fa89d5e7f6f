#include "skin/frames/skin_frame_base.h"

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/menu.h>
#include <wx/region.h>
#include <wx/utils.h>

#include "platform/platform_gui.h"
#include "skin/controls/skin_buttons.h"
#include "skin/frames/frame_geometry.h"
#include "skin/frames/skin_frame_apply.h"
#include "skin/skin_picture.h"
#include "skin/skin_window.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxSkinFrameBase, wxFrame);

wxBEGIN_EVENT_TABLE(wxSkinFrameBase, wxFrame)
    EVT_ERASE_BACKGROUND(wxSkinFrameBase::OnEraseBackground)
    EVT_LEFT_DOWN(wxSkinFrameBase::OnLeftDown)
    EVT_RIGHT_DOWN(wxSkinFrameBase::OnRightDown)
    EVT_LEFT_UP(wxSkinFrameBase::OnLeftUp)
    EVT_MOTION(wxSkinFrameBase::OnMotion)
    EVT_MOUSE_CAPTURE_LOST(wxSkinFrameBase::OnCaptureLost)
    EVT_MENU(wxID_CLOSE_FRAME, wxSkinFrameBase::OnCloseCommand)
    EVT_BUTTON(wxID_CLOSE_FRAME, wxSkinFrameBase::OnCloseCommand)
    EVT_MENU(wxID_ICONIZE_FRAME, wxSkinFrameBase::OnMinimizeCommand)
    EVT_BUTTON(wxID_ICONIZE_FRAME, wxSkinFrameBase::OnMinimizeCommand)
    EVT_MENU(wxID_MAXIMIZE_FRAME, wxSkinFrameBase::OnMaximizeCommand)
    EVT_BUTTON(wxID_MAXIMIZE_FRAME, wxSkinFrameBase::OnMaximizeCommand)
wxEND_EVENT_TABLE()

wxSkinFrameBase::wxSkinFrameBase() : m_titlePlacement(skin::kTitleLeft)
{
    skin::InstallFrameApplier();
}

wxSkinFrameBase::wxSkinFrameBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style, const wxString& name)
    : m_titlePlacement(skin::kTitleLeft)
{
    skin::InstallFrameApplier();
    Create(parent, id, title, pos, size, style, name);
}

wxSkinFrameBase::~wxSkinFrameBase() = default;

bool wxSkinFrameBase::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
{
    // Resizable for the window system whatever the caller asks: the frame
    // sets its own size from its pictures and its resize drags.
    style = (style & ~wxBORDER_MASK) | wxBORDER_NONE | wxRESIZE_BORDER | wxFRAME_SHAPED;
    if (!wxFrame::Create(parent, id, title, pos, size, style, name))
        return false;
    platform::AllowWindowManagerActions(this);
    // Only a sizer is laid out: a frame whose sole child is a title-bar
    // button must not have it stretched over the whole frame.
    SetAutoLayout(true);
    return true;
}

void wxSkinFrameBase::SetTitle(const wxString& title)
{
    wxFrame::SetTitle(title);
    Refresh(true, nullptr);
}

void wxSkinFrameBase::OnFrameMoving(wxPoint&, wxPoint&) {}

void wxSkinFrameBase::OnFrameResized() {}

void wxSkinFrameBase::OnCloseBox()
{
    Close(false);
}

void wxSkinFrameBase::CloseLikeCloseBox()
{
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (!event.CanVeto()) {
            event.Skip();
            return;
        }
        event.Veto();
        OnCloseBox();
    });
}

void wxSkinFrameBase::OnMinimizeBox()
{
    Iconize(true);
    OnFrameResized();
}

void wxSkinFrameBase::OnMaximizeChanged(bool) {}

bool wxSkinFrameBase::SetClientSizer(wxSizer*)
{
    return false;
}

void wxSkinFrameBase::UpdateBorders() {}

void wxSkinFrameBase::SetBox(wxSkinButton*& box, wxWindowID id, int x, int y, const wxImage& picture)
{
    if (!picture.IsOk()) {
        if (box)
            box->Destroy();
        box = nullptr;
        return;
    }
    const wxSize size = picture.GetSize();
    if (box)
        box->SetSize(x, y, size.x, size.y);
    else
        box = new wxSkinButton(this, id, wxEmptyString, wxPoint(x, y), size, wxNO_BORDER, "wxSkinButton");
    box->SetNormalImage(picture);
}

void wxSkinFrameBase::SetCloseBox(int x, int y, const wxImage& picture)
{
    SetBox(m_closeBox, wxID_CLOSE_FRAME, x, y, picture);
}

void wxSkinFrameBase::SetMinimizeBox(int x, int y, const wxImage& picture)
{
    SetBox(m_minimizeBox, wxID_ICONIZE_FRAME, x, y, picture);
}

void wxSkinFrameBase::SetMaximizeBox(int x, int y, const wxImage& picture)
{
    SetBox(m_maximizeBox, wxID_MAXIMIZE_FRAME, x, y, picture);
}

void wxSkinFrameBase::SetCloseBoxOver(const wxImage& picture)
{
    if (m_closeBox)
        m_closeBox->SetOverImage(picture);
}

void wxSkinFrameBase::SetCloseBoxPressed(const wxImage& picture)
{
    if (m_closeBox)
        m_closeBox->SetPressedImage(picture);
}

void wxSkinFrameBase::SetMinimizeBoxOver(const wxImage& picture)
{
    if (m_minimizeBox)
        m_minimizeBox->SetOverImage(picture);
}

void wxSkinFrameBase::SetMinimizeBoxPressed(const wxImage& picture)
{
    if (m_minimizeBox)
        m_minimizeBox->SetPressedImage(picture);
}

void wxSkinFrameBase::SetMaximizeBoxOver(const wxImage& picture)
{
    if (m_maximizeBox)
        m_maximizeBox->SetOverImage(picture);
}

void wxSkinFrameBase::SetMaximizeBoxPressed(const wxImage& picture)
{
    if (m_maximizeBox)
        m_maximizeBox->SetPressedImage(picture);
}

bool wxSkinFrameBase::SetShapeFromImage(wxImage& image)
{
    if (!image.IsOk())
        return false;
    if (image.HasAlpha() && !image.HasMask())
        image.ConvertAlphaToMask(128);
    // A picture without mask covers the whole window. An empty region would
    // leave the old shape in place, so the full rectangle is set instead.
    const bool shaped = SetShape(skin::RegionOfMask(image));
    // The window system shows a new shape only from the next paint on.
    Refresh(true, nullptr);
    return shaped;
}

wxMenu* wxSkinFrameBase::CreateTitleBarMenu()
{
    auto* menu = new wxMenu;
    menu->Append(wxID_ICONIZE_FRAME, _("Minimize"));
    menu->Append(wxID_MAXIMIZE_FRAME, IsMaximized() ? _("Restore") : _("Maximize"));
    menu->AppendSeparator();
    menu->Append(wxID_CLOSE_FRAME, _("Close"));
    return menu;
}

void wxSkinFrameBase::EndDrag()
{
    if (m_resizeMode != skin::kResizeNone) {
        m_resizeMode = skin::kResizeNone;
        Refresh(true, nullptr);
    }
}

void wxSkinFrameBase::OnEraseBackground(wxEraseEvent&)
{
    // The paint covers the whole picture.
}

void wxSkinFrameBase::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint pointer = event.GetPosition();
    if (m_movable || m_titleBar.Contains(pointer)) {
        if (!HasCapture())
            CaptureMouse();
        // The frame is undecorated, so its client area starts at its outer
        // corner. Asked of the window system: under a window manager the
        // toolkit's own record of a frame's position can be stale.
        m_dragOffset = ClientToScreen(pointer) - ClientToScreen(wxPoint(0, 0));
    }
    if (m_resizable) {
        const wxSize client = GetClientSize();
        m_resizeMode = skin::ResizeModeForPress(m_resizeMode, client.x, client.y, pointer.x, pointer.y);
    }
}

void wxSkinFrameBase::OnLeftUp(wxMouseEvent&)
{
    EndDrag();
    if (HasCapture())
        ReleaseMouse();
}

void wxSkinFrameBase::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the pointer (a grab, a menu): back to idle.
    EndDrag();
}

void wxSkinFrameBase::OnMotion(wxMouseEvent& event)
{
    const wxPoint pointer = event.GetPosition();
    if (m_resizable) {
        const wxSize client = GetClientSize();
        const int32_t zone = wxSkinWindow::IsResizeCursorAllowed()
                                 ? skin::ResizeCursorZone(client.x, client.y, pointer.x, pointer.y)
                                 : skin::kResizeNone;
        if (zone != m_cursorZone) {
            m_cursorZone = zone;
            switch (zone) {
            case skin::kResizeCorner:
                SetCursor(wxCursor(wxCURSOR_SIZENWSE));
                break;
            case skin::kResizeRight:
                SetCursor(wxCursor(wxCURSOR_SIZEWE));
                break;
            case skin::kResizeBottom:
                SetCursor(wxCursor(wxCURSOR_SIZENS));
                break;
            default:
                SetCursor(wxNullCursor);
                break;
            }
        }
    }
    if (!HasCapture() || !event.Dragging() || !event.LeftIsDown())
        return;
    const wxSize client = GetClientSize();
    switch (m_resizeMode) {
    case skin::kResizeCorner:
        SetSize(wxMax(1, pointer.x), wxMax(1, pointer.y));
        OnFrameResized();
        break;
    case skin::kResizeRight:
        SetClientSize(wxMax(1, pointer.x), client.y);
        OnFrameResized();
        break;
    case skin::kResizeBottom:
        SetClientSize(client.x, wxMax(1, pointer.y));
        OnFrameResized();
        break;
    default: {
        // Asked of the server rather than taken from the event: the frame
        // moves under the pointer, so event coordinates lag behind.
        wxPoint position = wxGetMousePosition() - m_dragOffset;
        OnFrameMoving(position, m_dragOffset);
        Move(position);
        break;
    }
    }
    Update();
}

void wxSkinFrameBase::OnRightDown(wxMouseEvent& event)
{
    if (!m_titleBar.Contains(event.GetPosition()))
        return;
    // The window system has no menu of its own for a frame; ours carries
    // the same commands, handled by the event table like the buttons.
    wxMenu* menu = CreateTitleBarMenu();
    PopupMenu(menu, event.GetPosition());
    delete menu;
}

void wxSkinFrameBase::OnCloseCommand(wxCommandEvent&)
{
    OnCloseBox();
}

void wxSkinFrameBase::OnMinimizeCommand(wxCommandEvent&)
{
    OnMinimizeBox();
}

void wxSkinFrameBase::OnMaximizeCommand(wxCommandEvent&)
{
    // The window manager changes the state later, so the hook is told the
    // state asked for; the toolkit's would still be the old one.
    const bool maximize = !IsMaximized();
    Maximize(maximize);
    OnFrameResized();
    OnMaximizeChanged(maximize);
}
