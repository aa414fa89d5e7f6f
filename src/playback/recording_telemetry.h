#pragma once
// What the engine learns about a recording before it hands the file to
// libVLC: its kind, whether it is accepted, and its GPS records.

#include <atomic>
#include <cstdint>
#include <string>

#include "telemetry/record_time.h"
#include "telemetry/recording_kind.h"

struct RecordingTelemetry {
    RecordingKind kind = KIND_OTHER;
    // False for another kind, for what is no regular file or holds no byte,
    // and for an MP4 file whose atom chain is broken.
    bool accepted = false;
    RecordTimeline timeline;
    // Transport streams only: their length in milliseconds.
    std::int32_t streamDuration = 0;
    // A transport stream whose telemetry pass still runs: no records and no
    // stream duration yet. The pass's own snapshot replaces this one.
    bool pending = false;
    // The offset a read of the file failed at, -1 when every read succeeded.
    // The records are then those before it and the stream duration unknown.
    std::int64_t readErrorAt = -1;

    // An MP4 refused because the camera never finished it (its index missing
    // or cut short): a copy of it can be repaired. `damage` says what
    // happened, in a sentence for the user.
    bool cut = false;
    std::string damage;

    bool ReadFailed() const { return readErrorAt >= 0; }
};

// Whether the file at `path` can be a recording at all: a regular file (not
// a FIFO, socket, device or folder, which are never opened for reading)
// that opens and holds at least one byte.
bool IsRecordingFile(const char* path);

// Reads the telemetry as the engine's Open does (counting call, then reading
// call), without touching libVLC. A reader that fails leaves no records.
// Setting `cancel` stops a transport stream's pass soon; what it answers
// then is incomplete and is to be dropped.
RecordingTelemetry LoadRecordingTelemetry(const char* path, const char* name,
                                          const std::atomic<bool>* cancel = nullptr);
