/*
 * Runs one piece of work on its own thread and hands its progress and outcome to post_. Cancelling
 * only sets a flag, which the work sees as false from its next progress call. A shared generation
 * number, raised by each start and by the destructor, lets queued reports recognise that they are
 * out of date.
 */
#include "app/export_job.h"

#include <memory>

#include "platform/platform.h"

ExportJob::~ExportJob()
{
    cancel_ = true;
    Join();
    // Reports still queued for the GUI thread find a newer generation.
    ++*generation_;
}

void ExportJob::Join()
{
    if (thread_.joinable())
        thread_.join();
}

bool ExportJob::Start(Work work, std::function<void(double)> onProgress, std::function<void(const Outcome&)> onDone)
{
    if (running_)
        return false;
    // A finished thread stays joinable, and assigning to a joinable std::thread ends the program.
    Join();
    cancel_ = false;
    running_ = true;
    const int generation = ++*generation_;
    auto current = generation_;
    thread_ = std::thread([this, work = std::move(work), onProgress = std::move(onProgress),
                           onDone = std::move(onDone), generation, current] {
        std::uint64_t lastTick = 0;
        int lastPercent = -1;
        const exporting::ExportProgress progress = [&](double share) {
            const int percent = static_cast<int>(share * 100.0);
            const std::uint64_t now = platform::TickCount();
            if (onProgress && (percent != lastPercent || now - lastTick >= kProgressIntervalMs)) {
                lastPercent = percent;
                lastTick = now;
                // The counter is held by shared_ptr, so the check still works once the job is
                // gone.
                post_([onProgress, share, generation, current] {
                    if (*current == generation)
                        onProgress(share);
                });
            }
            return !cancel_.load();
        };
        Outcome outcome = work(progress);
        // Work that finished successfully despite a late cancel still counts as done.
        if (cancel_ && !outcome.ok)
            outcome.cancelled = true;
        // Running ends before the report is queued: the report may start
        // the next export.
        running_ = false;
        post_([onDone, outcome, generation, current] {
            if (*current == generation && onDone)
                onDone(outcome);
        });
    });
    return true;
}
