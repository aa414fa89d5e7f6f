#pragma once
// The viewer loads the clip and evidence writers as a module of their own
// on the first export: they bring FFmpeg's libavformat and the libraries
// behind it, whose symbol binding would cost every start of the viewer tens
// of milliseconds before the first window (as the demuxer module does for
// transport streams). orvana-export and the tests link the writers
// themselves. Built together with the program, so the table is plain C++.

#include "export/evidence.h"
#include "repair/repair.h"

namespace exporting {

struct ExportModule {
    bool (*writeClip)(const std::vector<ClipPiece>& pieces, const std::string& outPath,
                      const ExportProgress& progress, ClipOutcome* outcome);
    std::string (*freeClipName)(const std::string& folder, const std::string& sourceName,
                                const std::function<bool(const std::string&)>& taken);
    bool (*writeEvidence)(const EvidenceRequest& request, const ExportProgress& progress, EvidenceOutcome* outcome);
    // A cut recording's repaired copy (repair/repair.h).
    bool (*repairRecording)(const repair::RepairRequest& request, const ExportProgress& progress,
                            repair::RepairOutcome* outcome);
    std::string (*repairedName)(const std::string& folder, const std::string& sourceName,
                                const std::function<bool(const std::string&)>& taken);
    std::string (*repairSummary)(const repair::RepairOutcome& outcome, const std::string& name);
};

// The module's file, beside the executable, and its one exported entry.
inline constexpr const char kExportModuleFile[] = "orvana-export.so";
inline constexpr const char kExportModuleEntry[] = "orvana_export_module";

}  // namespace exporting

extern "C" const exporting::ExportModule* orvana_export_module();
