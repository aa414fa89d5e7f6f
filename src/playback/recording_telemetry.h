#pragma once
// What the engine learns about a recording before it hands the file to
// libVLC: its kind, whether it is accepted, and its GPS records.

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
};

// Reads the telemetry as the engine's Open does (counting call, then reading
// call), without touching libVLC. A reader that fails leaves no records.
RecordingTelemetry LoadRecordingTelemetry(const char* path, const char* name);
