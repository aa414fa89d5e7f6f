/*
 * Checks which kind GetRecordingKind gives for a file name, ignoring case, and which number stands
 * for each kind.
 */
#include "telemetry/recording_kind.h"

#include <gtest/gtest.h>

namespace {

TEST(TelemetryRecordingKind, FromTheCharactersAfterTheFirstDot)
{
    struct Row {
        const char* name;
        RecordingKind kind;
    };
    // Only the beginning of the ending counts, so mP4x is MP4 and tsx is a transport stream. In
    // a.b.MP4 the compared text starts at b, so the later MP4 is not seen.
    const Row rows[] = {
        {"20240501_083000_0001.MP4", KIND_MP4},
        {"a.mp4", KIND_MP4},
        {"a.Mp4", KIND_MP4},
        {"a.mP4x", KIND_MP4},
        {"a.TS", KIND_TS},
        {"a.Ts", KIND_TS},
        {"a.tsx", KIND_TS},
        {"a.tS", KIND_TS},
        {"a.avi", KIND_OTHER},
        {"a.mp", KIND_OTHER},
        {"a.t", KIND_OTHER},
        {"a.mov", KIND_OTHER},
        {"noextension", KIND_OTHER},
        {"trailingdot.", KIND_OTHER},
        {"", KIND_OTHER},
        {"a.b.MP4", KIND_OTHER},
        {"a.ts.mp4", KIND_TS},
        {".mp4", KIND_MP4},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetRecordingKind(r.name), r.kind) << '"' << r.name << '"';
    // A null name is accepted.
    EXPECT_EQ(GetRecordingKind(nullptr), KIND_OTHER);
}

TEST(TelemetryRecordingKind, CodesAreFixed)
{
    EXPECT_EQ(KIND_MP4, 0);
    EXPECT_EQ(KIND_TS, 1);
    EXPECT_EQ(KIND_OTHER, 2);
}

}  // namespace
