// The playing drive's whole track on the map: taken from the folder's drives
// as they are read, sent again only when the playing drive's points
// changed, and at most twice a second while a read brings them in.

#include <string>

#include "app/main_frame.h"
#include "drives/folder_drives.h"
#include "windows/window_set.h"

namespace {

constexpr int kTrackResendMs = 500;

}  // namespace

void wxMainFrame::DrivesChanged()
{
    if (!windows_ || !driveTrackTimer_)
        return;
    if (!driveTrackTimer_->IsRunning())
        driveTrackTimer_->StartOnce(kTrackResendMs);
}

void wxMainFrame::ShowDriveOnMap()
{
    if (!windows_ || !driveFeed_ || !windows_->Map())
        return;
    drives::DriveTrack track;
    const drives::FolderDrives& folder = driveFeed_->Drives();
    std::string key;
    if (drives::TrackOfDriveHolding(folder, currentName_, &track) && !track.points.empty())
        key = std::to_string(folder.Generation()) + "/" + std::to_string(track.drive) + "/" + track.names.front() +
              "/" + std::to_string(track.names.size()) + "/" + std::to_string(track.points.size());
    if (key == driveTrackKey_)
        return;
    driveTrackKey_ = key;
    if (key.empty())
        windows_->Map()->ClearDriveTrack();
    else
        windows_->Map()->ShowDriveTrack(track.points, track.recordingOfPoint, track.names);
}
