// Still pictures of the current frame: numbered files in the capture folder,
// or the capture window.

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include "app/capture_frame.h"
#include "app/main_frame.h"
#include "platform/platform.h"
#include "platform/platform_gui.h"
#include "skin/frames/modal.h"

void wxMainFrame::InitCaptureFolder()
{
    const wxString pictures = platform::PicturesFolder();
    if (!pictures.empty()) {
        captureFolder_ = std::string(pictures.utf8_str()) + "/_Orvana/";
        const wxString folder = wxString::FromUTF8(captureFolder_);
        if (!wxFileName::DirExists(folder)) {
            wxLogNull quiet;
            wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
        }
        return;
    }
    captureFolder_ = programFolder_ + "/captured_image/";
}

void wxMainFrame::OnCapture(wxCommandEvent&)
{
    const int state = engine_->GetState();
    if (state != STATE_PLAYING && state != STATE_PAUSED)
        return;
    if (!capture_.Allow(platform::TickCount()))
        return;
    // A name is free only where nothing at all exists, so that no capture
    // ever replaces a picture, readable or not.
    // From the recording's whole name: the shown one may be cut.
    const std::string name = player::FreeCaptureName(captureFolder_, currentName_, platform::PathExists);
    if (name.empty())
        return;
    wxLogNull quiet;
    const bool paused = state != STATE_PAUSED;
    if (paused)
        engine_->Pause();
    engine_->TakeSnapshot(name.c_str(), 0, 0);
    if (paused)
        engine_->Play();
    capture_.Record(platform::TickCount());
}

void wxMainFrame::OnExpand(wxCommandEvent&)
{
    const int state = engine_->GetState();
    if (state != STATE_PLAYING && state != STATE_PAUSED)
        return;
    if (!controls_.captureWindow)
        return;
    bool wasPlaying = false;
    if (state != STATE_PAUSED) {
        engine_->Pause();
        wasPlaying = true;
    }
    controls_.captureWindow->SetWasPlaying(wasPlaying);
    const std::string path = captureFolder_ + "current_image.temp";
    engine_->TakeSnapshot(path.c_str(), 0, 0);
    controls_.captureWindow->ShowImage(wxString::FromUTF8(path));
    skin::MakeModal(controls_.captureWindow, true);
    controls_.captureWindow->Show();
}
