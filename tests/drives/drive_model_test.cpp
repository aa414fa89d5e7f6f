// The drive model on generated tracks whose distances and speeds are known.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drives/drive_model.h"

namespace {

using drives::FolderRecording;
using drives::TrackOf;

// Length of one degree along a great circle, taken from the model's own radius so that expected
// and computed distances rest on the same sphere.
constexpr double kMetresPerDegree = drives::kEarthRadiusM * 3.14159265358979323846 / 180.0;

// ddmm.mmmm of a latitude in degrees.
double Ddmm(double degrees)
{
    // For example 10.775 gives 10 * 100 + 0.775 * 60 = 1046.5, that is 10 degrees and 46.5
    // minutes.
    const double whole = std::trunc(degrees);
    return whole * 100.0 + (degrees - whole) * 60.0;
}

// A fix on one fixed day, with the position in the stored degrees-and-minutes form. The seconds
// count from midnight: 28800 becomes 08:00:00. They must stay below 86400, since the hour is not
// carried into the day.
GPSRecord Record(double latDegrees, double lonDegrees, int secondOfDay, char status = 'A')
{
    GPSRecord r;
    // Clears the fields that are not set below, so that no test depends on leftover stack
    // contents.
    std::memset(&r, 0, sizeof r);
    r.latitude = Ddmm(latDegrees);
    r.longitude = Ddmm(lonDegrees);
    r.latitudeHemisphere = 'N';
    r.longitudeHemisphere = 'E';
    r.status = status;
    r.year = 2024;
    r.month = 5;
    r.day = 1;
    r.hour = secondOfDay / 3600;
    r.minute = secondOfDay / 60 % 60;
    r.second = secondOfDay % 60;
    return r;
}

// `count` records one second apart going north at `kmh` from 10.775 N.
std::vector<GPSRecord> North(int count, double kmh, int startSecond = 8 * 3600)
{
    // At 36 km/h each second covers 10 m. Since n records make n - 1 pairs, North(11, 36.0) is 100
    // m in 10 s, the base most of the figures below start from.
    std::vector<GPSRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back(Record(10.775 + i * kmh / 3.6 / kMetresPerDegree, 106.693, startSecond + i));
    return records;
}

TEST(Haversine, KnownDistances)
{
    struct Case {
        double lat1, lon1, lat2, lon2, metres;
    } cases[] = {
        {0, 0, 0, 1, kMetresPerDegree},
        {0, 0, 1, 0, kMetresPerDegree},
        {10.775, 106.693, 10.775, 106.693, 0},
        {0, 0, 0, 180, drives::kEarthRadiusM * 3.14159265358979323846},
        {60, 0, 60, 1, kMetresPerDegree * 0.5},  // approximately: a parallel is no great circle
    };
    for (const Case& c : cases) {
        // The great circle between two points on the 60th parallel is about half a metre shorter
        // than the parallel itself, hence the full metre for that row. The others allow one part
        // in a million, with a floor for the zero distance.
        const double tolerance = c.lat1 == 60 ? 1.0 : 1e-6 * std::max(1.0, c.metres);
        EXPECT_NEAR(drives::HaversineMeters(c.lat1, c.lon1, c.lat2, c.lon2), c.metres, tolerance)
            << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
    }
}

// The formula with the library's functions throughout: the short pairs of a
// track are worked out by series, which must agree to the last digits.
double LibraryHaversine(double lat1, double lon1, double lat2, double lon2)
{
    // The pairs given to this are at most one degree apart, so the root stays far below 1 and asin
    // needs no clamp.
    const double r = 3.14159265358979323846 / 180.0;
    const double a = std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * drives::kEarthRadiusM * std::asin(std::sqrt(a));
}

TEST(Haversine, ShortPairsAgreeWithTheLibrarysFunctions)
{
    // The steps run from about a centimetre to about 111 km, so both short and long pairs are
    // compared, at several latitudes and directions.
    for (double lat : {0.0, 10.775, -45.5, 70.0, 89.9})
        for (double step : {1e-7, 1e-5, 1e-4, 1e-3, 0.01, 0.05, 0.06, 0.1, 1.0})
            for (double bearing : {0.0, 0.7, 1.57, 3.0}) {
                // From 89.9 the largest steps go past the pole to a latitude above 90; both
                // formulas still take it as a plain angle.
                const double lat2 = lat + step * std::cos(bearing), lon2 = 106.0 + step * std::sin(bearing);
                const double want = LibraryHaversine(lat, 106.0, lat2, lon2);
                // The tolerance is relative above one metre and a flat 1e-12 m below it.
                EXPECT_NEAR(drives::HaversineMeters(lat, 106.0, lat2, lon2), want, 1e-12 * std::max(1.0, want))
                    << lat << " " << step << " " << bearing;
            }
}

TEST(TrackOf, FiguresOfGeneratedTracks)
{
    // Fixes and points are counted apart: a record with status A is a fix even when its date or
    // coordinate keeps it out of the track, as in the rows with 11 against 10 and 3 against 2.
    struct Case {
        const char* what;
        std::vector<GPSRecord> records;
        int fixes, points;
        double distanceM, countedS, maxKmh, avgKmh;
    };
    std::vector<GPSRecord> withJump = North(11, 36.0);
    // The pairs 4-5 and 5-6 both touch the displaced fix and both go, which leaves 8 of the 10
    // pairs: 80 m in 8 s.
    withJump[5].latitude = Ddmm(10.775 + 0.02);  // 2 km off for one second
    std::vector<GPSRecord> withRepeat = North(11, 36.0);
    // Pair 4-5 has no duration, so its 10 m are lost; pair 5-6 then takes 2 s. The average becomes
    // 90 m / 10 s * 3.6 = 32.4 km/h while the top speed stays 36.
    withRepeat[5].second = withRepeat[4].second;  // no time step
    std::vector<GPSRecord> withVoid = North(11, 36.0);
    // Records 4 and 6 become neighbours, 20 m in 2 s, so distance, time and speed come out as if
    // nothing were missing.
    withVoid[5].status = 'V';
    std::vector<GPSRecord> noFix = North(5, 36.0);
    for (GPSRecord& r : noFix)
        r.status = 'V';
    std::vector<GPSRecord> badClock = North(11, 36.0);
    badClock[7].year = 2099;  // one record with a receiver's bad date
    std::vector<GPSRecord> backwards = North(3, 36.0);
    // The times now run 0, 2, 1. The first pair covers 20 m in 2 s and the second goes back in
    // time, so it adds neither distance nor seconds.
    std::swap(backwards[1], backwards[2]);
    std::vector<GPSRecord> nan = North(3, 36.0);
    // The record still counts as a fix by its status but gets no point, and the pair 0-2 bridges
    // it with 20 m in 2 s.
    nan[1].latitude = std::nan("");
    Case cases[] = {
        {"steady 36 km/h", North(11, 36.0), 11, 11, 100.0, 10.0, 36.0, 36.0},
        {"steady 120 km/h", North(61, 120.0), 61, 61, 2000.0, 60.0, 120.0, 120.0},
        // Both pairs around the displaced fix are jumps.
        {"a jump", withJump, 11, 11, 80.0, 8.0, 36.0, 36.0},
        // The repeated second: that pair is left out, the next one counts
        // 10 m over 2 s.
        {"a repeated time", withRepeat, 11, 11, 90.0, 10.0, 36.0, 32.4},
        // A fix lost: the pair over it spans two seconds.
        {"status V between", withVoid, 10, 10, 100.0, 10.0, 36.0, 36.0},
        {"no fix", noFix, 0, 0, 0, 0, 0, 0},
        {"no record", {}, 0, 0, 0, 0, 0, 0},
        {"a lone fix", North(1, 36.0), 1, 1, 0, 0, 0, 0},
        // Left out of the track: its pairs would count 75 years.
        {"a record with a bad date", badClock, 11, 10, 100.0, 10.0, 36.0, 36.0},
        // Records 0, 2, 1: the pair back in time is no step.
        {"times out of order", backwards, 3, 3, 20.0, 2.0, 36.0, 36.0},
        {"a coordinate not a number", nan, 3, 2, 20.0, 2.0, 36.0, 36.0},
    };
    for (const Case& c : cases) {
        // The length of 10000 ms is passed for every case, which is why the duration below is 10 s
        // even for a track without records.
        const drives::RecordingTrack t = TrackOf(c.records, KIND_MP4, 10000);
        const drives::Figures& f = t.figures;
        EXPECT_EQ(f.records, static_cast<int>(c.records.size())) << c.what;
        EXPECT_EQ(f.fixes, c.fixes) << c.what;
        EXPECT_EQ(static_cast<int>(t.points.size()), c.points) << c.what;
        EXPECT_NEAR(f.distanceM, c.distanceM, 0.01) << c.what;
        EXPECT_NEAR(f.countedS, c.countedS, 1e-9) << c.what;
        EXPECT_NEAR(f.maxKmh, c.maxKmh, 0.01) << c.what;
        EXPECT_NEAR(f.avgKmh, c.avgKmh, 0.01) << c.what;
        EXPECT_DOUBLE_EQ(f.durationS, 10.0) << c.what;
    }
}

TEST(TrackOf, AJumpAbove300KmhIsLeftOutAndBelowIsKept)
{
    // The two speeds sit on either side of the limit. At 301 every pair is dropped, so the sums
    // are never added to and can be compared with exact zeros.
    for (double kmh : {299.0, 301.0}) {
        const drives::Figures f = TrackOf(North(3, kmh), KIND_MP4, 0).figures;
        if (kmh < 300) {
            EXPECT_NEAR(f.maxKmh, kmh, 0.01);
        } else {
            EXPECT_EQ(f.countedS, 0.0);
            EXPECT_EQ(f.distanceM, 0.0);
        }
    }
}

TEST(TrackOf, PointsArePlacedAndTimedAsThePlayerShowsThem)
{
    std::vector<GPSRecord> records = North(4, 36.0);
    // South and west are where a signed position differs from the stored one; with north and east
    // both kinds would give the same numbers.
    for (GPSRecord& r : records) {
        r.latitudeHemisphere = 'S';
        r.longitudeHemisphere = 'W';
    }
    // An MP4's map position keeps the stored values, a stream's is signed.
    const drives::RecordingTrack mp4 = TrackOf(records, KIND_MP4, 4000);
    // Twice the length for the same four records: each record's share is 8000 / 4 = 2000 ms, so
    // the stream's play times cannot be mistaken for the one-second steps of the clock.
    const drives::RecordingTrack ts = TrackOf(records, KIND_TS, 8000);
    ASSERT_EQ(mp4.points.size(), 4u);
    ASSERT_EQ(ts.points.size(), 4u);
    EXPECT_NEAR(mp4.points[0].latitude, 10.775, 1e-9);
    EXPECT_NEAR(mp4.points[0].longitude, 106.693, 1e-9);
    EXPECT_NEAR(ts.points[0].latitude, -10.775, 1e-9);
    EXPECT_NEAR(ts.points[0].longitude, -106.693, 1e-9);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mp4.points[i].playMs, i * 1000) << i;  // by the record's time
        EXPECT_EQ(ts.points[i].playMs, i * 2000) << i;   // by its share of the stream
        EXPECT_NEAR(mp4.points[i].kmh, 36.0, 0.01) << i;
    }
    // Fix times are whole seconds, and four fixes one second apart span three.
    EXPECT_EQ(mp4.lastFixTime - mp4.firstFixTime, 3);
}

TEST(TrackOf, TheSpeedOfAPointIsUnknownWhereNoPairCounts)
{
    std::vector<GPSRecord> records = North(5, 36.0);
    // The fix moves about 80 km away, far beyond what one second allows, while its time stays
    // right.
    records[2].latitude = Ddmm(11.5);  // pairs 1-2 and 2-3 are jumps
    const drives::RecordingTrack t = TrackOf(records, KIND_MP4, 0);
    ASSERT_EQ(t.points.size(), 5u);
    EXPECT_NEAR(t.points[0].kmh, 36.0, 0.01);  // the pair after the first fix
    EXPECT_NEAR(t.points[1].kmh, 36.0, 0.01);
    // Neither neighbouring pair counts, so there is nothing to take a speed from. -1 keeps this
    // apart from 0, which would mean standing still.
    EXPECT_EQ(t.points[2].kmh, -1);
    EXPECT_NEAR(t.points[3].kmh, 36.0, 0.01);  // after a jump, the pair starting here
    EXPECT_NEAR(t.points[4].kmh, 36.0, 0.01);
}

// A recording with one fix per second. The last fix is at startSecond + seconds - 1, so 60 seconds
// from t0 end at t0 + 59. Without a duration the length is taken as the number of records.
FolderRecording Timed(const char* name, int startSecond, int seconds, double durationS = 0)
{
    FolderRecording r;
    r.name = name;
    r.read = true;
    // Names like "a.MP4" hold no time, so such recordings are placed by their fixes alone.
    r.nameTime = drives::NameTime(name);
    r.track = TrackOf(North(seconds, 36.0, startSecond), KIND_MP4,
                      static_cast<std::int64_t>((durationS > 0 ? durationS : seconds) * 1000));
    return r;
}

// A recording with a length but no fixes; its place in time can come from nothing but its name.
FolderRecording Untimed(const char* name, double durationS)
{
    FolderRecording r;
    r.name = name;
    r.read = true;
    r.nameTime = drives::NameTime(name);
    r.track = TrackOf({}, KIND_MP4, static_cast<std::int64_t>(durationS * 1000));
    return r;
}

// Index pairs of the first and last recording, both inclusive, so {0, 0} is a drive of one
// recording.
std::vector<std::pair<int, int>> Bounds(const std::vector<drives::Drive>& split)
{
    std::vector<std::pair<int, int>> out;
    for (const drives::Drive& d : split)
        out.push_back({d.first, d.last});
    return out;
}

TEST(SplitIntoDrives, BoundariesAtPausesLongerThanTheGap)
{
    using B = std::vector<std::pair<int, int>>;
    const int t0 = 8 * 3600;
    struct Case {
        // In "by the name's time" the middle recording is what holds the drive together. The first
        // ends at 08:00:59 and the last starts at 08:03:00, a pause of 121 s that would split
        // them. The name places the middle one from 08:01:30 to 08:02:30, which leaves pauses of
        // 31 s and 30 s.
        const char* what;
        std::vector<FolderRecording> recordings;
        // In "out of order" the end of the drive must stay at the latest time seen, t0 + 659. Were
        // it pulled back to the second recording's t0 + 59, the third at t0 + 660 would be 601 s
        // later and would start a drive of its own.
        B bounds;
    } cases[] = {
        {"none", {}, {}},
        {"one", {Timed("a.MP4", t0, 60)}, {{0, 0}}},
        // Last fix at t0+59; the next starts 120 s later: no new drive.
        {"a pause of exactly 120 s", {Timed("a.MP4", t0, 60), Timed("b.MP4", t0 + 59 + 120, 60)}, {{0, 1}}},
        {"a pause of 121 s", {Timed("a.MP4", t0, 60), Timed("b.MP4", t0 + 59 + 121, 60)}, {{0, 0}, {1, 1}}},
        {"three drives",
         {Timed("a.MP4", t0, 60), Timed("b.MP4", t0 + 60, 60), Timed("c.MP4", t0 + 3600, 60),
          Timed("d.MP4", t0 + 7200, 60), Timed("e.MP4", t0 + 7260, 60)},
         {{0, 1}, {2, 2}, {3, 4}}},
        // No fix: the name's time and the recording's length place it.
        {"by the name's time",
         {Timed("a.MP4", t0, 60), Untimed("d01_2024-05-01-08-01-30.MP4", 60), Timed("c.MP4", t0 + 180, 60)},
         {{0, 2}}},
        {"the name's time far off",
         {Timed("a.MP4", t0, 60), Untimed("d01_2024-05-01-10-00-00.MP4", 60), Timed("c.MP4", t0 + 7230, 60)},
         {{0, 0}, {1, 2}}},
        // Neither fix nor a time in the name: it stays in the drive before.
        {"no time at all", {Timed("a.MP4", t0, 60), Untimed("x.MP4", 60), Timed("c.MP4", t0 + 61, 60)}, {{0, 2}}},
        {"no time at all, first", {Untimed("x.MP4", 60), Timed("c.MP4", t0, 60)}, {{0, 1}}},
        // A recording before the one ahead of it in the list (clock set
        // back) starts no drive, and does not pull the end back.
        {"out of order",
         {Timed("a.MP4", t0 + 600, 60), Timed("b.MP4", t0, 60), Timed("c.MP4", t0 + 660, 60)},
         {{0, 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bounds(drives::SplitIntoDrives(c.recordings)), c.bounds) << c.what;
    // The gap is a setting.
    std::vector<FolderRecording> two{Timed("a.MP4", t0, 60), Timed("b.MP4", t0 + 59 + 100, 60)};
    // The pause is 100 s: within the 120 s that the rows above allow by default, but longer than
    // the 60 s passed here.
    EXPECT_EQ(Bounds(drives::SplitIntoDrives(two, 60)), (B{{0, 0}, {1, 1}}));
}

TEST(SplitIntoDrives, ADrivesFiguresAreItsRecordings)
{
    const int t0 = 8 * 3600;
    // The first recording is 60 pairs of 10 m, so 600 m in 60 s. The second has no fixes and adds
    // just its 30 s of length.
    std::vector<FolderRecording> recordings{Timed("a.MP4", t0, 61), Untimed("b.MP4", 30)};
    recordings.push_back(Timed("c.MP4", t0 + 90, 31));
    // Replaces the 36 km/h track made above: 30 pairs of 20 m give another 600 m, now in 30 s. It
    // starts 30 s after the first one's last fix, well within the gap.
    recordings[2].track = TrackOf(North(31, 72.0, t0 + 90), KIND_MP4, 30000);
    const std::vector<drives::Drive> split = drives::SplitIntoDrives(recordings);
    ASSERT_EQ(split.size(), 1u);
    const drives::Figures& f = split[0].figures;
    EXPECT_EQ(f.records, 61 + 0 + 31);
    EXPECT_EQ(f.fixes, 92);
    EXPECT_NEAR(f.distanceM, 600.0 + 600.0, 0.05);
    // 60 s and 30 s of counted pairs. The 30 s between the two tracks belong to no recording's
    // pairs and are not counted.
    EXPECT_NEAR(f.countedS, 90.0, 1e-9);
    EXPECT_NEAR(f.durationS, 61 + 30 + 30, 1e-9);
    EXPECT_NEAR(f.maxKmh, 72.0, 0.01);
    // The average is total distance over total counted time, 48 km/h. Averaging the recordings'
    // own 36 and 72 would give 54.
    EXPECT_NEAR(f.avgKmh, 1200.0 / 90.0 * 3.6, 0.01);
}

TEST(NameTime, NamesWithAndWithoutTheirTime)
{
    // The prefix, all six numbers and an extension straight after the seconds are required.
    // Numbers out of range are refused too: month 13 gives no time instead of carrying into the
    // next year.
    struct Case {
        const char* name;
        const char* text;  // null: no time
    } cases[] = {
        {"d01_2015-06-30-14-05-09.ts", "2015-06-30T14:05:09Z"},
        {"d01_2024-12-31-23-59-59.MP4", "2024-12-31T23:59:59Z"},
        {"d01_2024-02-29-00-00-00.mp4", "2024-02-29T00:00:00Z"},
        {"d01_2015-13-30-14-05-09.ts", nullptr},
        {"d01_2015-06-30-14-05.ts", nullptr},
        {"2015-06-30-14-05-09.ts", nullptr},
        {"d01_2015-06-30-14-05-09", nullptr},
        {"d01_2015-06-30-14-05-09x.ts", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const std::int64_t t = drives::NameTime(c.name);
        // Tested first because a null text cannot be compared with a string.
        if (!c.text)
            EXPECT_EQ(t, -1) << c.name;
        else
            EXPECT_EQ(drives::WallTimeText(t), c.text) << c.name;
    }
}

TEST(WallTimeText, RecordFieldsReadBack)
{
    struct Case {
        // 2000 is a leap year and 2100 is not, so these dates check the century rules as well.
        // Here month 13 carries into January of the next year, unlike in a file name, where it is
        // refused.
        int year, month, day, h, m, s;
        const char* text;
    } cases[] = {
        {2024, 5, 1, 8, 30, 0, "2024-05-01T08:30:00Z"},
        {1970, 1, 1, 0, 0, 0, "1970-01-01T00:00:00Z"},
        {2000, 2, 29, 12, 0, 0, "2000-02-29T12:00:00Z"},
        {2100, 3, 1, 0, 0, 1, "2100-03-01T00:00:01Z"},
        // Out of range fields carry over as a clock would.
        {2024, 12, 31, 23, 59, 60, "2025-01-01T00:00:00Z"},
        {2024, 13, 1, 0, 0, 0, "2025-01-01T00:00:00Z"},
    };
    for (const Case& c : cases) {
        // Starts from a valid position so that the record makes exactly one point, then replaces
        // its whole date and time.
        GPSRecord r = Record(10.775, 106.693, 0);
        r.year = c.year;
        r.month = c.month;
        r.day = c.day;
        r.hour = c.h;
        r.minute = c.m;
        r.second = c.s;
        const drives::RecordingTrack t = TrackOf({r}, KIND_MP4, 0);
        ASSERT_EQ(t.points.size(), 1u);
        EXPECT_EQ(drives::WallTimeText(t.points[0].time), c.text);
    }
}

TEST(TrackOf, AbsurdRecordFieldsNeverOverflowOrCrash)
{
    // Each record after the first gets one extreme field, so that no bad value hides behind
    // another in the same record.
    std::vector<GPSRecord> records = North(6, 36.0);
    records[1].year = INT32_MAX;
    records[2].month = INT32_MIN;
    records[3].day = INT32_MAX;
    records[4].hour = INT32_MIN;
    records[5].latitude = 1e308;
    const drives::RecordingTrack t = TrackOf(records, KIND_MP4, 0);
    // Which records survive is left open; the point is that the results stay within bounds. The
    // comparisons also catch a NaN, since it fails both of them.
    EXPECT_LE(t.points.size(), records.size());
    EXPECT_GE(t.figures.distanceM, 0.0);
    EXPECT_LE(t.figures.maxKmh, drives::kJumpKmh);

    // Two fixes are too few to tell a bad date: the play time of one
    // millions of years on saturates (under the sanitizer, an overflow
    // fails the suite).
    std::vector<GPSRecord> two = North(2, 36.0);
    two[1].year = INT32_MAX;
    const drives::RecordingTrack far = TrackOf(two, KIND_MP4, 0);
    ASSERT_EQ(far.points.size(), 2u);
    EXPECT_EQ(far.points[1].playMs, INT64_MAX);
    // Now the second fix lies far before the first. The difference would overflow the other way,
    // and the play time stops at 0 instead of going negative.
    two[0].year = INT32_MAX;
    two[1].year = INT32_MIN;
    EXPECT_EQ(TrackOf(two, KIND_MP4, 0).points[1].playMs, 0);
}

TEST(Simplify, KeepsTheEndsAndTheCorners)
{
    // A 10-hour drive north at 36 km/h: a straight line.
    const drives::RecordingTrack straight = TrackOf(North(36000, 36.0), KIND_MP4, 0);
    // 36000 fixes a second apart, 360 km along one meridian, so every point between the ends lies
    // on the line between them.
    ASSERT_EQ(straight.points.size(), 36000u);
    const std::vector<drives::TrackPoint> line = drives::Simplify(straight.points, 3.0);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line.front().record, 0);
    EXPECT_EQ(line.back().record, 35999);

    // An L: north, then east; the corner stays.
    std::vector<GPSRecord> l = North(50, 36.0);
    // The latitude of the last fix going north, record 49, which is 490 m from the start.
    const double lat = 10.775 + 49 * 10.0 / kMetresPerDegree;
    // A degree of longitude shrinks with the cosine of the latitude, so the step is divided by it
    // to stay 10 m. The seconds run on from the first leg, so the corner is no break in time.
    for (int i = 1; i <= 50; ++i)
        l.push_back(Record(lat, 106.693 + i * 10.0 / (kMetresPerDegree * std::cos(lat * 3.14159265358979 / 180)),
                           8 * 3600 + 49 + i));
    const std::vector<drives::TrackPoint> corner = drives::Simplify(TrackOf(l, KIND_MP4, 0).points, 3.0);
    ASSERT_EQ(corner.size(), 3u);
    // With 490 m north and 500 m east, the corner is far more than 3 m from the straight line
    // between the ends; once it is kept, both legs are straight.
    EXPECT_EQ(corner[1].record, 49);

    EXPECT_TRUE(drives::Simplify({}, 3.0).empty());
    EXPECT_EQ(drives::Simplify(straight.points, 0).size(), 36000u);  // no tolerance, no change
}

}  // namespace

namespace {

// The textbook simplification, recursive, on the same plane: the reference
// for the one-descent form.
void Reference(const std::vector<double>& x, const std::vector<double>& y, std::size_t a, std::size_t b, double t,
               std::vector<char>* keep)
{
    // Neighbours have nothing between them; this is where the recursion ends.
    if (b <= a + 1)
        return;
    // Below any squared distance, so the first point between is taken even when it lies exactly on
    // the line.
    double worst = -1;
    std::size_t at = a + 1;
    const double dx = x[b] - x[a], dy = y[b] - y[a], l2 = dx * dx + dy * dy;
    for (std::size_t i = a + 1; i < b; ++i) {
        double ex = x[i] - x[a], ey = y[i] - y[a];
        // When both ends are at the same place, as on a closed loop, there is no direction to
        // project on and the distance to that place is used.
        if (l2 > 0) {
            // Clamping measures to the segment, not to the endless line. With ends (0, 0) and (10,
            // 0) the point (14, 3) gives u = 1.4, cut to 1, and so a distance of 5 where the line
            // would give 3.
            const double u = std::clamp((ex * dx + ey * dy) / l2, 0.0, 1.0);
            ex -= u * dx;
            ey -= u * dy;
        }
        // Strictly greater, so the first of several equally far points is chosen. The choice
        // matters because the comparison is made on record numbers.
        if (ex * ex + ey * ey > worst) {
            worst = ex * ex + ey * ey;
            at = i;
        }
    }
    // A point exactly at the tolerance is dropped. A kept point becomes the end of both halves,
    // and each half is measured against its own new line.
    if (std::sqrt(worst) > t) {
        (*keep)[at] = 1;
        Reference(x, y, a, at, t, keep);
        Reference(x, y, at, b, t, keep);
    }
}

// Gives the record numbers the reference keeps. A stretch of 0 treats the track as one piece;
// otherwise each piece is simplified on its own and its ends stay whatever the tolerance.
std::vector<int> ReferenceRecords(const std::vector<drives::TrackPoint>& p, double t, std::size_t stretch = 0)
{
    const double k = 3.14159265358979323846 / 180.0;
    std::vector<double> x(p.size()), y(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Metres east and north of the first point, with that point's cosine used for the whole
        // track, so that distances are measured in one flat plane.
        x[i] = (p[i].longitude - p[0].longitude) * drives::kEarthRadiusM * std::cos(p[0].latitude * k) * k;
        y[i] = (p[i].latitude - p[0].latitude) * drives::kEarthRadiusM * k;
    }
    std::vector<char> keep(p.size(), 0);
    if (stretch == 0)
        stretch = p.size();
    // Neighbouring stretches share a point: with a stretch of 1000, 3000 points split into 0-1000,
    // 1000-2000 and 2000-2999. The condition stops before a lone last point, which the stretch
    // before it has already kept.
    for (std::size_t first = 0; first + 1 < p.size(); first += stretch) {
        const std::size_t last = std::min(first + stretch, p.size() - 1);
        keep[first] = keep[last] = 1;
        Reference(x, y, first, last, t, &keep);
    }
    std::vector<int> out;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (keep[i])
            out.push_back(p[i].record);
    return out;
}

std::vector<int> RecordsOf(const std::vector<drives::TrackPoint>& points)
{
    std::vector<int> out;
    for (const drives::TrackPoint& p : points)
        out.push_back(p.record);
    return out;
}

// A winding drive: the heading turns a little at every fix.
std::vector<drives::TrackPoint> Winding(int count)
{
    std::vector<drives::TrackPoint> points;
    // Starts heading north; a heading of 0 adds to the latitude alone.
    double lat = 10.775, lon = 106.693, heading = 0;
    for (int i = 0; i < count; ++i) {
        drives::TrackPoint p;
        p.latitude = lat;
        p.longitude = lon;
        p.record = i;
        points.push_back(p);
        // Two sine waves of different length bend the path, so it has curves of many sizes but is
        // the same on every run. Each step is about 12 m.
        heading += std::sin(i * 0.05) * 0.2 + std::cos(i * 0.013) * 0.05;
        lat += 12.0 * std::cos(heading) / kMetresPerDegree;
        lon += 12.0 * std::sin(heading) / kMetresPerDegree;
    }
    return points;
}

TEST(Simplify, AsTheTextbookFormAtEveryTolerance)
{
    const std::vector<drives::TrackPoint> drive = Winding(3000);
    for (double t : {0.5, 1.0, 3.0, 10.0, 50.0, 500.0}) {
        const std::vector<int> expected = ReferenceRecords(drive, t);
        EXPECT_EQ(RecordsOf(drives::Simplify(drive, t)), expected) << t;
        // With a cap that is not reached: the same over each stretch.
        const std::vector<int> stretched = ReferenceRecords(drive, t, drives::kSimplifyStretch);
        // The cap equals the size of the expected result, so the given tolerance already fits and
        // must be used unraised.
        EXPECT_EQ(RecordsOf(drives::SimplifyToAtMost(drive, t, stretched.size())), stretched) << t;
    }
}

TEST(SimplifyToAtMost, TheCapRaisesTheToleranceJustEnough)
{
    // At 3 m this long path would keep more points than the smaller caps allow, so the tolerance
    // has to rise for them.
    const std::vector<drives::TrackPoint> drive = Winding(36000);
    // Below 71 the stretches' own ends are more than the cap.
    for (std::size_t cap : {2u, 3u, 10u, 100u, 1000u, 5000u}) {
        const std::vector<drives::TrackPoint> kept = drives::SimplifyToAtMost(drive, 3.0, cap);
        // Asserted before the ends are read: fewer than two points would make the checks below
        // meaningless, and an empty result has no front.
        ASSERT_LE(kept.size(), cap) << cap;
        ASSERT_GE(kept.size(), std::min<std::size_t>(cap, 2)) << cap;
        EXPECT_EQ(kept.front().record, 0) << cap;
        EXPECT_EQ(kept.back().record, 35999) << cap;
        // Staying under the cap is easy by keeping just the ends, so this also asks for nine
        // tenths of it: at least 90 points for a cap of 100. The smaller caps are exempt, as the
        // stretches' ends get in the way there.
        if (cap >= 100) {
            EXPECT_GE(kept.size(), cap * 9 / 10) << cap << ": far fewer kept than the cap allows";
        }
    }
}

}  // namespace
