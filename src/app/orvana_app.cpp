#include "app/orvana_app.h"

#include <wx/display.h>
#include <wx/image.h>

#include "app/main_frame.h"
#include "app/startup.h"
#include "platform/platform_gui.h"
#include "skin/skin_registry.h"
#include "skin/skin_tool.h"

bool _OrvanaApp::Initialize(int& argc, wxChar** argv)
{
    if (argc == 2)
        commandLineRecording_ = std::string(wxString(argv[1]).fn_str());
    return wxApp::Initialize(argc, argv);
}

bool _OrvanaApp::OnInit()
{
    // 1. Every picture format the toolkit knows.
    wxInitAllImageHandlers();

    // 2. The program folder holds the skin folder.
    const std::string argv0 = argc > 0 ? std::string(wxString(argv[0]).fn_str()) : std::string();
    programFolder_ = ProgramFolder(argv0.c_str());

    // 3. Skin pictures are named from the program folder ("/skin/...").
    wxSkinTool::SetImagePrefix(wxString::FromUTF8(programFolder_));

    // 4. The player window.
    playerWindow_ = new wxMainFrame(nullptr, wxID_ANY, "Orvana", wxDefaultPosition, wxSize(720, 603));
    videoPanel_ = playerWindow_->GetVideoPanel();

    // 6. Size, centre, shift right, show.
    SetTopWindow(playerWindow_);
    playerWindow_->SetSize(720, 603);
    playerWindow_->Centre(wxBOTH);
    const wxPoint centred = playerWindow_->GetPosition();
    playerWindow_->Move(centred.x + 245, centred.y);
    playerWindow_->Show();
    playerWindow_->Layout();

    // 8. Bind.
    playerWindow_->Init(this);

    // 10. Stacking order.
    RaiseAll();

    // 11. The recording named on the command line.
    if (!commandLineRecording_.empty()) {
        const RecordingArgument parts = SplitRecordingArgument(commandLineRecording_);
        playerWindow_->SetFolder(parts.folder);
        playerWindow_->OpenRecording(commandLineRecording_, parts.name);
    }
    return true;
}

int _OrvanaApp::OnExit()
{
    wxSkinRegistry::Get();
    wxSkinRegistry::Destroy();
    return wxApp::OnExit();
}

void _OrvanaApp::RaiseAll()
{
    platform::RaiseWindow(playerWindow_);
}
