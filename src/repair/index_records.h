#pragma once
// The GPS records a damaged recording still holds: the camera writes them
// into "moov" > "udta" > "fram", so an index cut short keeps the whole
// records before the cut, and an index written first keeps them all.
// No FFmpeg; every read bounds-checked.

#include <cstdint>
#include <vector>

#include "repair/diagnose.h"
#include "telemetry/gps_record.h"

class ByteSource;

namespace repair {

// The whole 88-byte records of the first "fram" in the first "udta" of the
// index the diagnosis found, as far as the file holds them; none without an
// index or "fram".
std::vector<GPSRecord> RecoverIndexRecords(ByteSource& source, const Diagnosis& diagnosis);

// The records whose play time (seconds after record 0's) falls in the first
// `durationMs` of the recording.
std::vector<GPSRecord> RecordsWithin(const std::vector<GPSRecord>& records, std::int64_t durationMs);

}  // namespace repair
