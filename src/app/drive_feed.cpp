#include "app/drive_feed.h"

#include <mutex>
#include <utility>

#include <wx/app.h>

DriveFeed::DriveFeed(std::function<void(const drives::FolderDrives&)> changed)
    : drives_(std::make_shared<drives::FolderDrives>())
{
    if (changed)
        drives_->AddListener(std::move(changed));
    holdTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ReleaseHold(); });
}

DriveFeed::~DriveFeed()
{
    holdTimer_.Stop();
    reader_.Cancel();
}

void DriveFeed::Start(const std::string& folder, std::vector<std::string> names, bool held)
{
    reader_.Cancel();
    if (held)
        HoldForPlayback();
    const std::uint64_t generation = drives_->Reset(folder, names);
    std::weak_ptr<drives::FolderDrives> store = drives_;
    // The reader's thread only gathers and posts: the store and the windows
    // belong to the GUI thread, which takes whatever has gathered in one go
    // (one split of the drives and one redraw for many recordings).
    auto inbox = std::make_shared<Inbox>();
    const auto drain = [store, generation, inbox] {
        std::vector<std::pair<int, drives::FolderRecording>> arrivals;
        bool finished;
        {
            std::lock_guard<std::mutex> lock(inbox->mutex);
            arrivals.swap(inbox->arrivals);
            finished = inbox->finished;
            inbox->posted = false;
        }
        if (auto drives = store.lock()) {
            drives->ArriveAll(generation, arrivals);
            if (finished)
                drives->Finish(generation);
        }
    };
    const auto post = [inbox, drain](std::unique_lock<std::mutex>& lock) {
        if (inbox->posted || !wxTheApp)
            return;
        inbox->posted = true;
        lock.unlock();
        wxTheApp->CallAfter(drain);
    };
    reader_.Start(
        folder, std::move(names),
        [inbox, post](int index, const drives::FolderRecording& recording) {
            std::unique_lock<std::mutex> lock(inbox->mutex);
            inbox->arrivals.emplace_back(index, recording);
            post(lock);
        },
        [inbox, post] {
            std::unique_lock<std::mutex> lock(inbox->mutex);
            inbox->finished = true;
            post(lock);
        });
}

void DriveFeed::Cancel()
{
    reader_.Cancel();
    // What was posted before the cancel finds a newer generation.
    drives_->Clear();
}

void DriveFeed::HoldForPlayback()
{
    held_ = true;
    reader_.Hold(true);
    holdTimer_.StartOnce(kHoldMs);
}

void DriveFeed::ReleaseHold()
{
    holdTimer_.Stop();
    if (!held_)
        return;
    held_ = false;
    reader_.Hold(false);
}
