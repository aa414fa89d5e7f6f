// Open replaces the telemetry on one thread while libVLC's event thread reads
// it on every time notification. Run under ThreadSanitizer by the test
// command; any unsynchronised access is reported there.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "playback/vlc_wrapper.h"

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

TEST(EngineStress, OpenWhileTimeNotificationsRun)
{
    VLCWrapper engine;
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
    for (int round = 0; round < 36 && std::chrono::steady_clock::now() < deadline; ++round) {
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
        for (int i = 0; i < 100 && reader.notifications < before + 3; ++i)
            std::this_thread::sleep_for(10ms);
    }
    engine.Stop();
    EXPECT_EQ(refused, expectedRefusals);
    EXPECT_GT(reader.notifications.load(), opens) << "too few time notifications ran during the opens";
    EXPECT_GT(reader.matches.load(), 0);
}

// The same exchange without libVLC's timing: readers hammer the snapshot
// while the owner keeps replacing it.
TEST(EngineStress, SnapshotReadersNeverSeeATornTelemetry)
{
    VLCWrapper engine;
    engine.SetMessageHandler([](const std::string&, const std::string&) {});
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::atomic<int> torn{0};
    auto read = [&] {
        while (!stop) {
            const auto t = engine.Telemetry();
            const int count = t->timeline.Count();
            if (count != static_cast<int>(t->timeline.Records().size()) ||
                (count > 0 && t->kind != KIND_MP4))
                ++torn;
            ++reads;
        }
    };
    std::thread a(read), b(read);
    const std::string good = Fixture("drive_moov_last.mp4");
    const std::string none = Fixture("no_gps.mp4");
    for (int i = 0; i < 200; ++i) {
        engine.Open(good.c_str(), "drive_moov_last.mp4");
        engine.Open(none.c_str(), "no_gps.mp4");
        engine.Open("/tmp/x.avi", "x.avi");
    }
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reads.load(), 0);
}

}  // namespace
