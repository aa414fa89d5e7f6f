/*
 * Applies the rules of the windows namespace to the real frames: positions go in as plain Points
 * and Rects, and the results come back as Move, Show and restack calls. A window may be missing,
 * so its link, and for attached windows also the frame, is checked before use. When an attached
 * window moves, AttachedMoved places it once and then records its offset to the player; DockTest
 * at the end of its drag sets whether it is docked. PlayerMoving later reads both, so it relies on
 * the offset having been taken before the player's drag began.
 */
#include "windows/window_set.h"

#include <wx/app.h>
#include <wx/toplevel.h>

#include "platform/platform_gui.h"

namespace {

windows::Point PointOf(const wxPoint& point)
{
    return {point.x, point.y};
}

windows::Rect RectOf(const wxRect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

void Restack(wxTopLevelWindow* frame)
{
    if (frame)
        platform::RestackWindow(frame);
}

void ShowIf(bool follows, wxTopLevelWindow* frame, bool show)
{
    if (follows && frame)
        frame->Show(show);
}

}  // namespace

wxTopLevelWindow* WindowSet::Frame(windows::SetWindow which) const
{
    switch (which) {
    case windows::SetWindow::Player: return player_ ? player_->GetFrame() : nullptr;
    case windows::SetWindow::List: return list_.window ? list_.window->GetFrame() : nullptr;
    case windows::SetWindow::Map: break;
    }
    return map_.window ? map_.window->GetFrame() : nullptr;
}

void WindowSet::RaiseAll()
{
    Restack(Frame(windows::SetWindow::Map));
    Restack(Frame(windows::SetWindow::List));
    Restack(Frame(windows::SetWindow::Player));
}

void WindowSet::Activated(windows::SetWindow which)
{
    // The activated window is not in the order returned, so its own place in the stack is left
    // alone.
    const windows::RestackOrder order = windows::RestackOnActivation(which);
    Restack(Frame(order.first));
    Restack(Frame(order.second));
}

void WindowSet::HighlightRecording(const std::string& name)
{
    if (ListWindowLink* list = List())
        list->HighlightRecording(name);
}

void WindowSet::ShowListFolder(const std::string& folder)
{
    if (ListWindowLink* list = List())
        list->ShowFolder(folder);
}

void WindowSet::CallMapPage(const std::string& function, const std::vector<std::string>& args)
{
    if (MapWindowLink* map = Map())
        map->CallPage(function, args);
}

void WindowSet::ShowListDrives(const drives::FolderDrives& drives)
{
    if (ListWindowLink* list = List())
        list->ShowDrives(drives);
}

void WindowSet::VideoShown()
{
    if (MapWindowLink* map = Map())
        map->VideoShown();
}

// The state is recorded and the player's switch updated even when the window has no frame, so IsOn
// and the switch offered stay in step.
void WindowSet::Switch(windows::Attached which, bool on)
{
    AttachedState& state = State(which);
    if (state.window && state.window->GetFrame())
        state.window->GetFrame()->Show(on);
    state.on = on;
    if (player_)
        player_->ShowSwitch(which, on);
}

void WindowSet::HideToSwitch(windows::Attached which)
{
    AttachedState& state = State(which);
    if (state.window && state.window->GetFrame())
        state.window->GetFrame()->Hide();
    // The frame is already hidden here; Switch is called only on a change from on to off, so a
    // window already off does not make the player offer its switch again.
    if (state.on)
        Switch(which, false);
}

// Neither `on` nor `docked` changes here, so restoring brings back just the windows that
// maximizing hid: with the list off, maximizing the player hides the map alone, and restoring
// shows only the map.
void WindowSet::MaximizeChanged(windows::SetWindow source, bool maximized)
{
    const windows::MaximizeEffect effect = windows::WindowsFollowingMaximize(source, list_.on, map_.on);
    ShowIf(effect.list, Frame(windows::SetWindow::List), !maximized);
    ShowIf(effect.map, Frame(windows::SetWindow::Map), !maximized);
    ShowIf(effect.player, Frame(windows::SetWindow::Player), !maximized);
}

void WindowSet::Attach(windows::Attached which)
{
    AttachedState& state = State(which);
    state.docked = true;
    wxTopLevelWindow* frame = state.window ? state.window->GetFrame() : nullptr;
    if (!frame || !player_)
        return;
    const wxRect player = player_->GetFrame()->GetScreenRect();
    // Only x changes. With the player at x 500 and a window 300 wide, it goes to 500 - 300 + 6 =
    // 206 and keeps its height on the screen.
    frame->Move(windows::AttachedX(player.x, frame->GetSize().x), frame->GetScreenPosition().y);
}

void WindowSet::DockTest(windows::Attached which)
{
    AttachedState& state = State(which);
    wxTopLevelWindow* frame = state.window ? state.window->GetFrame() : nullptr;
    if (!player_ || !frame)
        return;
    const windows::Rect self = RectOf(frame->GetScreenRect());
    // Docks fills x only when it returns true, so x is used only in that case; otherwise the
    // window stays where it was dropped and stops following the player.
    int x = 0;
    state.docked = windows::Docks(self, PlayerPlace(), &x);
    if (state.docked)
        frame->Move(x, self.y);
}

void WindowSet::AttachedMoved(windows::Attached which)
{
    AttachedState& state = State(which);
    wxTopLevelWindow* frame = state.window ? state.window->GetFrame() : nullptr;
    if (!player_ || !frame)
        return;
    if (!state.placed) {
        // Set before the Move below, so that a move event it causes finds the window placed and
        // only takes the offset.
        state.placed = true;
        wxTopLevelWindow* list = Frame(windows::SetWindow::List);
        const windows::Point at =
            windows::FirstPlacement(which, PointOf(player_->GetFrame()->GetScreenPosition()), frame->GetSize().x,
                                    list ? list->GetSize().y : 0);
        frame->Move(at.x, at.y);
    }
    RememberOffset(which);
}

// While the player is dragged it moves the docked windows itself, and
// their moves are reported late (under a window manager): an offset taken
// then would mix the player's new place with a window's old one.
void WindowSet::RememberOffset(windows::Attached which)
{
    AttachedState& state = State(which);
    if (!player_ || player_->GetFrame()->HasCapture())
        return;
    if (state.window && state.window->GetFrame())
        state.offset = windows::OffsetToPlayer(PointOf(player_->GetFrame()->GetScreenPosition()),
                                               PointOf(state.window->GetFrame()->GetScreenPosition()));
}

// Works from `pos`, the place the player is going to, and not from where its frame is now. With an
// offset of (294, 0) and `pos` (520, 130), the window goes to (226, 130). The offsets are only
// read, so rounding or lag cannot build up over a drag.
void WindowSet::PlayerMoving(const wxPoint& pos)
{
    for (windows::Attached which : windows::kAttachedWindows) {
        const AttachedState& state = State(which);
        wxTopLevelWindow* frame = state.window ? state.window->GetFrame() : nullptr;
        if (!frame || !state.docked)
            continue;
        wxTheApp->SetTopWindow(frame);
        const windows::Point at = windows::PlaceAtOffset(PointOf(pos), state.offset);
        frame->Move(at.x, at.y);
    }
    // Done last, so that the player and not the last docked window remains the application's top
    // window.
    if (player_)
        wxTheApp->SetTopWindow(player_->GetFrame());
}

windows::Rect WindowSet::PlayerPlace() const
{
    return player_ ? RectOf(player_->GetFrame()->GetScreenRect()) : windows::Rect{};
}
