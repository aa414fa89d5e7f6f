#pragma once
// The viewer loads the transport-stream demuxer as a module of its own when
// a recording first needs it: FFmpeg's libavformat and the eighty libraries
// behind it, linked into the program, cost some sixty milliseconds of symbol
// binding at every start, before the first window; an MP4 never needs them.
// The command-line tool and the tests link the demuxer itself. The module
// and the program are built together, so the table is plain C++.

#include <cstdint>
#include <memory>

#include "telemetry/ts/demuxer_av.h"

namespace ts {

struct DemuxerModule {
    std::unique_ptr<TsDemuxer> (*create)(const TsDemuxerOptions& options);
    std::uint64_t (*fullPasses)();
};

// The module's file, beside the executable.
inline constexpr const char kDemuxerModuleFile[] = "orvana-ts-demuxer.so";
// Its one exported entry.
inline constexpr const char kDemuxerModuleEntry[] = "orvana_ts_demuxer_module";

}  // namespace ts

extern "C" const ts::DemuxerModule* orvana_ts_demuxer_module();
