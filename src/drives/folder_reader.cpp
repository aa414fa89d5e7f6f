#include "drives/folder_reader.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace drives {

struct FolderReader::State {
    std::mutex mutex;
    std::condition_variable wake;
    bool held = false;           // under mutex
    std::atomic<bool> cancel{false};
    std::atomic<bool> running{false};
    std::thread thread;
};

namespace {

// Waits while held; false when the read is to stop instead.
bool WaitWhileHeld(std::mutex& mutex, std::condition_variable& wake, const bool& held,
                   const std::atomic<bool>& cancel)
{
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait(lock, [&] { return !held || cancel.load(); });
    return !cancel.load();
}

}  // namespace

FolderReader::FolderReader() : state_(std::make_unique<State>()) {}

FolderReader::~FolderReader()
{
    Cancel();
}

void FolderReader::Start(const std::string& folder, std::vector<std::string> names, OnRecording recording,
                         OnDone done)
{
    State* state = state_.get();
    // A callback cannot start the next read over its own thread.
    if (state->thread.joinable() && state->thread.get_id() == std::this_thread::get_id())
        return;
    Cancel();
    state->running = true;
    // The thread waits for the lock until it is stored: a callback that
    // cancels must find its own thread there, not an empty one.
    std::lock_guard<std::mutex> stored(state->mutex);
    state->thread = std::thread([state, folder, names = std::move(names), recording = std::move(recording),
                                 done = std::move(done)] {
        { std::lock_guard<std::mutex> wait(state->mutex); }
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!WaitWhileHeld(state->mutex, state->wake, state->held, state->cancel))
                break;
            FolderRecording read;
            ReadFolderRecording(folder, names[i], &read, &state->cancel);
            // What a cancelled read answers is incomplete: it is dropped.
            if (state->cancel)
                break;
            if (recording)
                recording(static_cast<int>(i), read);
        }
        if (!state->cancel && done)
            done();
        state->running = false;
    });
}

void FolderReader::Cancel()
{
    State* state = state_.get();
    {
        // Under the lock, so that a thread about to wait sees the flag.
        std::lock_guard<std::mutex> lock(state->mutex);
        state->cancel = true;
    }
    state->wake.notify_all();
    if (state->thread.joinable()) {
        // From a callback the thread cannot wait for itself: it stops once
        // the callback returns, and the next Start or the destructor joins.
        if (state->thread.get_id() == std::this_thread::get_id())
            return;
        state->thread.join();
    }
    state->cancel = false;
}

void FolderReader::Hold(bool held)
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->held = held;
    }
    state_->wake.notify_all();
}

bool FolderReader::Running() const
{
    return state_->running;
}

}  // namespace drives
