#include "app/drive_feed.h"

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
    // The reader's thread only posts: the store and the windows belong to
    // the GUI thread.
    reader_.Start(
        folder, std::move(names),
        [store, generation](int index, const drives::FolderRecording& recording) {
            if (!wxTheApp)
                return;
            wxTheApp->CallAfter([store, generation, index, recording] {
                if (auto drives = store.lock())
                    drives->Arrive(generation, index, recording);
            });
        },
        [store, generation] {
            if (!wxTheApp)
                return;
            wxTheApp->CallAfter([store, generation] {
                if (auto drives = store.lock())
                    drives->Finish(generation);
            });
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
