#pragma once
// One export at a time (a clip, a track, an evidence package) on a thread of
// its own, so that playback and the windows go on meanwhile; its progress
// and its end reach the GUI thread through `post`. Window-free.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "export/clip_writer.h"

class ExportJob {
public:
    // What an export answers: a text for the user either way ("Saved …" or
    // why not).
    struct Outcome {
        bool ok = false;
        bool cancelled = false;
        std::string text;
        // More for the user than the status line holds (a repair's account).
        std::string detail;
    };
    // Runs on the job's thread; reports through `progress`, which answers
    // false once the job is cancelled.
    using Work = std::function<Outcome(const exporting::ExportProgress& progress)>;
    // Hands a call to the GUI thread (the window's CallAfter).
    using Post = std::function<void(std::function<void()>)>;

    explicit ExportJob(Post post) : post_(std::move(post)) {}
    // Cancels a running export and waits for it: nothing it leaves behind
    // survives (the writers remove their partial output).
    ~ExportJob();
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    // False while another export runs. `onProgress` (share 0..1) and
    // `onDone` run on the GUI thread; progress at most every
    // kProgressIntervalMs or per whole percent.
    bool Start(Work work, std::function<void(double)> onProgress, std::function<void(const Outcome&)> onDone);
    bool Running() const { return running_; }
    void Cancel() { cancel_ = true; }

    static constexpr std::uint64_t kProgressIntervalMs = 100;

private:
    void Join();

    Post post_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> cancel_{false};
    // Bumped by each start: a report of an earlier job is dropped.
    std::shared_ptr<std::atomic<int>> generation_ = std::make_shared<std::atomic<int>>(0);
};
