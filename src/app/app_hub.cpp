/*
 * Passes requests from one window to another through pointers that may be null: the target is
 * tested first, so a call made before that window exists does nothing. Raising restacks the map,
 * then the list, then the player.
 */
#include "app/app_hub.h"

#include <wx/toplevel.h>

#include "platform/platform_gui.h"
#include "recordings/list_rules.h"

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

bool OrvanaHub::DockBesidePlayer(wxTopLevelWindow* window)
{
    if (!player || !window)
        return false;
    const wxRect at = player->GetFrame()->GetScreenRect();
    const wxRect self = window->GetScreenRect();
    int x = 0;
    // Both rectangles are in screen coordinates. x is used only when Docks answers true, and the
    // window keeps its own y, so docking shifts it sideways only.
    if (!recordings::Docks({self.x, self.y, self.width, self.height}, at.x, at.y, at.height, &x))
        return false;
    window->Move(x, self.y);
    return true;
}
