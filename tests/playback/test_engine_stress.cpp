// Open replaces the telemetry on one thread while libVLC's event thread reads
// it on every time notification. Run under ThreadSanitizer by the test
// command; any unsynchronised access is reported there.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "platform/platform_gui.h"
#include "playback/vlc_wrapper.h"
#include "support/gui_test.h"

using namespace std::chrono_literals;

namespace {

struct Reader {
    VLCWrapper* engine = nullptr;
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
    VLCWrapper engine;
    engine.SetVideoWindow(window.Handle());
    int refused = 0;
    engine.SetMessageHandler([&](const std::string&, const std::string&) { ++refused; });
    Reader reader;
    reader.engine = &engine;
    engine.AttachEvents(&OnEvent, &reader);

    const char* names[] = {"drive_moov_last.mp4", "short_3s.mp4", "no_gps.mp4", "drive_moov_first.mp4",
                           "cut_short.mp4", "midnight.mp4"};
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    int opens = 0;
    int expectedRefusals = 0;
    for (int round = 0; round < 18 && std::chrono::steady_clock::now() < deadline; ++round) {
        const char* name = names[round % 6];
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
}

// The same exchange with the notifications driven by threads of our own, so
// that ThreadSanitizer sees both sides: each thread runs the callback exactly
// as libVLC's event thread would, while the owner keeps opening recordings.
TEST(EngineStress, NotificationThreadsRaceOpen)
{
    VLCWrapper engine;
    engine.SetMessageHandler([](const std::string&, const std::string&) {});
    Reader reader;
    reader.engine = &engine;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    auto notify = [&] {
        libvlc_event_t event{};
        event.type = libvlc_MediaPlayerTimeChanged;
        while (!stop) {
            OnEvent(&event, &reader);
            const auto t = engine.Telemetry();
            const int count = t->timeline.Count();
            if (count != static_cast<int>(t->timeline.Records().size()) || (count > 0 && t->kind != KIND_MP4))
                ++torn;
            (void)engine.GetRecordCount();
            (void)engine.GetKind();
        }
    };
    std::thread a(notify), b(notify);
    const std::string good = Fixture("drive_moov_last.mp4");
    const std::string none = Fixture("no_gps.mp4");
    const std::string cut = Fixture("cut_short.mp4");
    for (int i = 0; i < 150; ++i) {
        engine.Open(good.c_str(), "drive_moov_last.mp4");
        engine.Open(none.c_str(), "no_gps.mp4");
        engine.Open(cut.c_str(), "cut_short.mp4");
        engine.Open("/tmp/x.avi", "x.avi");
    }
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reader.notifications.load(), 0);
}

}  // namespace
