/*
 * Starts the program: picks the recording out of the command line, finds the program folder, then
 * builds, skins, places and connects the player, list and map windows. The toolkit calls
 * Initialize first, then OnInit, and OnExit at the end. Initialize leaves the recording's path in
 * commandLineRecording_; OnInit hands it to StartWindowSet together with the hub, which carries
 * the program folder in and the three window pointers out.
 */
#include "app/orvana_app.h"

#include <wx/image.h>

#include "app/capture_frame.h"
#include "app/main_frame.h"
#include "app/startup.h"
#include "map/map_frame.h"
#include "platform/platform.h"
#include "platform/platform_gui.h"
#include "playback/playback_engine.h"
#include "recordings/list_frame.h"
#include "skin/controls/skin_static.h"
#include "skin/skin_registry.h"
#include "skin/skin_tool.h"

bool OrvanaApp::Initialize(int& argc, wxChar** argv)
{
    // Before the toolkit and libVLC start their threads.
    platform::LimitHeapArenas();
    platform::PrepareToolkit();
    // libVLC starts while the toolkit does.
    PlaybackEngine::PrepareEarly();
    // Only a single argument is taken as a recording; with none or several the path stays empty
    // and the windows open without one.
    if (argc == 2) {
        const std::string argument(wxString(argv[1]).fn_str());
        const char* const arguments[] = {"orvana", argument.c_str()};
        commandLineRecording_ =
            AbsoluteRecordingPath(ParseCommandLine(2, arguments).recording, platform::CurrentFolder());
    }
    return wxApp::Initialize(argc, argv);
}

bool OrvanaApp::OnInit()
{
    // Every picture format the toolkit knows.
    wxInitAllImageHandlers();

    // The program folder holds the skin folder; skin pictures are named from
    // it ("/skin/...").
    const std::string argv0 = argc > 0 ? std::string(wxString(argv[0]).fn_str()) : std::string();
    hub_.programFolder = ProgramFolder(argv0.c_str());
    wxSkinTool::SetImagePrefix(wxString::FromUTF8(hub_.programFolder));

    // wxApp::OnInit is not called, so the toolkit's own parser, which refuses unexpected
    // parameters, never sees the recording's path.
    StartWindowSet(hub_, commandLineRecording_);
    return true;
}

int OrvanaApp::OnExit()
{
    wxSkinRegistry::Get();
    wxSkinRegistry::Destroy();
    return wxApp::OnExit();
}

void StartWindowSet(OrvanaHub& hub, const std::string& recording)
{
    // The player comes first because the other two are built with a pointer to it.
    wxMainFrame* player = wxMainFrame::Build(hub.programFolder);
    wxListFrame* list = wxListFrame::Build(hub.programFolder, player);
    wxMapFrame* map = wxMapFrame::Build(hub.programFolder, player);
    hub.playerWindow = player;
    hub.listWindow = list;
    hub.mapWindow = map;

    wxSkinRegistry::Get()->ApplySkins();

    // The player window's finishing steps.
    const PlayerControls& controls = player->Controls();
    controls.imgSize->Disable();
    wxTheApp->SetTopWindow(player);
    controls.captureWindow->SetForegroundColour(wxColour(138, 255, 51));
    controls.captureWindow->SetTitle(" Video screen");
    controls.captureWindow->ServePlayer(player);
    player->SetSize(720, 603);
    player->Centre(wxBOTH);
    const wxPoint centred = player->GetPosition();
    // 245 is half the 490 width given to the list and map below, so the player and a column that
    // wide on its left are centred together.
    player->Move(centred.x + 245, centred.y);
    player->Show();
    player->LayOut();

    list->SetSize(490, 303);
    list->Show();
    map->SetSize(490, 330);
    map->Show();

    player->Init(hub.windows);
    list->JoinWindowSet(hub.windows);
    map->JoinWindowSet(hub.windows);
    player->TakeShortcutsOf({list, map});

    // Attached: the moves let each window place itself beside the player.
    hub.windows.Attach(windows::Attached::List);
    hub.windows.Attach(windows::Attached::Map);

    hub.windows.RaiseAll();
    // Opened only after the windows have joined the set, since OpenRecording highlights the name
    // and sends positions through it.
    if (!recording.empty()) {
        const RecordingArgument parts = SplitRecordingArgument(recording);
        player->SetFolder(parts.folder);
        hub.windows.ShowListFolder(parts.folder);
        player->OpenRecording(recording, parts.name);
    }
    map->MakePageViewSoon(!recording.empty());
}
