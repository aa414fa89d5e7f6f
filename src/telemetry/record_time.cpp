#include "telemetry/record_time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <utility>

namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// Record fields come from the file unchecked: shifting one must wrap like
// the camera's own arithmetic instead of overflowing.
int Shifted(std::int32_t value, std::int32_t by)
{
    return static_cast<int>(static_cast<std::uint32_t>(value) - static_cast<std::uint32_t>(by));
}

// Milliseconds of `seconds` after `base`. Saturates rather than overflows on
// absurd dates, which keeps the order of the times intact for the search.
std::int64_t OffsetMs(std::int64_t seconds, std::int64_t base)
{
    std::int64_t diff = 0;
    if (__builtin_sub_overflow(seconds, base, &diff))
        return seconds < base ? kInt64Min : kInt64Max;
    std::int64_t ms = 0;
    if (__builtin_mul_overflow(diff, std::int64_t{1000}, &ms))
        return diff < 0 ? kInt64Min : kInt64Max;
    return ms;
}

bool Report(int index, double latitude, double longitude, RecordMatch* out)
{
    if (out)
        *out = RecordMatch{index, latitude, longitude};
    return true;
}

// Transport streams: the record is picked by the playback position alone.
bool PickByPosition(const GPSRecord* records, int count, float position, RecordMatch* out)
{
    const float scaled = position * static_cast<float>(count);
    // Position 1.0 would index one past the last record, and libVLC reports
    // -1.0 after a stop: an index outside the records reports nothing.
    if (!(scaled > -1.0f) || !(static_cast<double>(scaled) < static_cast<double>(count)))
        return false;
    const int index = static_cast<int>(scaled);
    const GPSRecord& r = records[index];
    double latitude = r.latitudeHemisphere == 'N' ? r.latitude : -r.latitude;
    double longitude = r.longitudeHemisphere == 'E' ? r.longitude : -r.longitude;
    return Report(index, latitude, longitude, out);
}

bool ReportStored(const GPSRecord& record, int index, RecordMatch* out)
{
    return Report(index, record.latitude, record.longitude, out);
}

}  // namespace

double NmeaToDegrees(double value)
{
    double degrees;
    if (value > -2147483649.0 && value < 2147483648.0) {
        degrees = static_cast<double>(static_cast<std::int32_t>(value) / 100);
    } else {
        // Beyond 32 bits the integer truncation is undefined; the same
        // truncations in double give what it would for any value in range.
        degrees = std::trunc(std::trunc(value) / 100.0);
    }
    return degrees + (value - 100.0 * degrees) / 60.0;
}

std::int64_t RecordCalendarSeconds(const GPSRecord& record)
{
    // glibc's mktime starts from the offset its previous call found, so the
    // hour repeated when daylight saving ends would convert differently
    // depending on what was converted before. Converting a fixed date first
    // makes the result depend on the record alone, which the cached
    // timeline needs to agree with the rule.
    std::tm anchor{};
    anchor.tm_year = 100;
    anchor.tm_mday = 15;
    anchor.tm_hour = 12;
    anchor.tm_isdst = -1;
    std::mktime(&anchor);

    std::tm t{};
    t.tm_year = Shifted(record.year, 1900);
    t.tm_mon = Shifted(record.month, 1);
    t.tm_mday = record.day;
    t.tm_hour = record.hour;
    t.tm_min = record.minute;
    t.tm_sec = record.second;
    t.tm_isdst = -1;  // the system decides daylight saving
    return static_cast<std::int64_t>(std::mktime(&t));
}

bool FindRecordForTime(const GPSRecord* records, int count, RecordingKind kind, std::int64_t timeMs,
                       float position, int lastIndex, RecordMatch* out)
{
    if (!records || count <= 0)
        return false;
    // Only the first record's fix status decides, for the whole recording.
    if (records[0].status != 'A')
        return false;
    if (kind == KIND_TS)
        return PickByPosition(records, count, position, out);
    if (kind != KIND_MP4)
        return false;
    const std::int64_t base = RecordCalendarSeconds(records[0]);
    // The last record holds from its time to the end of the recording:
    // without an interval of its own the car would never reach it.
    for (int i = 0; i < count; ++i) {
        const std::int64_t a = OffsetMs(RecordCalendarSeconds(records[i]), base);
        const std::int64_t b = i + 1 < count ? OffsetMs(RecordCalendarSeconds(records[i + 1]), base) : INT64_MAX;
        // Inside the interval of the record reported last: look on, so the
        // next record is reported as soon as its interval is entered.
        if (a <= timeMs && timeMs <= b && i != lastIndex)
            return ReportStored(records[i], i, out);
    }
    return false;
}

RecordTimeline::RecordTimeline(std::vector<GPSRecord> records, RecordingKind kind)
    : records_(std::move(records)), kind_(kind)
{
    // Only MP4 recordings are matched by date; mktime is too slow to run on
    // every playback notification, so each record is converted once here.
    if (kind_ != KIND_MP4 || records_.empty())
        return;
    offsetsMs_.reserve(records_.size());
    const std::int64_t base = RecordCalendarSeconds(records_[0]);
    for (const GPSRecord& r : records_) {
        const std::int64_t ms = OffsetMs(RecordCalendarSeconds(r), base);
        if (!offsetsMs_.empty() && ms < offsetsMs_.back())
            nondecreasing_ = false;
        offsetsMs_.push_back(ms);
    }
}

bool RecordTimeline::FindRecordForTime(std::int64_t timeMs, float position, int lastIndex,
                                       RecordMatch* out) const
{
    const int count = Count();
    if (count <= 0 || records_[0].status != 'A')
        return false;
    if (kind_ == KIND_TS)
        return PickByPosition(records_.data(), count, position, out);
    if (kind_ != KIND_MP4)
        return false;
    const std::vector<std::int64_t>& ms = offsetsMs_;
    if (!nondecreasing_) {
        for (int i = 0; i < count; ++i) {
            const std::int64_t end = i + 1 < count ? ms[i + 1] : INT64_MAX;
            if (ms[i] <= timeMs && timeMs <= end && i != lastIndex)
                return ReportStored(records_[i], i, out);
        }
        return false;
    }
    // With times that never decrease, interval i matches exactly when
    // i >= (first record at or after t) - 1 and i <= (last record at or
    // before t), the last record's interval having no end: a contiguous run whose first member the linear rule takes,
    // or the second one when the first is the record reported last.
    const auto range = std::equal_range(ms.begin(), ms.end(), timeMs);
    const long atOrAfter = static_cast<long>(range.first - ms.begin());
    const long after = static_cast<long>(range.second - ms.begin());
    const long lo = atOrAfter > 0 ? atOrAfter - 1 : 0;
    const long hi = after - 1;
    if (lo > hi)
        return false;
    long pick = lo;
    if (pick == lastIndex) {
        if (pick + 1 > hi)
            return false;
        ++pick;
    }
    return ReportStored(records_[pick], static_cast<int>(pick), out);
}
