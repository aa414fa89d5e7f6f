#pragma once
// A clip: a stretch of one or more consecutive recordings written as one new
// recording by stream copy (no re-encoding), with the GPS records of the
// stretch carried inside it as the viewer reads them. Window-free.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "telemetry/gps_record.h"

namespace exporting {

// The share of the work done, 0 to 1; answers false to cancel.
using ExportProgress = std::function<bool(double done)>;

// A stretch of one recording, in the play time the player shows for it.
struct ClipPiece {
    std::string path;
    // Cut at the key frame at or before this time.
    std::int64_t fromMs = 0;
    // -1 for the recording's end.
    std::int64_t toMs = -1;
};

struct ClipOutcome {
    // Empty on success, else one sentence for the user ("NAME could not be
    // read.", "Cancelled.", ...).
    std::string error;
    // The written clip's length.
    std::int64_t durationMs = 0;
    // Where the first piece was cut: the key frame's play time in it.
    std::int64_t cutFromMs = 0;
    // The GPS records carried into the clip, in order: exactly those of the
    // source pieces whose play times fall in the cut stretches.
    std::vector<GPSRecord> records;
};

// Writes the pieces in order as one recording at `outPath`, of the pieces'
// kind (all MP4 or all transport streams, told by their names). Nothing may
// exist at `outPath`. The clip is written under a temporary name in the same
// folder and renamed at the end; on a failure or a cancel nothing is left.
// The sources are only read.
bool WriteClip(const std::vector<ClipPiece>& pieces, const std::string& outPath, const ExportProgress& progress,
               ClipOutcome* outcome);

// "NAME_clip_0001.MP4" in `folder` (which ends in the separator) for the
// first number from 0001 at which `taken` says nothing exists, keeping the
// source name's extension; empty when 9997 are taken.
std::string FreeClipName(const std::string& folder, const std::string& sourceName,
                         const std::function<bool(const std::string&)>& taken);

}  // namespace exporting
