/*
 * Checks the conversion of NMEA coordinates, the calendar seconds of a record and the choice of
 * the record to report for a playback time. Find asks both FindRecordForTime and a RecordTimeline
 * and expects the same answer, and Play feeds each reported index into the next call. MP4
 * recordings are searched by time since the first record, transport streams by position times
 * record count. Calendar seconds depend on the process time zone, so the tests that rely on them
 * set one first.
 */
#include "telemetry/record_time.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mp4_builder.h"
#include "time_zone.h"

namespace {

using mp4::MakeRecord;

TEST(TelemetryNmea, ToDegrees)
{
    struct Row {
        double value;
        double degrees;
    };
    // The digits above the last two are whole degrees, the rest are minutes: 1046.5 is 10 degrees
    // and 46.5 minutes, and 46.5 / 60 = 0.775 gives 10.775. The sign carries through to the
    // result.
    const Row rows[] = {
        {1046.5, 10.775},     {-1046.5, -10.775}, {10641.6, 106.0 + 41.6 / 60.0}, {0.0, 0.0},
        {59.9, 59.9 / 60.0},  {100.0, 1.0},       {-30.0, -0.5},                  {9000.0, 90.0},
        {18000.0, 180.0},     {2147483647.5, 21474836.0 + 47.5 / 60.0},
        // Beyond 32 bits the same truncations are done in double.
        {1e12, 1e10},         {-1e12, -1e10},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(NmeaToDegrees(r.value), r.degrees, 1e-9) << r.value;
    EXPECT_DOUBLE_EQ(NmeaToDegrees(1046.5), 10.775);
    EXPECT_NEAR(NmeaToDegrees(10641.6), 106.693333, 1e-6);
    EXPECT_NEAR(NmeaToDegrees(DEFAULT_LONGITUDE), 106.69333, 1e-5);
    EXPECT_TRUE(std::isnan(NmeaToDegrees(std::nan(""))));
}

// The zone is a member, so it is set before each test body runs and put back after it.
class TelemetryRecordTime : public testing::Test {
protected:
    ScopedTimeZone zone_{kUtc};
};

TEST_F(TelemetryRecordTime, CalendarSeconds)
{
    EXPECT_EQ(RecordCalendarSeconds(MakeRecord(0, 12, 0, 0)), 1433160000);  // 2015-06-01 12:00:00
    GPSRecord r = MakeRecord(0, 0, 0, 0);
    r.year = 1970;
    r.month = 1;
    r.day = 1;
    EXPECT_EQ(RecordCalendarSeconds(r), 0);
    // Fields out of range are carried over as the calendar conversion does.
    GPSRecord carried = MakeRecord(0, 11, 59, 60);
    // 11:59:60 carries into 12:00:00, the same second as the first check.
    EXPECT_EQ(RecordCalendarSeconds(carried), 1433160000);
    // Year 0 with month 0 must equal year -1 with month 12. Day 0 is the same in both, so only the
    // month carry is compared.
    GPSRecord zero{};
    GPSRecord december = zero;
    december.year = -1;
    december.month = 12;
    EXPECT_EQ(RecordCalendarSeconds(zero), RecordCalendarSeconds(december)) << "month 0 is December before";
}

// Both forms of the rule must agree on every call; returns the answer.
std::optional<RecordMatch> Find(const std::vector<GPSRecord>& records, RecordingKind kind, std::int64_t timeMs,
                                float position, int lastIndex)
{
    // No record has index -7, so a match that is reported without filling in the result cannot
    // pass for record 0.
    RecordMatch literal{-7, 0, 0};
    const bool found = FindRecordForTime(records.data(), static_cast<int>(records.size()), kind, timeMs, position,
                                         lastIndex, &literal);
    RecordTimeline timeline(records, kind);
    RecordMatch fast{-7, 0, 0};
    EXPECT_EQ(timeline.FindRecordForTime(timeMs, position, lastIndex, &fast), found)
        << "t=" << timeMs << " position=" << position << " last=" << lastIndex;
    // Without a match the outputs are not compared; only the return values have to agree.
    if (!found)
        return std::nullopt;
    EXPECT_EQ(fast.index, literal.index);
    EXPECT_EQ(fast.latitude, literal.latitude);
    EXPECT_EQ(fast.longitude, literal.longitude);
    return literal;
}

std::vector<GPSRecord> ThreeSeconds()
{
    // Seen from the first record, these start at 0, 1000 and 2000 ms.
    return {MakeRecord(0, 12, 0, 0), MakeRecord(1, 12, 0, 1), MakeRecord(2, 12, 0, 2)};
}

struct Step {
    std::int64_t timeMs;
    int expected;  // -1: nothing reported
};

// Plays the steps as the playback clock does: a reported index becomes the
// index found last time.
void Play(const std::vector<GPSRecord>& records, const std::vector<Step>& steps, const std::string& name)
{
    // Nothing has been found yet, so the first step may report any record, including 0.
    int last = -1;
    for (const Step& s : steps) {
        std::optional<RecordMatch> m = Find(records, KIND_MP4, s.timeMs, 0.0f, last);
        EXPECT_EQ(m ? m->index : -1, s.expected) << name << " at " << s.timeMs << " ms";
        if (m) {
            EXPECT_EQ(m->latitude, records[static_cast<std::size_t>(m->index)].latitude);
            // A step that reports nothing leaves the last index alone, so staying within one
            // record keeps giving -1.
            last = m->index;
        }
    }
}

TEST_F(TelemetryRecordTime, ThreeRecordsOneSecondApart)
{
    const std::vector<GPSRecord> records = ThreeSeconds();
    // Record 0 covers 0 to 1000 ms with both ends included. At 800 it is still the last one found,
    // so nothing is reported; at 1000 it is passed over and record 1, which starts there, is
    // taken.
    Play(records, {{500, 0}, {800, -1}, {1000, 1}, {2500, 2}}, "enter at 1000");
    Play(records, {{500, 0}, {1200, 1}, {1500, -1}, {2000, 2}, {2500, -1}}, "enter at 1200");
    Play(records, {{-1, -1}, {0, 0}, {1000, 1}, {2000, 2}}, "bounds are inclusive");
    // At 1000 ms records 0 and 1 both fit. The first that is not the last index wins, so the
    // answers go 0, 1, 0 although the time stands still.
    Play(records, {{1000, 0}, {1000, 1}, {1000, 0}}, "a shared bound alternates between its neighbours");
    Play(records, {{2000, 1}, {2000, 2}, {0, 0}}, "seeking back");
    // The last record holds to the end, however long the video runs on.
    Play(records, {{1500, 1}, {2999, 2}, {3000, -1}, {600000, -1}}, "the last record to the end");
    // With no last index, a seek far beyond the end still reports record 2.
    Play(records, {{600000, 2}}, "seeking past the last record");
}

TEST_F(TelemetryRecordTime, NothingWithoutAValidFirstRecord)
{
    std::vector<GPSRecord> records = ThreeSeconds();
    // An invalid first record silences the whole recording, for both kinds and at each time and
    // position tried.
    records[0].status = 'V';
    for (RecordingKind kind : {KIND_MP4, KIND_TS})
        for (std::int64_t t = -500; t <= 3000; t += 100)
            EXPECT_FALSE(Find(records, kind, t, static_cast<float>(t) / 3000.0f, -1)) << t;

    // Only record 0 is looked at: invalid later records are still reported.
    records = ThreeSeconds();
    records[1].status = 'V';
    records[2].status = '\0';
    Play(records, {{500, 0}, {1500, 1}}, "later records not checked");
    // 0.9 * 3 is 2.7, which is cut to record 2, whose status is zero.
    std::optional<RecordMatch> ts = Find(records, KIND_TS, 0, 0.9f, -1);
    ASSERT_TRUE(ts);
    EXPECT_EQ(ts->index, 2);
}

TEST_F(TelemetryRecordTime, NothingFromTooFewRecordsOrOtherKinds)
{
    const std::vector<GPSRecord> one = {MakeRecord(0)};
    // A single record holds from its time on: reported once.
    EXPECT_FALSE(Find(one, KIND_MP4, -1000, 0.0f, -1));
    for (std::int64_t t : {0LL, 500LL, 1000LL}) {
        std::optional<RecordMatch> m = Find(one, KIND_MP4, t, 0.0f, -1);
        ASSERT_TRUE(m) << t;
        EXPECT_EQ(m->index, 0);
        // The same time with last index 0 gives nothing, because the record has already been
        // reported.
        EXPECT_FALSE(Find(one, KIND_MP4, t, 0.0f, 0)) << t;
    }
    EXPECT_FALSE(Find({}, KIND_MP4, 0, 0.0f, -1));
    EXPECT_FALSE(Find({}, KIND_TS, 0, 0.0f, -1));
    EXPECT_FALSE(Find(ThreeSeconds(), KIND_OTHER, 500, 0.5f, -1));
    EXPECT_FALSE(Find(ThreeSeconds(), static_cast<RecordingKind>(7), 500, 0.5f, -1));
    RecordMatch m{};
    const GPSRecord r = MakeRecord(0);
    // A null array, a zero count and a negative count all give no match, as does a timeline built
    // without records.
    EXPECT_FALSE(FindRecordForTime(nullptr, 3, KIND_MP4, 500, 0.0f, -1, &m));
    EXPECT_FALSE(FindRecordForTime(&r, 0, KIND_TS, 0, 0.0f, -1, &m));
    EXPECT_FALSE(FindRecordForTime(&r, -4, KIND_TS, 0, 0.0f, -1, &m));
    EXPECT_FALSE(RecordTimeline().FindRecordForTime(0, 0.0f, -1, &m));
}

// Builds one record for each pair of letters, latitude first, one second apart. The string needs
// an even number of letters: the loop looks for the terminator only at even places, so an odd
// length would step over it.
std::vector<GPSRecord> Lettered(const char* letters)
{
    std::vector<GPSRecord> records;
    for (int i = 0; letters[2 * i]; ++i) {
        GPSRecord r = MakeRecord(i, 12, 0, i);
        r.latitudeHemisphere = letters[2 * i];
        r.longitudeHemisphere = letters[2 * i + 1];
        records.push_back(r);
    }
    return records;
}

TEST_F(TelemetryRecordTime, TransportStreamsPickByPositionAndApplyHemispheres)
{
    // N/E, S/W, S/E, N/W, and letters that are neither.
    const std::vector<GPSRecord> records = Lettered("NESWSENWxy");
    struct Row {
        float position;
        int index;  // -1: nothing
        double latSign;
        double lonSign;
    };
    // The index is position * 5 with the fraction cut off: 0.45 gives 2.25 and so record 2, -0.1
    // gives -0.5 and so 0, but -0.5 gives -2 and no match. Only N and E keep the stored sign; x
    // and y turn it negative just as S and W do.
    const Row rows[] = {
        {0.0f, 0, 1, 1},    {0.19f, 0, 1, 1},    {0.2f, 1, -1, -1}, {0.45f, 2, -1, 1}, {0.6f, 3, 1, -1},
        {0.99f, 4, -1, -1}, {0.9999f, 4, -1, -1},
        // Position 1.0 would index one past the end; -1.0 comes after a stop.
        {1.0f, -1, 0, 0},   {1.5f, -1, 0, 0},    {-1.0f, -1, 0, 0}, {-0.5f, -1, 0, 0},
        // Truncation toward zero keeps a sliver below 0 at record 0.
        {-0.1f, 0, 1, 1},   {std::nanf(""), -1, 0, 0},
    };
    // The last index must not matter here: record 0 is reported again even when it was the last
    // one found. The time is passed but has no effect either.
    for (const Row& r : rows)
        for (int last : {-1, 0, 3}) {
            std::optional<RecordMatch> m = Find(records, KIND_TS, 123456, r.position, last);
            ASSERT_EQ(m ? m->index : -1, r.index) << r.position;
            if (!m)
                continue;
            const GPSRecord& rec = records[static_cast<std::size_t>(r.index)];
            EXPECT_EQ(m->latitude, r.latSign * rec.latitude) << r.position;
            EXPECT_EQ(m->longitude, r.lonSign * rec.longitude) << r.position;
        }
}

TEST_F(TelemetryRecordTime, TransportStreamIndexInSinglePrecision)
{
    // 0.7f * 10.0f is 7.0 in float but 6.9999... in double.
    std::vector<GPSRecord> records;
    for (int i = 0; i < 10; ++i)
        records.push_back(MakeRecord(i));
    std::optional<RecordMatch> m = Find(records, KIND_TS, 0, 0.7f, -1);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->index, 7);
}

TEST_F(TelemetryRecordTime, Mp4ReportsStoredCoordinatesWhateverTheLetters)
{
    const std::vector<GPSRecord> records = Lettered("SWSWNE");
    std::optional<RecordMatch> m = Find(records, KIND_MP4, 500, 0.0f, -1);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->index, 0);
    EXPECT_EQ(m->latitude, records[0].latitude);
    EXPECT_EQ(m->longitude, records[0].longitude);
    // Record 1 is also marked S and W. Its coordinates must still come out positive, unlike in a
    // transport stream.
    m = Find(records, KIND_MP4, 1500, 0.0f, 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->index, 1);
    EXPECT_GT(m->latitude, 0.0);
    EXPECT_GT(m->longitude, 0.0);
}

// MakeRecord is given only the time of day here, so the date is written over its result.
GPSRecord At(int index, int year, int month, int day, int hour, int minute, int second)
{
    GPSRecord r = MakeRecord(index, hour, minute, second);
    r.year = year;
    r.month = month;
    r.day = day;
    return r;
}

TEST(TelemetryRecordTimeDst, SpringForwardIsOneSecondLater)
{
    ScopedTimeZone zone(kBerlinRules);
    // 01:59:59 CET is followed by 03:00:00 CEST, one second later.
    const std::vector<GPSRecord> records = {At(0, 2015, 3, 29, 1, 59, 58), At(1, 2015, 3, 29, 1, 59, 59),
                                            At(2, 2015, 3, 29, 3, 0, 0), At(3, 2015, 3, 29, 3, 0, 1)};
    // The clock readings differ by 3601 seconds, but the hour from 02:00 does not exist on that
    // day, which leaves 1.
    EXPECT_EQ(RecordCalendarSeconds(records[2]) - RecordCalendarSeconds(records[1]), 1);
    Play(records, {{500, 0}, {1500, 1}, {2500, 2}, {3001, 3}}, "across the change");
}

// On this date 02:30 occurs twice, first in summer time and then in winter time. Whichever is
// chosen, the choice must not depend on the season of the date converted just before.
TEST(TelemetryRecordTimeDst, RepeatedHourConvertsTheSameWhateverCameBefore)
{
    ScopedTimeZone zone(kBerlinRules);
    const GPSRecord repeated = At(0, 2015, 10, 25, 2, 30, 0);
    const GPSRecord summer = At(1, 2015, 7, 1, 12, 0, 0);
    const GPSRecord winter = At(2, 2015, 1, 1, 12, 0, 0);
    const std::int64_t first = RecordCalendarSeconds(repeated);
    // The result is dropped on purpose; the call is there to change any state that a conversion
    // may leave behind.
    RecordCalendarSeconds(summer);
    EXPECT_EQ(RecordCalendarSeconds(repeated), first);
    RecordCalendarSeconds(winter);
    EXPECT_EQ(RecordCalendarSeconds(repeated), first);

    // A drive through the repeated hour: the timeline and the rule agree.
    const std::vector<GPSRecord> records = {At(0, 2015, 10, 25, 2, 59, 58), At(1, 2015, 10, 25, 2, 59, 59),
                                            At(2, 2015, 10, 25, 2, 0, 0), At(3, 2015, 10, 25, 2, 0, 1)};
    int last = -1;
    std::vector<std::int64_t> times;
    // Fine steps around the first record, then coarse ones reaching past an hour either way: if
    // all four records are read in the same season, record 2 lies 3598 seconds before record 0.
    for (std::int64_t t = -2000; t <= 5000; t += 250)
        times.push_back(t);
    for (std::int64_t t = -3700000; t <= 3700000; t += 100000)
        times.push_back(t);
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Switching between summer and winter before each lookup shows any answer that leans on
        // the previous conversion.
        RecordCalendarSeconds(i % 2 ? summer : winter);
        std::optional<RecordMatch> m = Find(records, KIND_MP4, times[i], 0.0f, last);
        if (m)
            last = m->index;
    }
}

}  // namespace
