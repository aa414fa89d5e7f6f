#include "app/app_hub.h"

#include <wx/toplevel.h>

#include "app/main_frame.h"
#include "map/page_call.h"
#include "platform/platform_gui.h"

void OrvanaHub::RaiseAll()
{
    if (mapWindow)
        platform::RestackWindow(mapWindow->GetFrame());
    if (listWindow)
        platform::RestackWindow(listWindow->GetFrame());
    platform::RestackWindow(playerWindow);
}

void OrvanaHub::HighlightRecording(const std::string&)
{
    // The recordings list highlights the playing recording's row once it
    // exists; until then there is nothing to mark.
}

void OrvanaHub::ShowListFolder(const std::string&)
{
    // Likewise the list shows the folder's recordings once it exists.
}

void OrvanaHub::CallMapPage(const std::string& function, const std::vector<std::string>& args)
{
    if (mapWebView)
        mapview::CallPageFunction(mapWebView, function, args);
}
