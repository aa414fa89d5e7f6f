#pragma once
// The drives of the player's folder as its recordings are read: one entry
// per recording in the scanner's order (unread at first), the split into
// drives taken again at each arrival, and listeners told of every change.
// Used on one thread (the GUI's); the reader's results are handed over to
// it first. Window-free.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "drives/drive_model.h"

namespace drives {

class FolderDrives {
public:
    using Listener = std::function<void(const FolderDrives&)>;

    // A new folder: every name unread, no drive yet. Returns the read's
    // generation, which its results carry so that those of an older read
    // still on their way are dropped.
    std::uint64_t Reset(const std::string& folder, const std::vector<std::string>& names);
    // One recording read (or found unreadable); ignored when it belongs to
    // another generation or its index or name does not match.
    void Arrive(std::uint64_t generation, int index, const FolderRecording& recording);
    // Several at once, with one split and one change told: a fast read
    // brings hundreds between two turns of the event loop.
    void ArriveAll(std::uint64_t generation, std::vector<std::pair<int, FolderRecording>>& arrivals);
    // Every name has had its turn.
    void Finish(std::uint64_t generation);
    // Nothing more comes for this folder (a read cancelled half-way).
    void Clear();

    const std::string& Folder() const { return folder_; }
    const std::vector<FolderRecording>& Recordings() const { return recordings_; }
    const std::vector<Drive>& Drives() const { return drives_; }
    std::uint64_t Generation() const { return generation_; }
    int Total() const { return static_cast<int>(recordings_.size()); }
    // How many have had their turn (read or not).
    int Arrived() const { return arrived_; }
    bool Done() const { return done_; }
    // Whether the recording at `index` has had its turn (read or not).
    bool HasArrived(int index) const;
    // Whether the recording at `index` was read; its track then counts.
    bool IsRead(int index) const;
    // The index of the drive holding recording `index`, -1 when none does.
    int DriveOf(int index) const;
    // The recording named so, -1 when none is.
    int IndexOf(const std::string& name) const;

    // Told after every change (Reset, Arrive, Finish, Clear). Returns a
    // handle for RemoveListener.
    int AddListener(Listener listener);
    void RemoveListener(int handle);

private:
    void Changed();
    bool Take(std::uint64_t generation, int index, FolderRecording& recording);

    std::string folder_;
    std::vector<FolderRecording> recordings_;
    std::vector<Drive> drives_;
    std::vector<bool> arrivedAt_;
    std::uint64_t generation_ = 0;
    int arrived_ = 0;
    bool done_ = false;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextHandle_ = 1;
};

// The whole track of the drive that holds the recording `name`, as the map
// draws it: the read recordings' points in the drive's order, each with the
// index into `names` (the drive's recordings, in order) of the one it
// comes from.
struct DriveTrack {
    int drive = -1;
    std::vector<TrackPoint> points;
    std::vector<int> recordingOfPoint;
    std::vector<std::string> names;
};
// False, with `out` emptied, when no drive holds a recording of that name.
bool TrackOfDriveHolding(const FolderDrives& drives, const std::string& name, DriveTrack* out);

}  // namespace drives
