#pragma once
// The application object: takes the command line and starts the window set.

#include <string>

#include <wx/app.h>

#include "app/app_hub.h"

class OrvanaApp : public wxApp {
public:
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;

    const std::string& GetCommandLineRecording() const { return commandLineRecording_; }
    OrvanaHub& Hub() { return hub_; }

private:
    std::string commandLineRecording_;
    OrvanaHub hub_;
};

wxDECLARE_APP(OrvanaApp);
