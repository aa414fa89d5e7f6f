// The engine's telemetry load for transport streams (LoadRecordingTelemetry,
// what Open does before handing the file to libVLC), on the fixture files.

#include "playback/recording_telemetry.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

#include "stderr_capture.h"
#include "telemetry/ts/demuxer_av.h"

namespace {

std::string Fixture(const std::string& name)
{
    return std::string(ORVANA_FIXTURES_DIR "/") + name;
}

RecordingTelemetry Load(const std::string& name, std::string* err = nullptr)
{
    StderrCapture capture;
    RecordingTelemetry t = LoadRecordingTelemetry(Fixture(name).c_str(), name.c_str());
    const std::string text = capture.Text();
    if (err)
        *err = text;
    return t;
}

TEST(TsRecordingLoad, RecordsDurationAndKind)
{
    struct Row {
        const char* name;
        int count;
        int seconds;  // 0: no duration known
        int lines;    // diagnostic lines on standard error
    };
    const Row rows[] = {
        {"drive.ts", 10, 10, 2},
        {"south_west.ts", 5, 5, 2},
        {"no_registration.ts", 0, 5, 1},  // a count of 0 makes no reading call
        {"not_a_stream.ts", 0, 0, 2},      // "Open File", then "Init Failed!"
    };
    for (const Row& r : rows) {
        std::string err;
        const RecordingTelemetry t = Load(r.name, &err);
        EXPECT_EQ(t.kind, KIND_TS) << r.name;
        EXPECT_TRUE(t.accepted) << r.name << ": libVLC gets every transport stream";
        EXPECT_EQ(t.timeline.Kind(), KIND_TS) << r.name;
        EXPECT_EQ(t.timeline.Count(), r.count) << r.name;
        if (r.seconds > 0) {
            EXPECT_NEAR(t.streamDuration, r.seconds * 1000, 300) << r.name;
        } else {
            EXPECT_EQ(t.streamDuration, 0) << r.name;
        }
        int lines = 0;
        for (char c : err)
            lines += c == '\n';
        EXPECT_EQ(lines, r.lines) << r.name << ": " << err;
    }
}

TEST(TsRecordingLoad, RecordFollowsThePlaybackPosition)
{
    const RecordingTelemetry t = Load("south_west.ts");
    ASSERT_EQ(t.timeline.Count(), 5);
    const int count = t.timeline.Count();
    for (float p : {0.0f, 0.1f, 0.19f, 0.2f, 0.5f, 0.79f, 0.8f, 0.99f}) {
        RecordMatch m{};
        // The time is not looked at for transport streams.
        ASSERT_TRUE(t.timeline.FindRecordForTime(987654, p, -1, &m)) << p;
        EXPECT_EQ(m.index, static_cast<int>(p * static_cast<float>(count))) << p;
        const GPSRecord& r = t.timeline.Records()[static_cast<std::size_t>(m.index)];
        // South and west make the shown coordinates negative.
        EXPECT_EQ(m.latitude, -r.latitude) << p;
        EXPECT_EQ(m.longitude, -r.longitude) << p;
    }
    RecordMatch m{};
    EXPECT_FALSE(t.timeline.FindRecordForTime(0, 1.0f, -1, &m)) << "position 1.0 is past the last record";
}

TEST(TsRecordingLoad, BothCallsShareOnePassOverASettledFile)
{
    // The fixture may have been made moments ago; the demuxer keeps a pass
    // only over a file older than its settle time.
    const std::string path = Fixture("drive.ts");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    using std::chrono::nanoseconds;
    const auto since = [](const struct timespec& t) { return nanoseconds(t.tv_sec * 1000000000LL + t.tv_nsec); };
    const nanoseconds ready = std::max(since(st.st_mtim), since(st.st_ctim)) +
                              std::chrono::milliseconds(ts::TsDemuxerOptions().settleMs + 100);
    const nanoseconds now = std::chrono::system_clock::now().time_since_epoch();
    if (now < ready)
        std::this_thread::sleep_for(ready - now);

    const std::uint64_t before = ts::TsDemuxerFullPasses();
    EXPECT_EQ(Load("drive.ts").timeline.Count(), 10);
    EXPECT_EQ(ts::TsDemuxerFullPasses() - before, 1u);
}

}  // namespace
