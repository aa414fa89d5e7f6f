// Open replaces the telemetry on one thread while libVLC's event thread reads
// it on every time notification, and a transport stream's pass publishes it
// from a thread of its own. Run under ThreadSanitizer by the test command;
// any unsynchronised access is reported there.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "platform/platform_gui.h"
#include "playback/playback_engine.h"
#include "support/gui_test.h"

using namespace std::chrono_literals;

namespace {

struct Reader {
    PlaybackEngine* engine = nullptr;
    std::atomic<int> notifications{0};
    std::atomic<int> matches{0};
    std::atomic<int> lastIndex{-1};
};

// What the player window's callback does with the telemetry.
void OnEvent(const libvlc_event_t* event, void* data)
{
    auto* reader = static_cast<Reader*>(data);
    if (event->type != libvlc_MediaPlayerTimeChanged)
        return;
    ++reader->notifications;
    const auto telemetry = reader->engine->Telemetry();
    const RecordTimeline& timeline = telemetry->timeline;
    if (timeline.Count() <= 0 || timeline.Records()[0].status != 'A')
        return;
    RecordMatch match;
    if (timeline.FindRecordForTime(reader->engine->GetTime(), reader->engine->GetPosition(), reader->lastIndex,
                                   &match)) {
        ++reader->matches;
        reader->lastIndex = match.index;
        // Touch the record the match points at, as the map update would.
        volatile double latitude = timeline.Records()[static_cast<std::size_t>(match.index)].latitude;
        (void)latitude;
    }
}

std::string Fixture(const char* name)
{
    return std::string(ORVANA_FIXTURES_DIR) + "/" + name;
}

// Video goes into a panel of our own, as in the viewer.
class VideoWindow {
public:
    VideoWindow()
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "stress", wxPoint(10, 10), wxSize(340, 280));
        panel_ = new wxWindow(frame_, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel_, 1, wxEXPAND);
        sizer->Add(new wxWindow(frame_, wxID_ANY, wxDefaultPosition, wxSize(10, 10)), 0, wxEXPAND);
        frame_->SetSizer(sizer);
        frame_->Show();
        testsupport::PumpUntil([&] { return platform::NativeVideoWindow(panel_) != 0; }, 5s);
    }
    ~VideoWindow() { frame_->Destroy(); }
    platform::NativeWindowHandle Handle() const { return platform::NativeVideoWindow(panel_); }

private:
    wxFrame* frame_;
    wxWindow* panel_;
};

TEST(EngineStress, OpenWhileTimeNotificationsRun)
{
    VideoWindow window;
    ASSERT_NE(window.Handle(), 0u);
    PlaybackEngine engine;
    engine.SetVideoWindow(window.Handle());
    int refused = 0;
    engine.SetMessageHandler([&](const std::string&, const std::string&) { ++refused; });
    Reader reader;
    reader.engine = &engine;
    engine.AttachEvents(&OnEvent, &reader);

    std::atomic<int> published{0};
    engine.SetTelemetryHandler([&](const RecordingTelemetry& t) {
        // What the player window does with it: look at record 0.
        if (t.timeline.Count() > 0 && t.timeline.Records()[0].status == 'A')
            ++published;
    });

    const char* names[] = {"drive_moov_last.mp4", "drive.ts", "short_3s.mp4", "no_gps.mp4", "south_west.ts",
                           "drive_moov_first.mp4", "cut_short.mp4", "sizes.ts", "midnight.mp4"};
    const int kNames = static_cast<int>(sizeof names / sizeof names[0]);
    const auto deadline = std::chrono::steady_clock::now() + 50s;
    int opens = 0;
    int expectedRefusals = 0;
    for (int round = 0; round < 3 * kNames && std::chrono::steady_clock::now() < deadline; ++round) {
        const char* name = names[round % kNames];
        const std::string path = Fixture(name);
        if (std::string(name) == "cut_short.mp4")
            ++expectedRefusals;
        if (engine.Open(path.c_str(), name)) {
            reader.lastIndex = -1;
            engine.Play();
        }
        ++opens;
        // Let notifications arrive while this recording's telemetry is live.
        const int before = reader.notifications;
        testsupport::PumpUntil([&] { return reader.notifications >= before + 3; }, 1s);
    }
    engine.Stop();
    EXPECT_EQ(refused, expectedRefusals);
    EXPECT_GT(reader.notifications.load(), opens) << "too few time notifications ran during the opens";
    EXPECT_GT(reader.matches.load(), 0);
    EXPECT_GT(published.load(), 0) << "no transport stream's pass published while playing";
}

// The same exchange with the notifications driven by threads of our own, so
// that ThreadSanitizer sees both sides: each thread runs the callback exactly
// as libVLC's event thread would, while the owner keeps opening recordings.
TEST(EngineStress, NotificationThreadsRaceOpen)
{
    PlaybackEngine engine;
    engine.SetMessageHandler([](const std::string&, const std::string&) {});
    Reader reader;
    reader.engine = &engine;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> published{0};
    engine.SetTelemetryHandler([&](const RecordingTelemetry& t) {
        if (t.pending || t.kind != KIND_TS || t.timeline.Count() != 10)
            ++torn;
        ++published;
    });
    auto notify = [&] {
        libvlc_event_t event{};
        event.type = libvlc_MediaPlayerTimeChanged;
        while (!stop) {
            OnEvent(&event, &reader);
            const auto t = engine.Telemetry();
            const int count = t->timeline.Count();
            if (count != static_cast<int>(t->timeline.Records().size()) ||
                (count > 0 && t->kind == KIND_OTHER) || (t->pending && (count != 0 || t->kind != KIND_TS)))
                ++torn;
            (void)engine.GetRecordCount();
            (void)engine.GetKind();
            (void)engine.GetStreamDuration();
        }
    };
    std::thread a(notify), b(notify);
    const std::string good = Fixture("drive_moov_last.mp4");
    const std::string none = Fixture("no_gps.mp4");
    const std::string cut = Fixture("cut_short.mp4");
    const std::string ts = Fixture("drive.ts");
    int finished = 0;
    for (int i = 0; i < 150; ++i) {
        engine.Open(good.c_str(), "drive_moov_last.mp4");
        // A pass that has not begun (its first frame never comes here) is
        // cancelled by the next Open, or let through to publish.
        engine.Open(ts.c_str(), "drive.ts");
        if (i % 3 == 0) {
            engine.FinishTelemetry();
            ++finished;
        }
        engine.Open(none.c_str(), "no_gps.mp4");
        engine.Open(ts.c_str(), "drive.ts");
        engine.Open(cut.c_str(), "cut_short.mp4");
        engine.Open("/tmp/x.avi", "x.avi");
    }
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reader.notifications.load(), 0);
    EXPECT_EQ(published.load(), finished);
}

// Passes reading while the owner opens the next recording or closes the
// engine, many times: each is cancelled and joined, none publishes late.
TEST(EngineStress, NextAndCloseWhileAPassReads)
{
    VideoWindow window;
    ASSERT_NE(window.Handle(), 0u);
    const std::string ts = Fixture("drive.ts");
    const std::string other = Fixture("south_west.ts");
    std::atomic<int> late{0};
    const auto deadline = std::chrono::steady_clock::now() + 50s;
    for (int round = 0; round < 8 && std::chrono::steady_clock::now() < deadline; ++round) {
        std::atomic<bool> closed{false};
        {
            PlaybackEngine engine;
            engine.SetVideoWindow(window.Handle());
            engine.SetTelemetryHandler([&](const RecordingTelemetry&) {
                if (closed)
                    ++late;
            });
            for (int step = 0; step < 3; ++step) {
                engine.Open(step % 2 ? other.c_str() : ts.c_str(), step % 2 ? "south_west.ts" : "drive.ts");
                engine.Play();
                // Into the pass (it starts with the first frame) or not quite.
                testsupport::Pump(std::chrono::milliseconds(50 + 40 * ((round + step) % 5)));
            }
        }
        closed = true;
    }
    EXPECT_EQ(late.load(), 0);
}

}  // namespace
