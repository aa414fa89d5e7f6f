// The cached timeline against the literal rule on arbitrary records and
// queries: both must give the same answer, with no undefined arithmetic on
// absurd dates, positions or indexes.
//
// Input: int64 time in ms, float position, int32 index found last time,
// one byte of kind, three spare bytes, then 88-byte GPS records.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "fuzz_check.h"
#include "telemetry/record_time.h"

using fuzzing::Check;

namespace {

constexpr std::size_t kQuerySize = 20;
constexpr std::size_t kMaxRecords = 32;  // the literal rule is slow by design

bool SameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A zone with daylight saving, so both changes are reachable.
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kQuerySize)
        return 0;
    std::int64_t timeMs = 0;
    float position = 0;
    std::int32_t lastIndex = 0;
    std::memcpy(&timeMs, data, 8);
    std::memcpy(&position, data + 8, 4);
    std::memcpy(&lastIndex, data + 12, 4);
    const auto kind = static_cast<RecordingKind>(data[16] % 4);

    std::size_t count = (size - kQuerySize) / sizeof(GPSRecord);
    if (count > kMaxRecords)
        count = kMaxRecords;
    std::vector<GPSRecord> records(count);
    if (count)
        std::memcpy(records.data(), data + kQuerySize, count * sizeof(GPSRecord));

    for (const GPSRecord& r : records) {
        (void)NmeaToDegrees(r.latitude);
        (void)NmeaToDegrees(r.longitude);
    }

    RecordMatch a{};
    RecordMatch b{};
    const bool found =
        FindRecordForTime(records.data(), static_cast<int>(count), kind, timeMs, position, lastIndex, &a);
    const RecordTimeline timeline(records, kind);
    Check(timeline.FindRecordForTime(timeMs, position, lastIndex, &b) == found);
    if (found) {
        Check(a.index == b.index && a.index >= 0 && a.index < static_cast<int>(count));
        Check(SameDouble(a.latitude, b.latitude) && SameDouble(a.longitude, b.longitude));
    }
    return 0;
}
