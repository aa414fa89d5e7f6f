#pragma once
// GPS records of a transport-stream recording: one record in bytes 40 to
// 127 of each 128-byte payload of the telemetry stream.

#include <cstddef>
#include <cstdint>

#include "telemetry/gps_record.h"

class TsDemuxer;

constexpr std::size_t kTsTelemetryPayloadSize = 128;
constexpr std::size_t kTsRecordOffset = 40;

// Writes "Open File: ..." to standard error, then demultiplexes the file
// with `demuxer`. With a null buffer: the number of records. With a buffer
// of room for `capacity` records: reads at most that many and returns how
// many were read. 0 when the file has none or cannot be demultiplexed (then
// "Init Failed!" follows on standard error when it cannot even be opened).
// `duration` receives the recording's length in milliseconds whenever the
// demuxer can tell it, and is left alone otherwise. `readErrorAt` (when
// given) receives the offset a read of the file failed at, -1 when none
// did: the records counted then are those before the failure, not the
// file's.
std::int32_t ReadTsGpsRecords(TsDemuxer& demuxer, const char* path, GPSRecord* buffer, std::int32_t capacity,
                              std::int32_t* duration, std::int64_t* readErrorAt = nullptr);
