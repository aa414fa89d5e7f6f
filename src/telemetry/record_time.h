#pragma once
// Converting stored coordinates, and picking the record that belongs to the
// playback time.

#include <cstdint>
#include <vector>

#include "telemetry/gps_record.h"
#include "telemetry/recording_kind.h"

double NmeaToDegrees(double value);

struct RecordMatch {
    int index;
    double latitude;   // ddmm.mmmm, as it is to be shown
    double longitude;
};

// The literal rule: converts record dates on every call. Kept as the
// reference the fast form is checked against.
bool FindRecordForTime(const GPSRecord* records, int count, RecordingKind kind,
                       std::int64_t timeMs, float position, int lastIndex, RecordMatch* out);

// A recording's records with each record's calendar time converted once, at
// load. Answers exactly as the rule above (binary search while the times
// never decrease, the linear rule otherwise).
class RecordTimeline {
public:
    RecordTimeline() = default;
    RecordTimeline(std::vector<GPSRecord> records, RecordingKind kind);

    const std::vector<GPSRecord>& Records() const { return records_; }
    RecordingKind Kind() const { return kind_; }
    int Count() const { return static_cast<int>(records_.size()); }

    bool FindRecordForTime(std::int64_t timeMs, float position, int lastIndex, RecordMatch* out) const;

private:
    std::vector<GPSRecord> records_;
    // Each record's calendar time as milliseconds after record 0's (MP4 only).
    std::vector<std::int64_t> offsetsMs_;
    RecordingKind kind_ = KIND_OTHER;
    bool nondecreasing_ = true;
};

// Calendar seconds of a record as the rule defines them (local time, DST
// decided by the system).
std::int64_t RecordCalendarSeconds(const GPSRecord& record);
