#pragma once
// The application object: start-up, and the hub through which the windows
// reach each other.

#include <string>

#include <wx/app.h>

#include "app/app_hub.h"

class _OrvanaApp : public wxApp, public OrvanaHub {
public:
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;

    const std::string& GetCommandLineRecording() const { return commandLineRecording_; }

private:
    std::string commandLineRecording_;
};

// The start-up steps after the program folder is known, on any hub: builds,
// skins, sizes, shows, binds and stacks the window set, then opens
// `recording` when it is not empty.
void StartWindowSet(OrvanaHub& hub, const std::string& recording);

wxDECLARE_APP(_OrvanaApp);
