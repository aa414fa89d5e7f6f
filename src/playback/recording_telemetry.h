#pragma once
// What the engine learns about a recording before it hands the file to
// libVLC: its kind, whether it is accepted, and its GPS records.

#include <atomic>
#include <cstdint>

#include "telemetry/record_time.h"
#include "telemetry/recording_kind.h"

struct RecordingTelemetry {
    RecordingKind kind = KIND_OTHER;
    // False for another kind, and for an MP4 file whose atom chain is broken.
    bool accepted = false;
    RecordTimeline timeline;
    // Transport streams only: their length in milliseconds.
    std::int32_t streamDuration = 0;
    // A transport stream whose telemetry pass still runs: no records and no
    // stream duration yet. The pass's own snapshot replaces this one.
    bool pending = false;
};

// Reads the telemetry as the engine's Open does (counting call, then reading
// call), without touching libVLC. A reader that fails leaves no records.
// Setting `cancel` stops a transport stream's pass soon; what it answers
// then is incomplete and is to be dropped.
RecordingTelemetry LoadRecordingTelemetry(const char* path, const char* name,
                                          const std::atomic<bool>* cancel = nullptr);
