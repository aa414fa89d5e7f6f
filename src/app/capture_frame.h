#pragma once
// The capture window: a still picture of the current frame, shown while
// playback waits; the other windows take no input while it is open.

#include "skin/frames/skin_frame.h"

class wxMainFrame;
class wxSkinImage;

class wxCaptureFrame : public wxSkinFrame {
public:
    wxCaptureFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture = wxImage(),
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);
    ~wxCaptureFrame() override;

    // The player whose video the window shows and which plays on when it
    // closes.
    void ServePlayer(wxMainFrame* player);
    void SetWasPlaying(bool wasPlaying) { wasPlaying_ = wasPlaying; }
    bool GetWasPlaying() const { return wasPlaying_; }
    // Shows the picture file and sizes the window to the video's size.
    void ShowImage(const wxString& path);
    wxSkinImage* GetPicture() const { return picture_; }

    void OnCloseBox() override;

private:
    void OnSize(wxSizeEvent& event);

    bool wasPlaying_ = false;
    wxMainFrame* player_ = nullptr;
    wxSkinImage* picture_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
