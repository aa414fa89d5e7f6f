#pragma once
// MP4 telemetry: the top-level atom check that decides whether an MP4
// recording is accepted, and the GPS records of "moov" > "udta" > "fram".
// Each call opens, walks and closes the file afresh. All positions 64-bit.

#include <cstdint>

#include "telemetry/gps_record.h"

class ByteSource;

// A non-negative file offset when the top-level atoms chain to the end of the
// file (or the walk meets "$GP" text or a non-"mdat" atom of size 0); -1 when
// the file is unreadable, too short, truncated or has an unclosed "mdat".
// A read that fails is no end of the file: `failedAt` (when given) receives
// the offset it failed at, -1 when every read succeeded, and a -1 result
// then says nothing about the file's structure.
std::int64_t LocateGPSText(const char* path, std::int64_t* failedAt = nullptr);

// With a null buffer: the number of GPS records in "fram", never more than
// the file holds behind the atom's header. With a buffer of room for
// `capacity` records: reads at most that many and returns how many were
// read. -1 when there is no readable "fram" atom. A read that fails inside
// the records keeps the whole records before it; `failedAt` as above.
std::int32_t ReadFramRecords(const char* path, GPSRecord* buffer, std::int32_t capacity,
                             std::int64_t* failedAt = nullptr);

// The same walks over any byte source (memory, for tests and fuzzing); the
// source's FailedAt() tells a read error from the end of the data.
std::int64_t LocateGPSText(ByteSource& source);
std::int32_t ReadFramRecords(ByteSource& source, GPSRecord* buffer, std::int32_t capacity);

// The movie header's duration ("moov" > "mvhd") in milliseconds, -1 when
// there is none or it cannot be read.
std::int64_t ReadMovieDurationMs(ByteSource& source);
