// The engine with real libVLC playing real encoded video into a real window.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <fstream>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include "platform/platform_gui.h"
#include "playback/playback_engine.h"
#include "support/desktop/temp_dir.h"
#include "support/gui_test.h"

using namespace std::chrono_literals;
using testsupport::FixturePath;
using testsupport::PumpUntil;

namespace {

// Checks what a caller of PlaybackEngine can rely on: which files open or are refused, transport
// control, snapshots, and the telemetry kept for a recording. EngineTest gives its tests a shown
// window and a fresh engine, counts libVLC events in Events and gathers the engine's messages in a
// list. Tests drive the engine from their own thread and then poll through PumpUntil, because
// playback state and events arrive asynchronously. For a transport stream, Open leaves a pending
// snapshot that a pass on another thread later replaces, so what the telemetry handlers record is
// atomic or guarded by a mutex.
struct Events {
    // Atomic because libVLC raises its events on a thread of its own while the test thread polls
    // the counts.
    std::atomic<int> timeChanged{0};
    std::atomic<int> endReached{0};
    std::atomic<int> mediaChanged{0};
};

// Runs on libVLC's event thread, so it only bumps atomics and must not use wx or gtest. The data
// pointer is the one given to AttachEvents and has to stay valid for as long as the engine can
// raise events.
void CountEvents(const libvlc_event_t* event, void* data)
{
    auto* events = static_cast<Events*>(data);
    switch (event->type) {
    case libvlc_MediaPlayerTimeChanged: ++events->timeChanged; break;
    case libvlc_MediaPlayerEndReached: ++events->endReached; break;
    case libvlc_MediaPlayerMediaChanged: ++events->mediaChanged; break;
    default: break;
    }
}

// Answers true for an entry of any type, not only a regular file, and false when stat fails for
// any reason.
bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The process id keeps test runs going on side by side apart. Nothing is created here, and the
// test that writes the file removes it.
std::string TempPath(const std::string& name)
{
    return std::string("/tmp/orvana-engine-test-") + std::to_string(::getpid()) + "-" + name;
}

// A shown frame with a video panel (and a second child, so the frame does
// not stretch a sole child) whose native window the engine draws into.
class EngineTest : public ::testing::Test {
protected:
    // The order matters: the panel has a native window to hand over only once the frame is shown
    // and realised, so the engine is made and given the handle after that wait. The handlers are
    // attached before any test opens a file, so no early message or event is missed.
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "engine test", wxPoint(20, 20), wxSize(400, 340));
        panel_ = new wxWindow(frame_, wxID_ANY, wxDefaultPosition, wxSize(320, 240));
        auto* other = new wxWindow(frame_, wxID_ANY, wxDefaultPosition, wxSize(320, 20));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel_, 1, wxEXPAND);
        sizer->Add(other, 0, wxEXPAND);
        frame_->SetSizer(sizer);
        frame_->Show();
        ASSERT_TRUE(PumpUntil([&] { return platform::NativeVideoWindow(panel_) != 0; }, 5s));
        engine_ = std::make_unique<PlaybackEngine>();
        engine_->SetMessageHandler([this](const std::string& text, const std::string& caption) {
            // The caption comes first, so a refusal reads "Message: cut_short.mp4 can not be
            // played." in the tests that compare it.
            messages_.push_back(caption + ": " + text);
        });
        engine_->AttachEvents(&CountEvents, &events_);
        engine_->SetVideoWindow(platform::NativeVideoWindow(panel_));
    }

    void TearDown() override
    {
        // The engine goes first, while the window it draws into and the counters its events write
        // to still exist. Destroying a top-level wx frame is deferred to the event loop, hence the
        // short pump at the end.
        engine_.reset();
        if (frame_)
            frame_->Destroy();
        testsupport::Pump(50ms);
    }

    // Polls instead of reading once, since playback starts some time after Play returns. False
    // means that ten seconds went by without the playing state.
    bool WaitPlaying() { return PumpUntil([&] { return engine_->GetState() == libvlc_Playing; }, 10s); }

    wxFrame* frame_ = nullptr;
    wxWindow* panel_ = nullptr;
    std::unique_ptr<PlaybackEngine> engine_;
    // Declared after engine_, so by member order it would be destroyed before it. The reset in
    // TearDown is what lets the engine end while these counters and the message list still exist.
    Events events_;
    std::vector<std::string> messages_;
};

TEST(EngineArguments, AStartPrintsNoWarningAboutThem)
{
    // What libVLC writes to the standard error while the engine is made.
    const std::string path = TempPath("stderr");
    // Redirection is done on descriptor 2 and not on the stream, so that text written by a library
    // is caught however it is written. Flushing first keeps earlier buffered output out of the
    // capture.
    std::fflush(stderr);
    const int saved = ::dup(2);
    FILE* capture = std::fopen(path.c_str(), "w");
    ASSERT_NE(capture, nullptr);
    ::dup2(::fileno(capture), 2);
    { PlaybackEngine engine; }
    // Flushed while descriptor 2 still points at the file, or buffered text would land on the real
    // standard error and be missed by the search. The engine's scope has closed by now, so what
    // its destructor prints is captured too.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(capture);
    std::ifstream in(path);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    EXPECT_EQ(printed.find("option"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("plugin"), std::string::npos) << printed;
}

TEST_F(EngineTest, PlaysAnMp4IntoTheWindowUntilTheEnd)
{
    const std::string path = FixturePath("short_3s.mp4");
    ASSERT_TRUE(engine_->Open(path.c_str(), "short_3s.mp4"));
    EXPECT_EQ(engine_->GetKind(), KIND_MP4);
    EXPECT_EQ(engine_->GetRecordCount(), 3);
    ASSERT_NE(engine_->GetRecords(), nullptr);
    EXPECT_EQ(engine_->GetRecord(0).status, 'A');

    engine_->Play();
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(PumpUntil([&] { return engine_->GetTime() > 500; }, 10s)) << "time does not advance";
    EXPECT_GT(events_.timeChanged.load(), 0);
    // Lengths are in milliseconds and the container's length need not be exact, so anything from
    // 2800 to 3200 passes.
    EXPECT_NEAR(static_cast<double>(engine_->GetLength()), 3000.0, 200.0);
    EXPECT_GT(engine_->GetPosition(), 0.0f);
    EXPECT_FLOAT_EQ(engine_->GetRate(), 1.0f);

    // Waits for the event counted on libVLC's thread, not for the state, so that the check after
    // it shows both agree.
    ASSERT_TRUE(PumpUntil([&] { return events_.endReached.load() > 0; }, 15s)) << "end never reached";
    EXPECT_EQ(engine_->GetState(), libvlc_Ended);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(EngineTest, SnapshotWritesAPictureOfTheNativeVideoSize)
{
    const std::string early = TempPath("early.png");
    // No media has been opened yet, so there is no picture to take: the call must answer false and
    // leave no file behind.
    EXPECT_FALSE(engine_->TakeSnapshot(early.c_str(), 0, 0));
    EXPECT_FALSE(FileExists(early));

    const std::string path = FixturePath("drive_moov_last.mp4");
    ASSERT_TRUE(engine_->Open(path.c_str(), "drive_moov_last.mp4"));
    engine_->Play();
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(PumpUntil([&] { return engine_->GetTime() > 300; }, 10s));
    unsigned w = 0, h = 0;
    // The size is known only once the video output is up, which may be later than the playing
    // state. The call's own result is ignored and a width above zero ends the wait.
    ASSERT_TRUE(PumpUntil([&] { engine_->GetVideoSize(&w, &h); return w > 0; }, 5s));
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);

    const std::string shot = TempPath("shot.png");
    // Zero for both width and height asks for the video's own size, which the picture read back
    // below must have.
    ASSERT_TRUE(engine_->TakeSnapshot(shot.c_str(), 0, 0));
    wxImage image;
    ASSERT_TRUE(image.LoadFile(shot, wxBITMAP_TYPE_PNG));
    EXPECT_EQ(image.GetWidth(), 320);
    EXPECT_EQ(image.GetHeight(), 240);
    std::remove(shot.c_str());

    // A folder that does not exist: libVLC answers success, nothing is written.
    EXPECT_FALSE(engine_->TakeSnapshot("/nonexistent-folder/x.png", 0, 0));
}

TEST_F(EngineTest, AnotherKindIsRefusedSilentlyAndKeepsThePreviousMedia)
{
    const std::string path = FixturePath("short_3s.mp4");
    ASSERT_TRUE(engine_->Open(path.c_str(), "short_3s.mp4"));
    ASSERT_GT(engine_->GetRecordCount(), 0);

    // No such file is made by the test, and still no message comes: the kind alone decides.
    // Compare the cut MP4 in the next test, which is refused with a message and keeps KIND_MP4.
    EXPECT_FALSE(engine_->Open("/tmp/clip.avi", "clip.avi"));
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(engine_->GetKind(), KIND_OTHER);
    EXPECT_EQ(engine_->GetRecordCount(), 0);  // the old telemetry is gone
    EXPECT_EQ(engine_->GetRecords(), nullptr);

    // ...but the player still holds the MP4.
    engine_->Play();
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(PumpUntil([&] { return engine_->GetTime() > 200; }, 10s));
    // The length tells which media is loaded: about three seconds is the MP4 opened before the
    // refusal.
    EXPECT_NEAR(static_cast<double>(engine_->GetLength()), 3000.0, 200.0);
}

TEST_F(EngineTest, ACutShortMp4IsRefusedWithTheMessage)
{
    const std::string good = FixturePath("short_3s.mp4");
    ASSERT_TRUE(engine_->Open(good.c_str(), "short_3s.mp4"));
    engine_->Play();
    ASSERT_TRUE(WaitPlaying());

    const std::string path = FixturePath("cut_short.mp4");
    EXPECT_FALSE(engine_->Open(path.c_str(), "cut_short.mp4"));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Message: cut_short.mp4 can not be played.");
    EXPECT_EQ(engine_->GetRecordCount(), 0);
    EXPECT_EQ(engine_->GetKind(), KIND_MP4);
    EXPECT_TRUE(PumpUntil([&] { return engine_->GetState() == libvlc_Stopped; }, 5s));
}

// With a cut handler (the viewer's), a recording the camera never finished
// goes to it with what happened, and nothing is refused; a file that is
// merely broken is still refused.
TEST_F(EngineTest, ACutMp4GoesToTheCutHandlerInsteadOfTheRefusal)
{
    std::vector<std::string> cuts;
    engine_->SetCutHandler([&](const std::string& path, const std::string& name, const std::string& damage) {
        cuts.push_back(path + "|" + name + "|" + damage);
    });
    const std::string good = FixturePath("short_3s.mp4");
    ASSERT_TRUE(engine_->Open(good.c_str(), "short_3s.mp4"));
    engine_->Play();
    ASSERT_TRUE(WaitPlaying());

    for (const char* name : {"cut_short.mp4", "cut_in_video.mp4", "cut_after_mdat_header.mp4"}) {
        SCOPED_TRACE(name);
        cuts.clear();
        const std::string path = FixturePath(name);
        EXPECT_FALSE(engine_->Open(path.c_str(), name));
        // The streamed text is evaluated only when the expectation fails, that is when the list
        // holds something, so front() is never called on an empty list.
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        ASSERT_EQ(cuts.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: path, name and the first words of the damage, with whatever detail follows left
        // open.
        EXPECT_EQ(cuts[0].rfind(path + "|" + name + "|The recording was cut off", 0), 0u) << cuts[0];
        EXPECT_EQ(engine_->GetRecordCount(), 0);
    }
    EXPECT_TRUE(PumpUntil([&] { return engine_->GetState() == libvlc_Stopped; }, 5s));

    // A healthy recording never reaches it.
    cuts.clear();
    ASSERT_TRUE(engine_->Open(good.c_str(), "short_3s.mp4"));
    EXPECT_TRUE(cuts.empty());
}

TEST_F(EngineTest, RecordingsWithoutTelemetryStillPlay)
{
    for (const char* name : {"no_gps.mp4", "gxyz_only.mp4"}) {
        SCOPED_TRACE(name);
        const std::string path = FixturePath(name);
        ASSERT_TRUE(engine_->Open(path.c_str(), name));
        EXPECT_EQ(engine_->GetRecordCount(), 0);
        EXPECT_EQ(engine_->GetRecords(), nullptr);
    }
    // Plays the file opened last, gxyz_only.mp4; for no_gps.mp4 only the opening is checked.
    engine_->Play();
    ASSERT_TRUE(WaitPlaying());
}

TEST_F(EngineTest, TransportOperationsReachThePlayer)
{
    const std::string path = FixturePath("drive_moov_first.mp4");
    ASSERT_TRUE(engine_->Open(path.c_str(), "drive_moov_first.mp4"));
    EXPECT_EQ(engine_->GetRecordCount(), 10);
    engine_->Play();
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(PumpUntil([&] { return engine_->GetTime() > 100; }, 10s));

    engine_->SetRate(2.0f);
    EXPECT_FLOAT_EQ(engine_->GetRate(), 2.0f);

    engine_->SetTime(6000);
    // A seek may land a little before the time asked for, so 500 ms of slack is allowed below
    // 6000.
    EXPECT_TRUE(PumpUntil([&] { return engine_->GetTime() >= 5500; }, 5s));

    engine_->Pause();
    EXPECT_TRUE(PumpUntil([&] { return engine_->GetState() == libvlc_Paused; }, 5s));
    // Pause is a toggle: the second call resumes playback.
    engine_->Pause();
    EXPECT_TRUE(WaitPlaying());

    engine_->Stop();
    // Read without polling, unlike the pause: Stop must have taken effect by the time it returns.
    EXPECT_EQ(engine_->GetState(), libvlc_Stopped);
}

TEST_F(EngineTest, PlaysATransportStreamAndFollowsItsRecordsByPosition)
{
    const std::string path = FixturePath("drive.ts");
    ASSERT_TRUE(engine_->Open(path.c_str(), "drive.ts"));
    EXPECT_EQ(engine_->GetKind(), KIND_TS);
    engine_->Play();
    ASSERT_TRUE(WaitPlaying());
    // The pass reads once the video is up; its snapshot then stays.
    ASSERT_TRUE(PumpUntil([&] { return !engine_->Telemetry()->pending; }, 15s));
    EXPECT_EQ(engine_->GetRecordCount(), 10);
    EXPECT_NEAR(engine_->GetStreamDuration(), 10000, 200);
    // Holding the shared snapshot keeps its timeline alive and unchanged through the checks below,
    // whatever the engine publishes later.
    const auto telemetry = engine_->Telemetry();
    int lastIndex = -1;
    int reported = 0;
    // The record follows the playback position; each notification reports.
    ASSERT_TRUE(PumpUntil(
        [&] {
            // Read once, so that the lookup and the expected index use the same value. With ten
            // records, a position of 0.34 gives index 3. Zero is skipped, as playback has no
            // position to match yet.
            const float position = engine_->GetPosition();
            RecordMatch match;
            if (position > 0.0f && telemetry->timeline.FindRecordForTime(engine_->GetTime(), position, -1, &match)) {
                EXPECT_EQ(match.index, static_cast<int>(position * 10.0f));
                EXPECT_GE(match.index, lastIndex);
                lastIndex = match.index;
                ++reported;
            }
            return lastIndex >= 3;
        },
        15s))
        << "the record index never reached 3";
    EXPECT_GT(reported, 1);
    const GPSRecord& record = telemetry->timeline.Records()[static_cast<std::size_t>(lastIndex)];
    RecordMatch match;
    // Aims at the middle of the record's tenth, clear of rounding at its edges: index 3 gives
    // 0.35, which maps back to 3. The time passed is 0, so a match shows that the position alone
    // picks the record.
    ASSERT_TRUE(telemetry->timeline.FindRecordForTime(0, (lastIndex + 0.5f) / 10.0f, lastIndex, &match));
    EXPECT_EQ(match.index, lastIndex);  // reported again: the last index plays no part
    EXPECT_EQ(match.latitude, record.latitude);
}

TEST_F(EngineTest, ATransportStreamWithoutTelemetryStillOpens)
{
    const std::string good = FixturePath("drive.ts");
    ASSERT_TRUE(engine_->Open(good.c_str(), "drive.ts"));
    // Waits for the pass without any playback, so the duration can be read straight away. It must
    // be above zero here, or the later check for 0 would prove nothing.
    engine_->FinishTelemetry();
    ASSERT_GT(engine_->GetStreamDuration(), 0);

    const std::string broken = FixturePath("not_a_stream.ts");
    EXPECT_TRUE(engine_->Open(broken.c_str(), "not_a_stream.ts"));
    engine_->FinishTelemetry();
    EXPECT_FALSE(engine_->Telemetry()->pending);
    EXPECT_EQ(engine_->GetKind(), KIND_TS);
    EXPECT_EQ(engine_->GetRecordCount(), 0);
    // Not the previous recording's length.
    EXPECT_EQ(engine_->GetStreamDuration(), 0);
    EXPECT_TRUE(messages_.empty());

    const std::string none = FixturePath("no_registration.ts");
    EXPECT_TRUE(engine_->Open(none.c_str(), "no_registration.ts"));
    engine_->FinishTelemetry();
    EXPECT_EQ(engine_->GetRecordCount(), 0);
    // The duration does not depend on telemetry: this stream has no records and still reports
    // about five seconds.
    EXPECT_NEAR(engine_->GetStreamDuration(), 5000, 200);
    engine_->Play();
    EXPECT_TRUE(WaitPlaying());
}

// What the telemetry handler saw, and on which thread.
struct Published {
    // Guards both vectors, which the pass's thread fills and the test thread reads. Entries at the
    // same index belong to one publication.
    std::mutex mutex;
    std::vector<std::shared_ptr<const RecordingTelemetry>> snapshots;
    std::vector<std::thread::id> threads;
    // Takes the lock itself, and the mutex is not recursive, so it must not be called by code
    // already holding it. The test below locks only after its last call.
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return snapshots.size();
    }
};

TEST_F(EngineTest, ATransportStreamPlaysFirstAndItsTelemetryFollowsOffThisThread)
{
    Published published;
    engine_->SetTelemetryHandler([&](const RecordingTelemetry&) {
        std::lock_guard<std::mutex> lock(published.mutex);
        // Asks the engine instead of copying the argument, which shows that the new snapshot is
        // already in place when the handler runs.
        published.snapshots.push_back(engine_->Telemetry());
        published.threads.push_back(std::this_thread::get_id());
    });
    const std::string path = FixturePath("drive.ts");
    ASSERT_TRUE(engine_->Open(path.c_str(), "drive.ts"));
    // Nothing is read before the video is up, so this is still Open's own
    // snapshot: accepted, no records, no duration.
    {
        const auto first = engine_->Telemetry();
        EXPECT_TRUE(first->pending);
        EXPECT_TRUE(first->accepted);
        EXPECT_EQ(first->kind, KIND_TS);
        EXPECT_EQ(first->timeline.Count(), 0);
        EXPECT_EQ(first->streamDuration, 0);
        EXPECT_EQ(published.Count(), 0u);
    }
    engine_->Play();
    ASSERT_TRUE(PumpUntil([&] { return published.Count() == 1; }, 15s)) << "the records never arrived";
    std::lock_guard<std::mutex> lock(published.mutex);
    EXPECT_NE(published.threads[0], std::this_thread::get_id());
    const auto& snapshot = published.snapshots[0];
    EXPECT_FALSE(snapshot->pending);
    EXPECT_EQ(snapshot->timeline.Count(), 10);
    EXPECT_NEAR(snapshot->streamDuration, 10000, 200);
    // Exactly what a synchronous load of the same file answers.
    const RecordingTelemetry direct = LoadRecordingTelemetry(path.c_str(), "drive.ts");
    ASSERT_EQ(direct.timeline.Count(), 10);
    EXPECT_EQ(direct.streamDuration, snapshot->streamDuration);
    for (int i = 0; i < 10; ++i) {
        const auto& a = direct.timeline.Records()[static_cast<std::size_t>(i)];
        const auto& b = snapshot->timeline.Records()[static_cast<std::size_t>(i)];
        // Compares raw bytes, which is stricter than comparing fields one by one: padding, if
        // there is any, has to match as well.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "record " << i;
    }
    // Compares the pointers: the engine must still hold the very object that was published, not an
    // equal copy.
    EXPECT_EQ(engine_->Telemetry(), snapshot);
}

// Opens in quick succession, each while the last pass may still run (or
// wait for its first frame): after each Open returns, only that recording's
// telemetry may be published.
TEST_F(EngineTest, APassNeverPublishesIntoALaterRecording)
{
    // One line of a shared log that mixes returned Opens and publications in the order they
    // happened. An Open carries its row number, a publication carries -1 and what it delivered.
    struct Entry {
        int opened = -1;  // an Open that returned, or -1 for a publication
        int count = -1;
        RecordingKind kind = KIND_OTHER;
    };
    std::mutex mutex;
    std::vector<Entry> log;
    engine_->SetTelemetryHandler([&](const RecordingTelemetry& t) {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back({-1, t.timeline.Count(), t.kind});
    });
    struct Row {
        const char* name;
        int records;
        RecordingKind kind;
    };
    const Row rows[] = {
        {"drive.ts", 10, KIND_TS},       {"south_west.ts", 5, KIND_TS}, {"sizes.ts", 4, KIND_TS},
        {"drive_moov_last.mp4", 10, KIND_MP4}, {"no_registration.ts", 0, KIND_TS},
    };
    const int kRows = static_cast<int>(sizeof rows / sizeof rows[0]);
    int waited = 0;  // passes waited for: each of them must have published
    for (int i = 0; i < 40; ++i) {
        const Row& row = rows[i % kRows];
        const std::string path = FixturePath(row.name);
        ASSERT_TRUE(engine_->Open(path.c_str(), row.name)) << row.name;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Logged after Open returns but before Play or FinishTelemetry lets the new pass read,
            // so each publication after this entry must belong to this row. A late one from the
            // previous recording would show up here with the wrong count.
            log.push_back({i % kRows, -1, row.kind});
        }
        if (i % 3 == 0)
            engine_->Play();
        // Sometimes long enough for the pass to end, mostly not.
        if (i % 4 == 0 || i == 39) {
            engine_->FinishTelemetry();
            // Only a transport stream has a pass to wait for. Of the eleven rounds that wait, 8
            // and 28 fall on the MP4 row, which leaves nine.
            waited += row.kind == KIND_TS;
        }
        testsupport::Pump(std::chrono::milliseconds(i % 5 * 10));
    }
    std::lock_guard<std::mutex> lock(mutex);
    int current = -1;
    int publications = 0;
    // Replays the log: each publication is held against the most recent Open before it. One that
    // precedes the first Open fails the check on current.
    for (const Entry& e : log) {
        if (e.opened >= 0) {
            current = e.opened;
            continue;
        }
        ++publications;
        ASSERT_GE(current, 0);
        SCOPED_TRACE(rows[current].name);
        EXPECT_EQ(e.kind, KIND_TS);
        EXPECT_EQ(rows[current].kind, KIND_TS);
        EXPECT_EQ(e.count, rows[current].records);
    }
    // Not an equality, because a pass nobody waited for may also have finished by itself between
    // two Opens.
    EXPECT_GE(publications, waited);
    const auto last = engine_->Telemetry();
    EXPECT_FALSE(last->pending);
    EXPECT_EQ(last->timeline.Count(), rows[(40 - 1) % kRows].records);
}

TEST_F(EngineTest, ClosingWithAPassWaitingOrReadingEndsAtOnce)
{
    // Declared before the engines so that it outlives each of them, since the handler writes to it
    // from the pass's thread.
    std::atomic<int> published{0};
    for (int i = 0; i < 10; ++i) {
        auto engine = std::make_unique<PlaybackEngine>();
        engine->SetTelemetryHandler([&](const RecordingTelemetry&) { ++published; });
        const std::string path = FixturePath("drive.ts");
        ASSERT_TRUE(engine->Open(path.c_str(), "drive.ts"));
        // Odd rounds play, so the pass may be reading when the engine goes. Even rounds leave it
        // waiting for a frame that never comes.
        if (i % 2)
            engine->Play();
        // The destructor cancels the pass and joins its thread; a pass that
        // is never started by a first frame must not hold it for long.
        engine.reset();
    }
    // Whatever was published came before its engine was gone: nothing later.
    const int seen = published.load();
    testsupport::Pump(200ms);
    EXPECT_EQ(published.load(), seen);
}

// Kinds of file that are no recording, under both recording names: each is
// refused with the message, at once, and libVLC never gets the path. The
// player keeps playing nothing new: a FIFO handed to libVLC would block its
// input thread and with it the next Stop (the test's time-out), a device
// such as /dev/zero would be read forever.
TEST_F(EngineTest, WhatIsNoRegularFileOrHoldsNoByteIsRefused)
{
    desktop::TempDir dir("orvana-engine-kinds-");
    const std::string folder = dir.Path() + "/";
    std::vector<int> sockets;
    // Each maker creates one entry at the path it is given. They return void because ASSERT macros
    // need that, and a failed one leaves only the maker, not the test.
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> kinds = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); }},
        {"device", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
        {"socket",
         [&](const std::string& p) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(fd, 0);
             // The descriptors stay open until all kinds have been tried and are closed at the end
             // of the test.
             sockets.push_back(fd);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         }},
        {"empty", [](const std::string& p) { std::ofstream(p.c_str()).close(); }},
    };
    const std::string good = FixturePath("short_3s.mp4");
    for (const auto& [kind, make] : kinds) {
        for (const char* ext : {".MP4", ".ts"}) {
            const std::string name = kind + ext;
            SCOPED_TRACE(name);
            make(folder + name);
            ASSERT_TRUE(engine_->Open(good.c_str(), "short_3s.mp4"));
            engine_->Play();
            ASSERT_TRUE(WaitPlaying());
            messages_.clear();

            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(engine_->Open((folder + name).c_str(), name.c_str()));
            // Inside the timed span on purpose: a pass stuck on the refused path would show up as
            // lost time here.
            engine_->FinishTelemetry();
            // Stopping what played is all it waits for; a FIFO or a device would hold it forever.
            EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
            // Compares the whole list, so a second message fails as well as a missing one.
            EXPECT_EQ(messages_, std::vector<std::string>{"Message: " + name + " can not be played."});
            EXPECT_EQ(engine_->GetRecordCount(), 0);
            EXPECT_TRUE(PumpUntil([&] { return engine_->GetState() == libvlc_Stopped; }, 5s));
            // Playing now plays what libVLC held before, never the refused path.
            engine_->Play();
            ASSERT_TRUE(WaitPlaying());
            EXPECT_TRUE(PumpUntil([&] { return engine_->GetTime() > 200; }, 10s));
            EXPECT_NEAR(static_cast<double>(engine_->GetLength()), 3000.0, 200.0);
            engine_->Stop();
        }
    }
    for (int fd : sockets)
        ::close(fd);
}

// A transport stream still being written when it is opened plays what is
// there, its pass reads what the file held and says nothing about it.
TEST_F(EngineTest, ATransportStreamStillBeingWrittenPlays)
{
    std::ifstream in(FixturePath("drive.ts"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Leaves at least 118,000 bytes beyond the first part, which takes the writer four chunks at
    // one every 100 ms, so the file really grows after the writer starts.
    ASSERT_GT(whole.size(), 400000u);
    desktop::TempDir dir("orvana-engine-growing-");
    const std::string path = dir.Path() + "/d01_2024-05-01-08-30-00.ts";
    // Transport stream packets are 188 bytes long, so both sizes end on a packet boundary: chunks
    // of 37,600 bytes after a first part of 282,000.
    const std::size_t chunk = 188 * 200;
    std::size_t written = 188 * 1500;  // a few seconds are there at the open
    {
        std::ofstream out(path, std::ios::binary);
        out.write(whole.data(), static_cast<std::streamsize>(written));
    }
    std::atomic<bool> stop{false};
    // From here until the join, written belongs to this thread alone; only the stop flag is
    // shared, and it is atomic.
    std::thread writer([&] {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        while (!stop && written < whole.size()) {
            const std::size_t n = std::min(chunk, whole.size() - written);
            out.write(whole.data() + written, static_cast<std::streamsize>(n));
            out.flush();
            written += n;
            std::this_thread::sleep_for(100ms);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    // Results are kept in variables and checked after the join. An ASSERT that returned early
    // would destroy a thread still joinable, which ends the whole program.
    const bool opened = engine_->Open(path.c_str(), "d01_2024-05-01-08-30-00.ts");
    if (opened)
        engine_->Play();
    const bool playing = opened && WaitPlaying();
    const bool advancing = playing && PumpUntil([&] { return engine_->GetTime() > 300; }, 10s);
    engine_->FinishTelemetry();
    const auto telemetry = engine_->Telemetry();
    engine_->Stop();
    stop = true;
    writer.join();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(playing);
    EXPECT_TRUE(advancing);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_FALSE(telemetry->pending);
    EXPECT_FALSE(telemetry->ReadFailed());
    // How many of the ten records are found depends on how far the file had grown when the pass
    // read it, so only the range is fixed.
    EXPECT_GE(telemetry->timeline.Count(), 1);
    EXPECT_LE(telemetry->timeline.Count(), 10);
    EXPECT_TRUE(messages_.empty());
}

}  // namespace
