// Real recordings made by tools/make_recording.py (see tools/FIXTURES.md).

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "telemetry/mp4_reader.h"
#include "telemetry/record_time.h"
#include "time_zone.h"

namespace {

// The macro has to expand to a string literal, since it is joined to the slash at compile time.
std::string Fixture(const char* name)
{
    return std::string(ORVANA_FIXTURES_DIR "/") + name;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Counting call, then reading call, as the playback engine does.
std::vector<GPSRecord> ReadRecords(const std::string& path)
{
    const std::int32_t count = ReadFramRecords(path.c_str(), nullptr, 0);
    // Covers both a refusal (-1) and a count of 0, so callers see an empty vector either way.
    if (count <= 0)
        return {};
    std::vector<GPSRecord> records(static_cast<std::size_t>(count));
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one. On a mismatch the vector still keeps the size that
    // was counted.
    EXPECT_EQ(ReadFramRecords(path.c_str(), records.data(), count), count) << path;
    return records;
}

TEST(TelemetryFixtureFiles, BothLayoutsGiveTheSameTenRecords)
{
    const std::string last = Fixture("drive_moov_last.mp4");
    const std::string first = Fixture("drive_moov_first.mp4");
    ASSERT_TRUE(Exists(last)) << last << " is missing: the make_fixtures test makes it";
    ASSERT_TRUE(Exists(first)) << first << " is missing: the make_fixtures test makes it";

    EXPECT_GE(LocateGPSText(last.c_str()), 0);
    EXPECT_GE(LocateGPSText(first.c_str()), 0);
    const std::vector<GPSRecord> a = ReadRecords(last);
    const std::vector<GPSRecord> b = ReadRecords(first);
    ASSERT_EQ(a.size(), 10u);
    ASSERT_EQ(b.size(), 10u);
    // Both sizes are asserted first, so the comparison stays inside the two buffers; it covers the
    // raw bytes of all ten records.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(GPSRecord)), 0);

    // The drive starts at the default position, 2024-05-01 08:30:00.
    EXPECT_EQ(a[0].latitude, DEFAULT_LATITUDE);
    EXPECT_EQ(a[0].longitude, DEFAULT_LONGITUDE);
    EXPECT_EQ(a[0].status, 'A');
    EXPECT_EQ(a[0].year, 2024);
    EXPECT_EQ(a[0].month, 5);
    EXPECT_EQ(a[0].day, 1);
    EXPECT_EQ(a[0].hour, 8);
    EXPECT_EQ(a[0].minute, 30);

    // One record a second: playback walks through all ten, the last one from
    // its second to the end.
    ScopedTimeZone zone(kUtc);
    RecordTimeline timeline(a, KIND_MP4);
    int last_index = -1;
    std::vector<int> reported;
    // Four steps a second from 0 to 10000 make 41 lookups for ten records, so many land on a
    // record already reported.
    for (std::int64_t t = 0; t <= 10000; t += 250) {
        RecordMatch m{};
        // last_index goes back in with each lookup, and the expected list holds each index once: a
        // lookup that stays on the same record must return false, or that index would appear
        // again.
        if (timeline.FindRecordForTime(t, 0.0f, last_index, &m)) {
            reported.push_back(m.index);
            last_index = m.index;
        }
    }
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(TelemetryFixtureFiles, DamagedAndRecordlessFiles)
{
    struct Row {
        const char* name;
        bool accepted;       // LocateGPSText >= 0
        std::int32_t count;  // from the counting call
    };
    // The two results are independent: gxyz_only.mp4 is accepted by the top-level walk yet yields
    // no record count, and no_fix.mp4 still counts five.
    const Row rows[] = {
        {"cut_short.mp4", false, -1},
        {"gxyz_only.mp4", true, -1},
        {"no_gps.mp4", true, -1},
        {"no_fix.mp4", true, 5},
        {"short_3s.mp4", true, 3},
    };
    for (const Row& r : rows) {
        const std::string path = Fixture(r.name);
        // Without this check a missing file would also give -1 and could pass for the refusal
        // expected of cut_short.mp4.
        ASSERT_TRUE(Exists(path)) << path << " is missing: the make_fixtures test makes it";
        EXPECT_EQ(LocateGPSText(path.c_str()) >= 0, r.accepted) << r.name;
        EXPECT_EQ(ReadFramRecords(path.c_str(), nullptr, 0), r.count) << r.name;
    }
}

}  // namespace
