// RecordTimeline against the literal rule over many generated recordings:
// ordered times with repeats, glitches that go back, zero and absurd dates,
// any index found last time, times before, inside and after the recording.

#include "telemetry/record_time.h"

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mp4_builder.h"
#include "time_zone.h"

namespace {

// The ways in which Generator::Records distorts the record times.
enum class Shape { Ordered, Repeats, Glitches, ZeroDates, AbsurdDates, AroundDst };

const char* ShapeName(Shape s)
{
    switch (s) {
    case Shape::Ordered: return "ordered";
    case Shape::Repeats: return "repeats";
    case Shape::Glitches: return "glitches";
    case Shape::ZeroDates: return "zero dates";
    case Shape::AbsurdDates: return "absurd dates";
    case Shape::AroundDst: return "around DST";
    }
    return "?";
}

// Every random choice comes from one engine, so with a fixed seed a failing round can be repeated.
// The order of draws matters: adding or removing one changes the recordings that follow.
class Generator {
public:
    explicit Generator(std::uint32_t seed) : rng_(seed) {}

    // Both ends are included, and lo must not exceed hi.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool OneIn(int n) { return Int(0, n - 1) == 0; }

    std::vector<GPSRecord> Records(Shape shape)
    {
        // Zero is included, so empty recordings are compared too.
        const int count = Int(0, 16);
        std::vector<GPSRecord> records;
        GPSRecord first = mp4::MakeRecord(0, 11, 59, 30);
        const bool autumn = OneIn(2);
        if (shape == Shape::AroundDst) {
            // Just before the spring or the autumn change in central Europe.
            first.month = autumn ? 10 : 3;
            first.day = autumn ? 25 : 29;
            first.hour = autumn ? 2 : 1;
            first.minute = 59;
            // Puts the clock change in the middle. With 10 records the first has second 55 and
            // record 5 has second 60, which carries over into the next hour.
            first.second = 60 - count / 2;
        }
        int offset = 0;  // seconds after the first record
        for (int i = 0; i < count; ++i) {
            GPSRecord rec = first;
            rec.latitude = 1000.0 + i;
            rec.longitude = 10600.0 + i;
            rec.latitudeHemisphere = OneIn(2) ? 'N' : 'S';
            rec.longitudeHemisphere = OneIn(2) ? 'E' : 'W';
            // Only the first record can be invalid, since its status alone decides whether the
            // recording gives any answers.
            rec.status = i == 0 && OneIn(10) ? 'V' : 'A';
            switch (shape) {
            case Shape::Repeats: offset += OneIn(3) ? 0 : 1; break;
            // One record in four jumps by -5 to 3 seconds, so times may go back, repeat or leave a
            // gap.
            case Shape::Glitches: offset += OneIn(4) ? Int(-5, 3) : 1; break;
            default: offset += i == 0 ? 0 : 1; break;
            }
            // The sum may pass 59 or fall below 0; it is left that way for the calendar conversion
            // to carry.
            rec.second += offset;
            // The first record can be hit as well, which moves the base that the other times are
            // measured from.
            if (shape == Shape::ZeroDates) {
                if (OneIn(3))
                    rec.year = 0;
                if (OneIn(3))
                    rec.month = 0;
                if (OneIn(5))
                    rec.day = 0;
            }
            if (shape == Shape::AbsurdDates) {
                const std::int32_t extremes[] = {std::numeric_limits<std::int32_t>::max(),
                                                 std::numeric_limits<std::int32_t>::min(), -400000000, 400000000};
                if (OneIn(4))
                    rec.year = extremes[Int(0, 3)];
                // The extreme replaces the second instead of being added to it, so the sum cannot
                // overflow here.
                if (OneIn(6))
                    rec.second = extremes[Int(0, 1)];
            }
            // With 10 records in autumn, record 5 is 02:59:60 and record 6 is 02:00:01, so the
            // written time falls back by almost an hour.
            if (shape == Shape::AroundDst && autumn && i > count / 2) {
                // The clock went back: the hour from 02:00 is written again.
                rec.hour = 2;
                rec.minute = 0;
                rec.second = i - count / 2;
            }
            records.push_back(rec);
        }
        return records;
    }

private:
    std::mt19937 rng_;
};

// The times worth asking for: every bound, next to it, between, far away.
std::vector<std::int64_t> Times(const std::vector<GPSRecord>& records, Generator& g)
{
    // The 64-bit limits are included because arithmetic on the time could overflow there.
    std::vector<std::int64_t> times = {std::numeric_limits<std::int64_t>::min(), -1000000, -1, 0, 1, 999,
                                       1000, 1001, 5000, std::numeric_limits<std::int64_t>::max()};
    if (records.empty())
        return times;
    const std::int64_t base = RecordCalendarSeconds(records[0]);
    for (const GPSRecord& r : records) {
        const std::int64_t diff = RecordCalendarSeconds(r) - base;
        // Leaves out records more than a billion seconds, about 31 years, from the first. A year
        // near the 32-bit limit would be some 6.8e16 seconds away, and that times 1000 no longer
        // fits in 64 bits.
        if (diff < -1000000000LL || diff > 1000000000LL)
            continue;
        const std::int64_t ms = diff * 1000;
        // One millisecond on either side of a bound shows whether both forms include it in the
        // same way.
        for (std::int64_t d : {-1LL, 0LL, 1LL, 500LL})
            times.push_back(ms + d);
        times.push_back(ms + g.Int(-3000, 3000));
    }
    return times;
}

// Returns void because the fatal assertions of GoogleTest need that. They leave only this
// function, so the caller has to check for a failure itself.
void Compare(const std::vector<GPSRecord>& records, RecordingKind kind, Generator& g, const std::string& what)
{
    const RecordTimeline timeline(records, kind);
    const int count = static_cast<int>(records.size());
    // Indexes outside the recording are meant: a caller may pass any last index, and both forms
    // must treat it alike.
    const int lastChoices[] = {-1, 0, count - 2, count - 1, count, g.Int(-3, count + 3),
                               std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    for (std::int64_t t : Times(records, g)) {
        // The position only matters to transport streams.
        const float positions[] = {0.0f, 1.0f, -1.0f, static_cast<float>(g.Int(-1200, 1200)) / 1000.0f};
        const int positionCount = kind == KIND_TS ? 4 : 1;
        for (int last : lastChoices)
            for (int p = 0; p < positionCount; ++p) {
                const float position = positions[p];
                // Both results start out equal, and they are compared only after a match.
                RecordMatch a{-7, 1, 1};
                RecordMatch b{-7, 1, 1};
                const bool found = FindRecordForTime(records.data(), count, kind, t, position, last, &a);
                ASSERT_EQ(timeline.FindRecordForTime(t, position, last, &b), found)
                    << what << " t=" << t << " last=" << last << " position=" << position;
                if (!found)
                    continue;
                ASSERT_EQ(a.index, b.index) << what << " t=" << t << " last=" << last;
                ASSERT_EQ(a.latitude, b.latitude) << what;
                ASSERT_EQ(a.longitude, b.longitude) << what;
            }
    }
}

// Playback as the clock drives it: the found index is fed back.
void ComparePlayback(const std::vector<GPSRecord>& records, const std::string& what)
{
    const RecordTimeline timeline(records, KIND_MP4);
    const int count = static_cast<int>(records.size());
    // Each form is fed its own last index, so the two run as independent playbacks.
    int lastA = -1;
    int lastB = -1;
    // Steps of 137 ms give about seven lookups a second at shifting places. After the start none
    // falls on a whole second, so exact bounds are left to Compare. 40 seconds lie well past the
    // 15 that 16 ordered records span.
    for (std::int64_t t = -1000; t <= 40000; t += 137) {
        RecordMatch a{};
        RecordMatch b{};
        const bool found = FindRecordForTime(records.data(), count, KIND_MP4, t, 0.0f, lastA, &a);
        ASSERT_EQ(timeline.FindRecordForTime(t, 0.0f, lastB, &b), found) << what << " t=" << t;
        if (found) {
            ASSERT_EQ(a.index, b.index) << what << " t=" << t;
            lastA = a.index;
            lastB = b.index;
        }
    }
}

class TelemetryTimelineEquivalence : public testing::TestWithParam<const char*> {};

TEST_P(TelemetryTimelineEquivalence, SameAnswersAsTheRule)
{
    ScopedTimeZone zone(GetParam());
    Generator g(20150601u);
    const Shape shapes[] = {Shape::Ordered,  Shape::Repeats,     Shape::Glitches,
                            Shape::ZeroDates, Shape::AbsurdDates, Shape::AroundDst};
    for (int round = 0; round < 30; ++round)
        for (Shape shape : shapes) {
            const std::vector<GPSRecord> records = g.Records(shape);
            const std::string what = std::string(ShapeName(shape)) + " round " + std::to_string(round) + " of " +
                                     std::to_string(records.size()) + " records";
            // One recording in eight is a transport stream and one in twenty of the rest is of the
            // other kind, which leaves about 83 percent as MP4.
            const RecordingKind kind = g.OneIn(8) ? KIND_TS : (g.OneIn(20) ? KIND_OTHER : KIND_MP4);
            // Stops at the first recording that differs, while what names its shape and round.
            ASSERT_NO_FATAL_FAILURE(Compare(records, kind, g, what));
            ASSERT_NO_FATAL_FAILURE(ComparePlayback(records, what));
        }
}

INSTANTIATE_TEST_SUITE_P(Zones, TelemetryTimelineEquivalence, testing::Values(kUtc, kBerlinRules),
                         [](const testing::TestParamInfo<const char*>& param) {
                             // The index follows the order of the values above. The zone strings
                             // cannot serve as names, since a test name may not hold characters
                             // such as commas or dots.
                             return param.index == 0 ? std::string("Utc") : std::string("Berlin");
                         });

}  // namespace
