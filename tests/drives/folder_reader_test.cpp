// The folder's reader on its own thread over generated recordings: every
// name's callback in order (also for what is no readable recording), then
// done; a cancel, a new start and the destructor stop it with no callback
// after; a hold keeps it waiting before its next recording.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "drives/folder_reader.h"
#include "support/desktop/temp_dir.h"

using namespace std::chrono_literals;

namespace {

std::string Fixture(const std::string& name)
{
    return std::string(ORVANA_FIXTURES_DIR) + "/" + name;
}

// What the callbacks saw, waited for from the test's thread.
class Log {
public:
    drives::FolderReader::OnRecording Recording(const std::string& tag = std::string())
    {
        return [this, tag](int index, const drives::FolderRecording& recording) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                entries_.push_back({tag, index, recording});
                if (done_)
                    afterDone_ = true;
            }
            changed_.notify_all();
            if (onRecording_)
                onRecording_(index);
        };
    }
    drives::FolderReader::OnDone Done()
    {
        return [this] {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++done_;
            }
            changed_.notify_all();
        };
    }
    // Runs on the reader's thread after each recording is logged.
    void OnEach(std::function<void(int)> hook) { onRecording_ = std::move(hook); }

    bool WaitFor(std::size_t count, std::chrono::milliseconds limit = 30s)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return entries_.size() >= count; });
    }
    bool WaitDone(std::chrono::milliseconds limit = 30s)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return done_ > 0; });
    }
    struct Entry {
        std::string tag;
        int index;
        drives::FolderRecording recording;
    };
    std::vector<Entry> Entries()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_.size();
    }
    int DoneCount()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_;
    }
    bool CallbackAfterDone()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return afterDone_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> entries_;
    int done_ = 0;
    bool afterDone_ = false;
    std::function<void(int)> onRecording_;
};

class FolderReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.Path().empty()); }

    // `count` names of the same fixture, as hard links (no copies).
    std::vector<std::string> Copies(const std::string& fixture, int count, const std::string& prefix = "clip")
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%03d%s", prefix.c_str(), i,
                          std::filesystem::path(fixture).extension().c_str());
            std::filesystem::create_hard_link(Fixture(fixture), dir_.Path() + "/" + name);
            names.push_back(name);
        }
        return names;
    }

    desktop::TempDir dir_{"folder-reader-"};
};

TEST_F(FolderReaderTest, EveryNameGetsItsCallbackInOrderThenDone)
{
    const std::string& folder = dir_.Path();
    struct Case {
        const char* name;
        const char* fixture;  // or what else to make
        int read;  // 1 read, 0 not, -1 as the reading decides (damaged)
        int fixes;
    };
    const Case cases[] = {
        {"a.mp4", "drive_moov_last.mp4", 1, 10},
        {"b.ts", "drive.ts", 1, 10},
        {"c.mp4", "cut_short.mp4", -1, 0},  // a broken atom chain
        {"c2.ts", "not_a_stream.ts", -1, 0},
        {"d.mp4", "(empty)", 0, 0},
        {"e.ts", "(fifo)", 0, 0},
        {"f.mp4", "(missing)", 0, 0},
        {"g.mp4", "(folder)", 0, 0},
        {"h.mp4", "short_3s.mp4", 1, 3},
        {"i.mp4", "no_fix.mp4", 1, 0},  // records, none with a fix
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name;
        const std::string fixture = c.fixture;
        if (fixture == "(empty)")
            std::ofstream(path).flush();
        else if (fixture == "(fifo)")
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else if (fixture == "(folder)")
            std::filesystem::create_directory(path);
        else if (fixture != "(missing)")
            std::filesystem::copy_file(Fixture(fixture), path);
        names.push_back(c.name);
    }
    Log log;
    drives::FolderReader reader;
    reader.Start(folder, names, log.Recording(), log.Done());
    ASSERT_TRUE(log.WaitDone()) << log.Count() << " of " << names.size() << " callbacks";
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), names.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(entries[i].index, static_cast<int>(i)) << c.name;
        EXPECT_EQ(entries[i].recording.name, c.name);
        if (c.read >= 0) {
            EXPECT_EQ(entries[i].recording.read, c.read == 1) << c.name;
        }
        EXPECT_EQ(static_cast<int>(entries[i].recording.track.points.size()), c.fixes) << c.name;
    }
    EXPECT_EQ(log.DoneCount(), 1);
    EXPECT_FALSE(log.CallbackAfterDone());
    // Done has come: the thread ends by itself.
    reader.Cancel();
    EXPECT_FALSE(reader.Running());
}

TEST_F(FolderReaderTest, AnEmptyListIsDoneAtOnce)
{
    Log log;
    drives::FolderReader reader;
    reader.Start(dir_.Path(), {}, log.Recording(), log.Done());
    ASSERT_TRUE(log.WaitDone());
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(FolderReaderTest, CancelMidwayStopsWithNoCallbackAfter)
{
    const auto names = Copies("drive.ts", 30);
    Log log;
    std::mutex gate;
    std::condition_variable opened;
    bool first = false;
    log.OnEach([&](int) {
        std::lock_guard<std::mutex> lock(gate);
        first = true;
        opened.notify_all();
    });
    drives::FolderReader reader;
    reader.Start(dir_.Path(), names, log.Recording(), log.Done());
    {
        std::unique_lock<std::mutex> lock(gate);
        ASSERT_TRUE(opened.wait_for(lock, 30s, [&] { return first; }));
    }
    reader.Cancel();
    EXPECT_FALSE(reader.Running());
    const std::size_t atCancel = log.Count();
    EXPECT_GE(atCancel, 1u);
    EXPECT_LT(atCancel, names.size());
    // The thread is joined: nothing can come any more, done included.
    EXPECT_EQ(log.Count(), atCancel);
    EXPECT_EQ(log.DoneCount(), 0);
    // A second cancel, with nothing running, is harmless.
    reader.Cancel();
}

TEST_F(FolderReaderTest, StartWithAnotherFolderCancelsTheFirst)
{
    const auto first = Copies("drive.ts", 30, "first");
    desktop::TempDir other("folder-reader-other-");
    std::filesystem::copy_file(Fixture("short_3s.mp4"), other.Path() + "/x.mp4");
    std::filesystem::copy_file(Fixture("short_3s.ts"), other.Path() + "/y.ts");

    Log log;
    drives::FolderReader reader;
    reader.Start(dir_.Path(), first, log.Recording("first"), log.Done());
    ASSERT_TRUE(log.WaitFor(1));
    reader.Start(other.Path(), {"x.mp4", "y.ts"}, log.Recording("second"), log.Done());
    ASSERT_TRUE(log.WaitDone());
    const auto entries = log.Entries();
    // The second read's thread may have logged already as Start returned:
    // the first read's entries are those before the first of the second.
    std::size_t firstCount = 0;
    while (firstCount < entries.size() && entries[firstCount].tag == "first")
        ++firstCount;
    ASSERT_EQ(entries.size(), firstCount + 2);
    EXPECT_LT(firstCount, first.size());
    for (std::size_t i = 0; i < firstCount; ++i)
        EXPECT_EQ(entries[i].tag, "first");
    EXPECT_EQ(entries[firstCount].tag, "second");
    EXPECT_EQ(entries[firstCount].recording.name, "x.mp4");
    EXPECT_EQ(entries[firstCount + 1].recording.name, "y.ts");
    EXPECT_TRUE(entries[firstCount + 1].recording.read);
    // Only the second read was done.
    EXPECT_EQ(log.DoneCount(), 1);
}

TEST_F(FolderReaderTest, HoldKeepsItWaitingBeforeTheNextRecording)
{
    const auto names = Copies("short_3s.mp4", 4);
    Log log;
    drives::FolderReader reader;
    // Held from the callback of the first: the thread waits before the
    // second, whatever the timing.
    log.OnEach([&](int index) {
        if (index == 0)
            reader.Hold(true);
    });
    reader.Start(dir_.Path(), names, log.Recording(), log.Done());
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_FALSE(log.WaitFor(2, 400ms)) << "read on while held";
    EXPECT_TRUE(reader.Running());
    EXPECT_EQ(log.DoneCount(), 0);
    reader.Hold(false);
    ASSERT_TRUE(log.WaitDone());
    EXPECT_EQ(log.Count(), names.size());
}

TEST_F(FolderReaderTest, HeldFromTheStartReadsNothingUntilReleased)
{
    const auto names = Copies("short_3s.mp4", 2);
    Log log;
    drives::FolderReader reader;
    reader.Hold(true);
    reader.Start(dir_.Path(), names, log.Recording(), log.Done());
    EXPECT_FALSE(log.WaitFor(1, 400ms));
    reader.Hold(false);
    ASSERT_TRUE(log.WaitDone());
    EXPECT_EQ(log.Count(), 2u);
}

TEST_F(FolderReaderTest, CancelAndDestructorEndAHeldRead)
{
    const auto names = Copies("short_3s.mp4", 2);
    Log log;
    {
        drives::FolderReader reader;
        reader.Hold(true);
        reader.Start(dir_.Path(), names, log.Recording(), log.Done());
        reader.Cancel();
        EXPECT_FALSE(reader.Running());
        // Started again while still held, then destroyed: the destructor
        // ends the wait.
        reader.Start(dir_.Path(), names, log.Recording(), log.Done());
        EXPECT_TRUE(reader.Running());
    }
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(log.DoneCount(), 0);
}

TEST_F(FolderReaderTest, ACallbackMayCancelItsOwnRead)
{
    const auto names = Copies("short_3s.mp4", 3);
    Log log;
    drives::FolderReader reader;
    log.OnEach([&](int) { reader.Cancel(); });
    reader.Start(dir_.Path(), names, log.Recording(), log.Done());
    ASSERT_TRUE(log.WaitFor(1));
    // The next Start (or Cancel) from outside joins the stopped thread.
    reader.Cancel();
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.DoneCount(), 0);
}

}  // namespace
