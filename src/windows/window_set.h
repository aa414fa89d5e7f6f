#pragma once
// The window set's state and the moves that keep it together: which
// attached windows are switched on, which are docked, the offset each keeps
// to the player, raising, docking, first placement and the maximize hooks.
// The windows reach each other through it; only start-up knows them all.

#include <string>
#include <vector>

#include "windows/window_links.h"
#include "windows/window_set_rules.h"

class wxPoint;

class WindowSet {
public:
    void SetPlayer(PlayerLink* player) { player_ = player; }
    void SetList(ListWindowLink* list) { list_.window = list; }
    void SetMap(MapWindowLink* map) { map_.window = map; }
    PlayerLink* Player() const { return player_; }
    ListWindowLink* List() const { return list_.window ? static_cast<ListWindowLink*>(list_.window) : nullptr; }
    MapWindowLink* Map() const { return map_.window ? static_cast<MapWindowLink*>(map_.window) : nullptr; }
    AttachedWindow* Window(windows::Attached which) const { return State(which).window; }

    // Map, then list, then player to the top of the stack, restacking only;
    // the player ends topmost.
    void RaiseAll();
    // A window of the set became active with nothing focused in it: the
    // others are restacked above it.
    void Activated(windows::SetWindow which);

    // The calls into the list and map windows; each does nothing while its
    // window is missing.
    void HighlightRecording(const std::string& name);
    void ShowListFolder(const std::string& folder);
    void ShowListDrives(const drives::FolderDrives& drives);
    void CallMapPage(const std::string& function, const std::vector<std::string>& args);
    void VideoShown();

    // Switched on: shown, with the player offering the "off" switch.
    bool IsOn(windows::Attached which) const { return State(which).on; }
    void Switch(windows::Attached which, bool on);
    // The window's own close or minimize box: hidden and switched off.
    void HideToSwitch(windows::Attached which);
    // `source` was maximized or restored: the others hide or come back.
    void MaximizeChanged(windows::SetWindow source, bool maximized);

    // Docked windows follow the player.
    bool IsDocked(windows::Attached which) const { return State(which).docked; }
    void SetDocked(windows::Attached which, bool docked) { State(which).docked = docked; }
    // Start-up: docked, and moved so that it overlaps the player's left edge.
    void Attach(windows::Attached which);
    // The end of a drag of the window: docks beside the player or not.
    void DockTest(windows::Attached which);

    // The window moved: the first time it is placed beside the player, and
    // each time its offset to the player is taken again.
    void AttachedMoved(windows::Attached which);
    bool IsPlaced(windows::Attached which) const { return State(which).placed; }
    void RememberOffset(windows::Attached which);
    windows::Point Offset(windows::Attached which) const { return State(which).offset; }
    // The player is being dragged to `pos`: the docked windows go with it.
    void PlayerMoving(const wxPoint& pos);
    // The player's outer rectangle on the screen (empty without a player).
    windows::Rect PlayerPlace() const;

private:
    struct AttachedState {
        AttachedWindow* window = nullptr;
        bool on = true;
        bool docked = true;
        bool placed = false;
        windows::Point offset;
    };
    AttachedState& State(windows::Attached which) { return which == windows::Attached::List ? list_ : map_; }
    const AttachedState& State(windows::Attached which) const
    {
        return which == windows::Attached::List ? list_ : map_;
    }
    wxTopLevelWindow* Frame(windows::SetWindow which) const;

    PlayerLink* player_ = nullptr;
    AttachedState list_;
    AttachedState map_;
};
