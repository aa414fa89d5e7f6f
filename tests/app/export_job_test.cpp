// An export on its thread: its reports reach the owner's thread through the
// owner's queue only, a cancel stops it, and one runs at a time.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/export_job.h"

namespace {

using namespace std::chrono_literals;

// The owner's thread: calls handed over wait here until Run takes them.
class Queue {
public:
    ExportJob::Post Poster()
    {
        return [this](std::function<void()> call) {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(std::move(call));
            ready_.notify_all();
        };
    }
    // Runs the queued calls until `done` holds, for at most `timeout`.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!ready_.wait_until(lock, end, [this] { return !calls_.empty(); }))
                return done();
            std::function<void()> call = std::move(calls_.front());
            calls_.pop_front();
            lock.unlock();
            call();
        }
        return true;
    }
    std::size_t Pending()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> calls_;
};

TEST(ExportJobTest, ReportsProgressAndItsEndOnTheOwnersThread)
{
    Queue queue;
    ExportJob job(queue.Poster());
    const std::thread::id owner = std::this_thread::get_id();
    std::vector<double> shares;
    bool done = false;
    ExportJob::Outcome got;
    ASSERT_TRUE(job.Start(
        [](const exporting::ExportProgress& progress) {
            for (int i = 0; i <= 10; ++i)
                progress(i / 10.0);
            return ExportJob::Outcome{true, false, "/out/clip.MP4", ""};
        },
        [&](double share) {
            EXPECT_EQ(std::this_thread::get_id(), owner);
            shares.push_back(share);
        },
        [&](const ExportJob::Outcome& outcome) {
            EXPECT_EQ(std::this_thread::get_id(), owner);
            got = outcome;
            done = true;
        }));
    ASSERT_TRUE(queue.RunUntil([&] { return done; }));
    EXPECT_TRUE(got.ok);
    EXPECT_FALSE(got.cancelled);
    EXPECT_EQ(got.text, "/out/clip.MP4");
    // Every whole percent that changed is told, in order, up to the end.
    ASSERT_FALSE(shares.empty());
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_DOUBLE_EQ(shares.back(), 1.0);
    EXPECT_FALSE(job.Running());
}

TEST(ExportJobTest, ACancelStopsTheWorkAndIsToldAsSuch)
{
    Queue queue;
    ExportJob job(queue.Poster());
    std::atomic<bool> started{false};
    bool done = false;
    ExportJob::Outcome got;
    ASSERT_TRUE(job.Start(
        [&](const exporting::ExportProgress& progress) {
            started = true;
            // Works until told to stop: a cancel that never arrived would
            // hang here, and the test's time-out would tell.
            while (progress(0.5))
                std::this_thread::sleep_for(1ms);
            return ExportJob::Outcome{false, false, "Cancelled.", ""};
        },
        {}, [&](const ExportJob::Outcome& outcome) {
            got = outcome;
            done = true;
        }));
    while (!started)
        std::this_thread::yield();
    // One at a time.
    EXPECT_TRUE(job.Running());
    EXPECT_FALSE(job.Start([](const exporting::ExportProgress&) { return ExportJob::Outcome{}; }, {}, {}));
    job.Cancel();
    ASSERT_TRUE(queue.RunUntil([&] { return done; }));
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.cancelled);
    // The next one may start from the report of the last.
    bool second = false;
    ASSERT_TRUE(job.Start([](const exporting::ExportProgress&) { return ExportJob::Outcome{true, false, "x", ""}; }, {},
                          [&](const ExportJob::Outcome&) { second = true; }));
    ASSERT_TRUE(queue.RunUntil([&] { return second; }));
}

TEST(ExportJobTest, GoingAwayCancelsTheWorkAndDropsItsReports)
{
    Queue queue;
    std::atomic<bool> stopped{false};
    bool told = false;
    {
        ExportJob job(queue.Poster());
        std::atomic<bool> started{false};
        ASSERT_TRUE(job.Start(
            [&](const exporting::ExportProgress& progress) {
                started = true;
                while (progress(0.1))
                    std::this_thread::sleep_for(1ms);
                stopped = true;
                return ExportJob::Outcome{};
            },
            [&](double) { told = true; }, [&](const ExportJob::Outcome&) { told = true; }));
        while (!started)
            std::this_thread::yield();
    }
    EXPECT_TRUE(stopped);
    // What was queued for the owner finds no job to report for.
    queue.RunUntil([&] { return queue.Pending() == 0; }, 1s);
    EXPECT_FALSE(told);
}

}  // namespace
