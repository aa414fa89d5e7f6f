#include "app/orvana_app.h"

#include <wx/image.h>

#include "app/capture_frame.h"
#include "app/main_frame.h"
#include "app/startup.h"
#include "map/map_frame.h"
#include "platform/platform.h"
#include "recordings/list_frame.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_static.h"
#include "skin/skin_registry.h"
#include "skin/skin_tool.h"

bool _OrvanaApp::Initialize(int& argc, wxChar** argv)
{
    // Before the toolkit and libVLC start their threads.
    platform::LimitHeapArenas();
    if (argc == 2) {
        const std::string argument(wxString(argv[1]).fn_str());
        const char* const arguments[] = {"orvana", argument.c_str()};
        commandLineRecording_ = ParseCommandLine(2, arguments).recording;
    }
    return wxApp::Initialize(argc, argv);
}

bool _OrvanaApp::OnInit()
{
    // Every picture format the toolkit knows.
    wxInitAllImageHandlers();

    // The program folder holds the skin folder; skin pictures are named from
    // it ("/skin/...").
    const std::string argv0 = argc > 0 ? std::string(wxString(argv[0]).fn_str()) : std::string();
    programFolder = ProgramFolder(argv0.c_str());
    wxSkinTool::SetImagePrefix(wxString::FromUTF8(programFolder));

    StartWindowSet(*this, commandLineRecording_);
    return true;
}

int _OrvanaApp::OnExit()
{
    wxSkinRegistry::Get();
    wxSkinRegistry::Destroy();
    return wxApp::OnExit();
}

void StartWindowSet(OrvanaHub& hub, const std::string& recording)
{
    wxMainFrame* player = wxMainFrame::Build(hub);
    wxListFrame* list = wxListFrame::Build(hub);
    wxMapFrame* map = wxMapFrame::Build(hub);

    wxSkinRegistry::Get()->ApplySkins();

    // The player window's finishing steps.
    hub.imgSize->Disable();
    // The list and map windows start switched on, and each "on" button
    // shares its "off" button's place: shown (as the skin leaves every
    // button), it would cover it.
    hub.btnListOn->Hide();
    hub.btnMapOn->Hide();
    wxTheApp->SetTopWindow(player);
    hub.captureWindow->SetForegroundColour(wxColour(138, 255, 51));
    hub.captureWindow->SetTitle(" Video screen");
    hub.captureWindow->Bind(&hub);
    player->SetSize(720, 603);
    player->Centre(wxBOTH);
    const wxPoint centred = player->GetPosition();
    player->Move(centred.x + 245, centred.y);
    player->Show();
    player->LayOut();

    list->SetSize(490, 303);
    list->Show();
    map->SetSize(490, 330);
    map->Show();

    player->Init(&hub);
    list->Bind(&hub);
    map->Bind(&hub);
    BindPlayerKeys(hub);

    // Attach: the list's right edge overlaps the player's left edge by 6
    // pixels; the move lets the list place itself.
    list->SetAttached(true);
    const wxRect playerRect = player->GetScreenRect();
    list->Move(playerRect.x - list->GetSize().x + 6, list->GetScreenPosition().y);
    map->SetAttached(true);
    map->Move(playerRect.x - map->GetSize().x + 6, map->GetScreenPosition().y);

    hub.RaiseAll();
    if (!recording.empty()) {
        const RecordingArgument parts = SplitRecordingArgument(recording);
        player->SetFolder(parts.folder);
        hub.ShowListFolder(parts.folder);
        player->OpenRecording(recording, parts.name);
    }
}
