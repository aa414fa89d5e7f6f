#pragma once

enum RecordingKind : int {
    KIND_MP4 = 0,
    KIND_TS = 1,
    KIND_OTHER = 2,
};

// Decided from the three characters after the first dot of the bare name.
RecordingKind GetRecordingKind(const char* name);
