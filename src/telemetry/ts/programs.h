#pragma once
// What the demuxer learns of a recording before its telemetry pass, from
// the packets themselves: the packet layout, the program map (which stream
// is the telemetry stream), and the presentation times at both ends of the
// file, which give its duration without reading what lies between.

#include <cstdint>
#include <vector>

#include "telemetry/positioned_source.h"
#include "telemetry/ts/packets.h"

namespace ts {

struct TsProgramInfo {
    TsLayout layout;
    bool programMap = false;  // a valid program map section was found
    int telemetryPid = -1;
    std::vector<std::uint16_t> elementaryPids;  // of every program map found
    bool hasStart = false;
    std::uint64_t startPts = 0;  // 90 kHz, the earliest near the start
    // The offset of the first byte a read failed at, -1 when none did.
    std::int64_t readErrorAt = -1;
};

// Reads the start of the file (a few MiB at most). False when it holds no
// transport stream packets, no valid program association table or no
// valid program map section for any of its programs, or when its first
// bytes cannot be read.
bool ScanPrograms(const PositionedSource& file, TsProgramInfo* info);

// Milliseconds from info.startPts to the latest presentation time of the
// elementary streams near the end of the file; -1 when there is none, or
// when a read failed (then `readErrorAt`, when given, receives where).
std::int64_t ScanDurationMs(const PositionedSource& file, const TsProgramInfo& info,
                            std::int64_t* readErrorAt = nullptr);

// The presentation time of a PES that starts in `payload`, when its header
// is whole there and carries one.
bool PesStartPts(const std::uint8_t* payload, int length, std::uint64_t* pts);

// False for the stream ids whose PES carry no optional header (padding,
// private_stream_2, program stream map and the like).
bool PesHasOptionalHeader(std::uint8_t streamId);

// The payload of a packet: offset from the sync byte and length; false when
// the packet has none or its adaptation field overruns it.
bool TsPayload(const std::uint8_t* packet, int* offset, int* length);

}  // namespace ts
