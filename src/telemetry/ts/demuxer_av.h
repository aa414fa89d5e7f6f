#pragma once
// The transport stream demuxer of the telemetry reader, on FFmpeg's
// libavformat (opening the file as MPEG-TS and its streams) and VideoLAN's
// biTStream (the program map check, the presentation times that give the
// duration, and the pass over the telemetry stream's packets).
//
// A recording is opened twice in a row, to count and then to read its
// records. A demuxer keeps what its last full pass delivered, with the
// file's identity, size and times, and replays it when the same unchanged
// file is opened again, so the second call does not read the file again.

#include <cstdint>
#include <memory>

#include "telemetry/ts_demuxer.h"

namespace ts {

struct TsDemuxerOptions {
    // A pass is kept only for a file whose times are at least this old when
    // the pass begins. File times are coarse (a clock tick; 2 s on the FAT
    // memory cards of the camera), so a file written moments before could
    // change again without its times showing it.
    std::int64_t settleMs = 2000;
};

std::unique_ptr<TsDemuxer> CreateTsDemuxer(const TsDemuxerOptions& options = TsDemuxerOptions());

// Full passes over a file begun in this process (replays do not count);
// for tests and benchmarks.
std::uint64_t TsDemuxerFullPasses();

}  // namespace ts
