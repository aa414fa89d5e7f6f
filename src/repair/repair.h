#pragma once
// A recording the camera never finished (power lost, card pulled) made into
// a new, playable copy: the stream set-up taken from a healthy recording of
// the same camera, the samples found in the cut media data, the sample
// tables rebuilt and the file written by libavformat's mp4 muxer (stream
// copy). The cut file is only read. Window-free.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/clip_writer.h"
#include "telemetry/gps_record.h"

namespace repair {

struct RepairRequest {
    std::string cutPath;
    // Empty: the nearest healthy recording of the same folder that can serve
    // (FindReference).
    std::string referencePath;
    // Nothing may exist there.
    std::string outPath;
};

struct RepairOutcome {
    // Empty on success, else one sentence for the user.
    std::string error;
    // The reference the stream set-up came from.
    std::string referencePath;
    int videoFrames = 0;
    std::int64_t durationMs = 0;
    int keyFrames = 0;
    // False when the sound could not be told apart from the pictures (or the
    // camera records none): the copy holds the video alone.
    bool audioKept = false;
    int audioFrames = 0;
    // The camera records sound, but it could not be told apart.
    bool audioLost = false;
    // The GPS records carried into the copy.
    std::vector<GPSRecord> records;
    // Whether the recording held GPS records that the cut took.
    bool recordsLost = false;

    // "Repaired 302 video frames (12.1 s) of NAME. Sound kept (566 frames).
    // The GPS records are lost: ..."
    std::string Summary(const std::string& name) const;
};

// Writes the repaired copy of `request.cutPath` at `request.outPath` under a
// temporary name in its folder, renamed at the end without replacing
// anything; on a failure or a cancel (progress answering false) nothing is
// left. One pass over the cut file.
bool RepairRecording(const RepairRequest& request, const exporting::ExportProgress& progress, RepairOutcome* outcome);

// The nearest healthy MP4 by name in the cut file's folder that can serve
// for it (same codec and picture size, decoding the cut file's first
// frames); "" when none. Cheap checks first.
std::string FindReference(const std::string& cutPath);

// "NAME_repaired.EXT" in `folder` (which ends in '/'), keeping the source's
// extension and its case, else NAME_repaired_2.EXT, _3, ... for the first
// name `taken` denies; "" when 999 are taken.
std::string RepairedName(const std::string& folder, const std::string& sourceName,
                         const std::function<bool(const std::string&)>& taken);

}  // namespace repair
