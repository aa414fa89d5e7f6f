// The entry of the export module (export_module.h).

#include "export/export_module.h"

namespace {

std::string RepairSummary(const repair::RepairOutcome& outcome, const std::string& name)
{
    return outcome.Summary(name);
}

// The initialisers match ExportModule's members by position, and freeClipName and repairedName
// have the same type, so swapping those two would still compile and return the wrong kind of name.
const exporting::ExportModule kModule{exporting::WriteClip,      exporting::FreeClipName, exporting::WriteEvidence,
                                      repair::RepairRecording,   repair::RepairedName,    RepairSummary};

}  // namespace

extern "C" __attribute__((visibility("default"))) const exporting::ExportModule* orvana_export_module()
{
    return &kModule;
}
