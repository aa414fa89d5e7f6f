#pragma once
// The evidence package: one folder (and optionally a .zip of it) holding
// the original recordings byte for byte, a clip of the marked span, the
// still pictures, the GPX and KML of the track, SHA256SUMS and a report
// that prints well. Window-free.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "export/clip_writer.h"
#include "export/gps_formats.h"

namespace exporting {

struct EvidenceRequest {
    // The original recordings, in drive order.
    std::vector<std::string> recordings;
    // The marked span; empty for no clip.
    std::vector<ClipPiece> clip;
    // Still pictures taken of the recordings, copied as they are.
    std::vector<std::string> stills;
    std::vector<ExportMark> marks;
    // The folder the package goes into, and the package's name there
    // ("Evidence_20240501_083000"); nothing of that name may exist.
    std::string parentFolder;
    std::string packageName;
    bool zip = false;
    // When the package is made, as the report gives it; 0 for now.
    std::time_t madeAt = 0;
};

struct EvidenceOutcome {
    // Empty on success, else one sentence for the user.
    std::string error;
    std::string folder;  // the package folder
    std::string zip;     // the zip beside it, when asked for
    // Every file written into the folder, relative to it, SHA256SUMS last.
    std::vector<std::string> files;
};

// Writes the package into a temporary folder beside its place and renames
// it at the end (then the zip, likewise), never over anything that exists;
// a failure or a cancel leaves nothing behind, and `outcome->error` names
// the file that failed. `progress` gets the share of the bytes of the whole
// job. The recordings are only read.
bool WriteEvidence(const EvidenceRequest& request, const ExportProgress& progress, EvidenceOutcome* outcome);

}  // namespace exporting
