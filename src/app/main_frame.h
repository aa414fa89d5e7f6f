#pragma once
// The player window: the video panel libVLC draws into, and the playback
// logic driven by libVLC's notifications.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <wx/frame.h>

#include "app/player_events.h"
#include "playback/vlc_wrapper.h"

class _OrvanaApp;

class wxMainFrame : public wxFrame {
public:
    wxMainFrame();
    wxMainFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxASCII_STR(wxFrameNameStr));
    ~wxMainFrame() override;

    // Binds the engine's notifications and video output; the video panel
    // must be shown (realized) by now.
    void Init(_OrvanaApp* app);
    void OpenRecording(const std::string& path, const std::string& name);
    void SetFolder(const std::string& folder) { folder_ = folder; }

    VLCWrapper* GetEngine() { return engine_.get(); }
    wxWindow* GetVideoPanel() { return videoPanel_; }
    const std::string& GetCurrentName() const { return currentName_; }

    // Position last sent towards the map (ddmm.mmmm).
    void GetCurrentPosition(double* latitude, double* longitude) const;

private:
    static void OnVlcEvent(const libvlc_event_t* event, void* userData);
    void Post(wxEventType type);

    void OnTimeUpdate(wxCommandEvent& event);
    void OnGpsPosition(wxCommandEvent& event);
    void OnPlayNext(wxCommandEvent& event);
    void OnPlayAgain(wxCommandEvent& event);

    // Read by libVLC's event thread too.
    std::atomic<bool> playMode_{false};
    std::atomic<int> lastGpsIndex_{-1};
    std::int64_t mediaLength_ = 0;
    std::string currentName_;
    std::string currentPath_;
    std::string folder_;
    _OrvanaApp* app_ = nullptr;

    // Written by libVLC's event thread, read on the GUI thread.
    mutable std::mutex positionMutex_;
    double currentLatitude_;
    double currentLongitude_;

    wxWindow* videoPanel_ = nullptr;
    std::unique_ptr<VLCWrapper> engine_;

    wxDECLARE_EVENT_TABLE();
};
