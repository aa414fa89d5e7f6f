#pragma once
// The base of the windows that sit at the player's left edge (the list and
// the map): activation, raising on a click, the first placement and the
// offset to the player on a move, the dock test at the end of a drag,
// close and minimize to the player's switch, and the maximize hook, each
// through the window set.

#include <string>

#include "skin/frames/skin_frame.h"
#include "windows/window_set_rules.h"

class WindowSet;

class wxAttachedFrame : public wxSkinFrame {
public:
    wxAttachedFrame(windows::Attached which, wxWindow* parent, wxWindowID id, const wxString& title,
                    const wxImage& picture = wxImage(), const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                    const wxString& name = wxFrameNameStr);

    // Docked: follows the player while the player is dragged.
    bool IsAttached() const;
    void SetAttached(bool attached);
    // Whether the first placement beside the player has been made.
    bool IsPlaced() const;
    void DockTest();

    void OnFrameMoving(wxPoint& pos, wxPoint& dragOffset) override;
    void OnCloseBox() override;
    void OnMinimizeBox() override;
    void OnMaximizeChanged(bool maximized) override;

    // The frame style both attached windows have: the skin's title-bar
    // boxes, no border of the window manager's, no taskbar entry.
    static constexpr long kStyle =
        wxCAPTION | wxNO_BORDER | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxFRAME_NO_TASKBAR;

protected:
    // Loads the window's skin description (a file in the program folder's
    // skin folder) into the registry before the window is made.
    static void LoadSkinOf(const std::string& programFolder, const char* skinFile);

    // From then on the window acts in the set; before, its handlers do
    // nothing of the set's.
    void JoinSet(WindowSet* set) { set_ = set; }
    WindowSet* Set() const { return set_; }
    windows::Attached Which() const { return which_; }

private:
    windows::SetWindow AsSetWindow() const;

    void OnMove(wxMoveEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnActivate(wxActivateEvent& event);

    const windows::Attached which_;
    WindowSet* set_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
