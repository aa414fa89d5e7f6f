#pragma once
// The small interfaces through which the windows of the set reach each
// other: none includes another's header.

#include <cstdint>
#include <string>
#include <vector>

#include "drives/drive_model.h"
#include "skin/controls/skin_list_ctrl.h"
#include "windows/window_set_rules.h"

class FileScanner;
class wxTopLevelWindow;
namespace drives {
class FolderDrives;
}

// A window that sits at the player's left edge and follows it while docked.
class AttachedWindow {
public:
    virtual ~AttachedWindow() = default;
    virtual wxTopLevelWindow* GetFrame() = 0;
};

// What the list window shows and the player asks of it.
class ListWindowLink : public AttachedWindow {
public:
    // Refills the rows from the player's folder and scanner.
    virtual void ShowFolder(const std::string& folder) = 0;
    // Marks the row of the recording named so (none when no row is).
    virtual void HighlightRecording(const std::string& name) = 0;
    // The folder's recordings read so far and the drives they make.
    virtual void ShowDrives(const drives::FolderDrives&) {}
};

// The map window, and the one way into its page.
class MapWindowLink : public AttachedWindow {
public:
    // Calls a function of the map page; a page not ready yet gets the
    // latest call of each function once it is.
    virtual void CallPage(const std::string& function, const std::vector<std::string>& args) = 0;
    // The player shows its first picture: the page may load now.
    virtual void VideoShown() {}
    // Draws the playing drive's whole track under the driven path:
    // `points` in the drive's order, `recordingOfPoint[i]` the index into
    // `names` (the drive's recordings) of the one `points[i]` comes from.
    // A click on the track opens that recording at the nearest point's
    // play time (PlayerLink::OpenRecordingAt). Replaces the track shown.
    virtual void ShowDriveTrack(const std::vector<drives::TrackPoint>& /*points*/,
                                const std::vector<int>& /*recordingOfPoint*/,
                                const std::vector<std::string>& /*names*/)
    {
    }
    virtual void ClearDriveTrack() {}
};

// What the other windows ask of the player window. It also opens the rows
// that the recordings list hands it.
class PlayerLink : public wxSkinListOwner {
public:
    virtual wxTopLevelWindow* GetFrame() = 0;
    virtual const std::string& GetFolder() const = 0;
    virtual const FileScanner& GetScanner() const = 0;
    virtual void SetFolder(const std::string& folder) = 0;
    // The folder's recordings as read so far; null when none are kept.
    virtual const drives::FolderDrives* GetDrives() const { return nullptr; }
    virtual void OpenRecording(const std::string& path, const std::string& name) = 0;
    // Plays the recording `name` of the current folder from `playMs`:
    // opens it first unless it is the one playing.
    virtual void OpenRecordingAt(const std::string& name, std::int64_t playMs) = 0;
    // The map's view size, then the map-resized and position events posted
    // to the player, in that order.
    virtual void MapResized(int width, int height) = 0;
    // Offers the switch that undoes the attached window's state: the "on"
    // switch while it is off, the "off" switch while it is on.
    virtual void ShowSwitch(windows::Attached which, bool on) = 0;
};
