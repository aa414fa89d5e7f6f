/*
 * Passes a skinned frame's moves, clicks, activation and title-bar boxes on to a shared WindowSet,
 * naming itself by which_. Until JoinSet supplies set_, the queries answer false and nothing is
 * passed on. During a drag OnMove reports each move, and releasing the button runs the dock test.
 */
#include "windows/attached_frame.h"

#include "skin/skin_registry.h"
#include "windows/window_set.h"

// The derived window's own handlers run first and let the events go on.
wxBEGIN_EVENT_TABLE(wxAttachedFrame, wxSkinFrame)
    EVT_MOVE(wxAttachedFrame::OnMove)
    EVT_LEFT_DOWN(wxAttachedFrame::OnLeftDown)
    EVT_MOUSE_EVENTS(wxAttachedFrame::OnMouse)
    EVT_ACTIVATE(wxAttachedFrame::OnActivate)
wxEND_EVENT_TABLE()

wxAttachedFrame::wxAttachedFrame(windows::Attached which, wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxImage& picture, const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name)
    : wxSkinFrame(parent, id, title, picture, pos, size, style, name), which_(which)
{
    CloseLikeCloseBox();
}

void wxAttachedFrame::LoadSkinOf(const std::string& programFolder, const char* skinFile)
{
    wxSkinRegistry::Get()->LoadSkin(wxString::FromUTF8(programFolder + "/skin/" + skinFile));
}

windows::SetWindow wxAttachedFrame::AsSetWindow() const
{
    // Anything other than List maps to Map, so a further attached window needs a case here.
    return which_ == windows::Attached::List ? windows::SetWindow::List : windows::SetWindow::Map;
}

bool wxAttachedFrame::IsAttached() const
{
    return set_ && set_->IsDocked(which_);
}

void wxAttachedFrame::SetAttached(bool attached)
{
    if (set_)
        set_->SetDocked(which_, attached);
}

bool wxAttachedFrame::IsPlaced() const
{
    return set_ && set_->IsPlaced(which_);
}

void wxAttachedFrame::DockTest()
{
    if (set_)
        set_->DockTest(which_);
}

void wxAttachedFrame::OnMove(wxMoveEvent& event)
{
    event.Skip();
    if (set_)
        set_->AttachedMoved(which_);
}

void wxAttachedFrame::OnLeftDown(wxMouseEvent& event)
{
    if (set_)
        set_->RaiseAll();
    event.Skip();
}

void wxAttachedFrame::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    // The release of any mouse button counts, not only the one that ends a drag.
    if (set_ && event.ButtonUp())
        DockTest();
}

void wxAttachedFrame::OnActivate(wxActivateEvent& event)
{
    // Passed on only while no window of the program has the keyboard focus, so a focused control
    // is left alone.
    if (event.GetActive() && set_ && !wxWindow::FindFocus())
        set_->Activated(AsSetWindow());
    event.Skip();
}

// The frame's own drag moves only itself; docking is decided when it ends.
void wxAttachedFrame::OnFrameMoving(wxPoint&, wxPoint&)
{
}

void wxAttachedFrame::OnCloseBox()
{
    // Hides even without a set; only the switch needs one.
    Hide();
    if (set_)
        set_->HideToSwitch(which_);
}

void wxAttachedFrame::OnMinimizeBox()
{
    // With kStyle the frame has no taskbar entry to come back from, so minimizing hides it just as
    // closing does.
    OnCloseBox();
}

void wxAttachedFrame::OnMaximizeChanged(bool maximized)
{
    if (set_)
        set_->MaximizeChanged(AsSetWindow(), maximized);
}
