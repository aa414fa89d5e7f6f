// The entry of the export module (export_module.h).

#include "export/export_module.h"

namespace {

const exporting::ExportModule kModule{exporting::WriteClip, exporting::FreeClipName, exporting::WriteEvidence};

}  // namespace

extern "C" __attribute__((visibility("default"))) const exporting::ExportModule* orvana_export_module()
{
    return &kModule;
}
