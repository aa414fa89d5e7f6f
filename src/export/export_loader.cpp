// The viewer's clip and evidence writers: the module beside the executable,
// loaded on the first export and never unloaded (export_module.h). Called
// from the export's own thread.

#include "export/export_module.h"
#include "platform/platform.h"

namespace exporting {
namespace {

const ExportModule* Module()
{
    using Entry = const ExportModule* (*)();
    // Thread-safe: the first export loads it, whichever thread runs it.
    static const ExportModule* const module = [] {
        auto entry =
            reinterpret_cast<Entry>(platform::LoadModuleEntry(kExportModuleFile, kExportModuleEntry, "no exports"));
        return entry ? entry() : nullptr;
    }();
    return module;
}

const char kMissing[] = "Exporting is not available: orvana-export.so could not be loaded.";

}  // namespace

bool WriteClip(const std::vector<ClipPiece>& pieces, const std::string& outPath, const ExportProgress& progress,
               ClipOutcome* outcome)
{
    const ExportModule* module = Module();
    if (module)
        return module->writeClip(pieces, outPath, progress, outcome);
    outcome->error = kMissing;
    return false;
}

std::string FreeClipName(const std::string& folder, const std::string& sourceName,
                         const std::function<bool(const std::string&)>& taken)
{
    const ExportModule* module = Module();
    return module ? module->freeClipName(folder, sourceName, taken) : std::string();
}

bool WriteEvidence(const EvidenceRequest& request, const ExportProgress& progress, EvidenceOutcome* outcome)
{
    const ExportModule* module = Module();
    if (module)
        return module->writeEvidence(request, progress, outcome);
    outcome->error = kMissing;
    return false;
}

}  // namespace exporting

namespace repair {

bool RepairRecording(const RepairRequest& request, const exporting::ExportProgress& progress, RepairOutcome* outcome)
{
    const exporting::ExportModule* module = exporting::Module();
    if (module)
        return module->repairRecording(request, progress, outcome);
    outcome->error = exporting::kMissing;
    return false;
}

std::string RepairedName(const std::string& folder, const std::string& sourceName,
                         const std::function<bool(const std::string&)>& taken)
{
    const exporting::ExportModule* module = exporting::Module();
    // Without the module the repair itself says why nothing was written.
    return module ? module->repairedName(folder, sourceName, taken) : folder + sourceName;
}

std::string RepairOutcome::Summary(const std::string& name) const
{
    const exporting::ExportModule* module = exporting::Module();
    return module ? module->repairSummary(*this, name) : std::string();
}

}  // namespace repair
