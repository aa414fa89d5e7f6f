// Skin descriptions over arbitrary bytes: read twice into the same tables
// (so the duplicate rules run), then through the loader as a file of the
// virtual file system (the archive attempt first, as for a real skin).
// Pictures are never opened here. No crash, no read outside the input, and
// what was read stays consistent.

#include <cstdint>
#include <cstdlib>

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/fs_zip.h>
#include <wx/mstream.h>

#include "fuzz_check.h"
#include "fuzz_toolkit.h"
#include "skin/skin_description.h"

using fuzzing::Check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::StartQuietToolkit();
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
    wxFileSystem::AddHandler(new wxZipFSHandler);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    wxSkinDescription tables;
    for (int pass = 0; pass < 2; ++pass) {
        wxMemoryInputStream stream(data, size);
        skin::ReadSkinDocument(tables, stream);
    }
    Check(tables.basePrefix.empty());
    for (const auto& [label, def] : tables.widgets) {
        Check(skin::KindName(def.kind) != nullptr);
        if (label.StartsWith("default"))
            Check(def.x == -1 && def.y == -1 && def.width == -1 && def.height == -1);
    }
    for (const auto& entry : tables.frames) {
        const wxSkinFrameDef& frame = entry.second;
        Check(frame.closeBox.relation >= 0 && frame.closeBox.relation <= 3);
        Check(frame.titlePlacement == skin::kTitleLeft || frame.titlePlacement == skin::kTitleMiddle ||
              frame.titlePlacement == skin::kTitleRight);
    }

    wxMemoryFSHandler::AddFile("skin.xml", data, size);
    wxSkinDescription loaded;
    skin::LoadSkinDescription(loaded, "memory:skin.xml");
    Check(loaded.basePrefix == "memory:skin.xml#zip:" || loaded.basePrefix == "/");
    wxMemoryFSHandler::RemoveFile("skin.xml");
    return 0;
}
