/*
 * Keeps the list of a folder's recordings, regroups it into drives as results come in and then
 * tells the listeners. Reset lays down one unread entry per name and raises the generation. Arrive
 * and ArriveAll pass results through Take, which checks them against that generation, and they
 * split again only if something was taken. TrackOfDriveHolding works from outside on the outcome,
 * joining the points of one drive. Nothing here locks, so the calls must stay on one thread.
 */
#include "drives/folder_drives.h"

#include <algorithm>

namespace drives {

std::uint64_t FolderDrives::Reset(const std::string& folder, const std::vector<std::string>& names)
{
    folder_ = folder;
    recordings_.clear();
    recordings_.reserve(names.size());
    for (const std::string& name : names) {
        FolderRecording recording;
        recording.name = name;
        recording.nameTime = NameTime(name);
        recordings_.push_back(std::move(recording));
    }
    // Until a recording is read its name's time (if any) places it.
    drives_ = SplitIntoDrives(recordings_);
    arrivedAt_.assign(names.size(), false);
    arrived_ = 0;
    done_ = names.empty();
    ++generation_;
    Changed();
    return generation_;
}

// Moves from the recording only once every check has passed; a refused one is left as it was.
// Splitting and notifying are the caller's part.
bool FolderDrives::Take(std::uint64_t generation, int index, FolderRecording& recording)
{
    if (generation != generation_ || index < 0 || index >= Total() || recordings_[index].name != recording.name)
        return false;
    recordings_[index] = std::move(recording);
    // A second result for the same index replaces the first but is not counted again, so arrived_
    // cannot pass Total.
    if (!arrivedAt_[index]) {
        arrivedAt_[index] = true;
        ++arrived_;
    }
    return true;
}

void FolderDrives::Arrive(std::uint64_t generation, int index, const FolderRecording& recording)
{
    FolderRecording copy = recording;
    if (!Take(generation, index, copy))
        return;
    drives_ = SplitIntoDrives(recordings_);
    Changed();
}

void FolderDrives::ArriveAll(std::uint64_t generation, std::vector<std::pair<int, FolderRecording>>& arrivals)
{
    bool taken = false;
    // Take stands on the left of the "or": the other way round, the first success would
    // short-circuit and leave the later arrivals untaken.
    for (auto& [index, recording] : arrivals)
        taken = Take(generation, index, recording) || taken;
    arrivals.clear();
    if (!taken)
        return;
    drives_ = SplitIntoDrives(recordings_);
    Changed();
}

void FolderDrives::Finish(std::uint64_t generation)
{
    if (generation != generation_ || done_)
        return;
    done_ = true;
    Changed();
}

void FolderDrives::Clear()
{
    Reset(std::string(), {});
}

bool FolderDrives::HasArrived(int index) const
{
    return index >= 0 && index < Total() && arrivedAt_[index];
}

bool FolderDrives::IsRead(int index) const
{
    return index >= 0 && index < Total() && recordings_[index].read;
}

int FolderDrives::DriveOf(int index) const
{
    for (std::size_t i = 0; i < drives_.size(); ++i)
        if (index >= drives_[i].first && index <= drives_[i].last)
            return static_cast<int>(i);
    return -1;
}

int FolderDrives::IndexOf(const std::string& name) const
{
    for (std::size_t i = 0; i < recordings_.size(); ++i)
        if (recordings_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int FolderDrives::AddListener(Listener listener)
{
    listeners_.emplace_back(nextHandle_, std::move(listener));
    return nextHandle_++;
}

void FolderDrives::RemoveListener(int handle)
{
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [handle](const auto& entry) { return entry.first == handle; }),
                     listeners_.end());
}

void FolderDrives::Changed()
{
    // A copy: a listener may add or remove listeners.
    const auto listeners = listeners_;
    // A listener removed during this round is still called in it; one added waits for the next
    // change.
    for (const auto& [handle, listener] : listeners)
        if (listener)
            listener(*this);
}

bool TrackOfDriveHolding(const FolderDrives& drives, const std::string& name, DriveTrack* out)
{
    *out = DriveTrack{};
    // An unknown name gives -1, which lies in no drive's range, so the one test on d covers both
    // lookups.
    const int index = drives.IndexOf(name);
    const int d = drives.DriveOf(index);
    if (d < 0)
        return false;
    const Drive& drive = drives.Drives()[static_cast<std::size_t>(d)];
    out->drive = d;
    for (int i = drive.first; i <= drive.last; ++i) {
        const FolderRecording& r = drives.Recordings()[static_cast<std::size_t>(i)];
        // Unread recordings are named too, since recordingOfPoint indexes this list: in a drive of
        // 4 to 6 with 5 unread, the points of 6 carry 2.
        out->names.push_back(r.name);
        if (!drives.IsRead(i))
            continue;
        out->points.insert(out->points.end(), r.track.points.begin(), r.track.points.end());
        out->recordingOfPoint.insert(out->recordingOfPoint.end(), r.track.points.size(), i - drive.first);
    }
    return true;
}

}  // namespace drives
