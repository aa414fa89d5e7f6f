#include "app/app_hub.h"

#include <wx/toplevel.h>

#include "platform/platform_gui.h"

void OrvanaHub::RaiseAll()
{
    if (mapWindow)
        platform::RestackWindow(mapWindow->GetFrame());
    if (listWindow)
        platform::RestackWindow(listWindow->GetFrame());
    if (player)
        platform::RestackWindow(player->GetFrame());
}

void OrvanaHub::HighlightRecording(const std::string& name)
{
    if (recordingsList)
        recordingsList->SetSelection(recordingsList->FindRow(2, wxString::FromUTF8(name)));
}

void OrvanaHub::ShowListFolder(const std::string& folder)
{
    if (listWindow)
        listWindow->ShowFolder(folder);
}

void OrvanaHub::CallMapPage(const std::string& function, const std::vector<std::string>& args)
{
    if (mapWindow)
        mapWindow->CallPage(function, args);
}
