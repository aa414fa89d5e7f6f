#pragma once
// The player's folder read whole in the background: the reader's results
// handed over to the GUI thread into the folder's drive store. The reader
// waits while the playing recording comes up, so that its first picture and
// its map position never wait for the folder.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/timer.h>

#include "drives/folder_drives.h"
#include "drives/folder_reader.h"

class DriveFeed {
public:
    // `changed` runs on the GUI thread after every change of the store.
    explicit DriveFeed(std::function<void(const drives::FolderDrives&)> changed);
    ~DriveFeed();  // cancels the read
    DriveFeed(const DriveFeed&) = delete;
    DriveFeed& operator=(const DriveFeed&) = delete;

    // Cancels the read under way and reads `names` of `folder` (held until
    // ReleaseHold or the hold's time-out when `held`).
    void Start(const std::string& folder, std::vector<std::string> names, bool held);
    void Cancel();
    // A recording is coming up: the reader waits until ReleaseHold, or at
    // most kHoldMs (a recording paused at once, or one that shows nothing).
    void HoldForPlayback();
    void ReleaseHold();
    bool Held() const { return held_; }

    const drives::FolderDrives& Drives() const { return *drives_; }
    drives::FolderReader& Reader() { return reader_; }

    static constexpr int kHoldMs = 3000;

private:
    // The results gathered by the reader's thread until the GUI thread takes
    // them; `posted` while a taking is on its way.
    struct Inbox {
        std::mutex mutex;
        std::vector<std::pair<int, drives::FolderRecording>> arrivals;
        bool finished = false;
        bool posted = false;
    };
    // Shared with the results on their way: one that arrives after the
    // feed is gone finds no store and is dropped.
    std::shared_ptr<drives::FolderDrives> drives_;
    drives::FolderReader reader_;
    wxTimer holdTimer_;
    bool held_ = false;
};
