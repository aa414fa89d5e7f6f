#pragma once
// The application object: start-up, and the hub through which the windows
// reach each other.

#include <string>

#include <wx/app.h>

class wxMainFrame;
class wxWindow;

class _OrvanaApp : public wxApp {
public:
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;

    // Map, then list, then player to the top of the stack; the player ends
    // topmost.
    void RaiseAll();

    const std::string& GetProgramFolder() const { return programFolder_; }
    const std::string& GetCommandLineRecording() const { return commandLineRecording_; }
    wxMainFrame* GetPlayerWindow() { return playerWindow_; }

private:
    std::string programFolder_;
    std::string commandLineRecording_;
    wxMainFrame* playerWindow_ = nullptr;
    wxWindow* videoPanel_ = nullptr;
};

wxDECLARE_APP(_OrvanaApp);
