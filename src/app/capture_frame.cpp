/*
 * Shows a still picture in a skinned window, with fixed margins of 34 across and 75 down around
 * the picture. ShowImage adds those margins to the video's size, and the size handler takes them
 * off again to fit the picture. Closing hides the window and resumes playback if it was marked as
 * playing.
 */
#include "app/capture_frame.h"

#include <algorithm>

#include "app/main_frame.h"
#include "skin/controls/skin_static.h"
#include "skin/frames/modal.h"
#include "skin/skin_tool.h"

wxBEGIN_EVENT_TABLE(wxCaptureFrame, wxSkinFrame)
    EVT_SIZE(wxCaptureFrame::OnSize)
wxEND_EVENT_TABLE()

wxCaptureFrame::wxCaptureFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture,
                               const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxSkinFrame(parent, id, title, picture, pos, size, style, name)
{
    CloseLikeCloseBox();
    picture_ = new wxSkinImage(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                               "wxSkinCheckBox");
}

wxCaptureFrame::~wxCaptureFrame() = default;

void wxCaptureFrame::ServePlayer(wxMainFrame* player)
{
    player_ = player;
    picture_->Disable();
}

void wxCaptureFrame::OnSize(wxSizeEvent& event)
{
    // A window smaller than its margins (the skin's natural size, before the
    // first picture) shows an empty picture rather than a negative one.
    const wxSize size = GetSize();
    picture_->SetSize(9, 27, std::max(size.x - 34, 0), std::max(size.y - 75, 0));
    event.Skip();
}

void wxCaptureFrame::ShowImage(const wxString& path)
{
    picture_->SetNormalImage(wxSkinTool::LoadImageFile(path));
    picture_->Refresh();
    if (!player_)
        return;
    unsigned width = 0, height = 0;
    player_->GetEngine()->GetVideoSize(&width, &height);
    // A 1280x720 video gives a 1314x795 window, from which OnSize works the picture back to
    // 1280x720.
    SetSize(static_cast<int>(width) + 34, static_cast<int>(height) + 75);
}

void wxCaptureFrame::OnCloseBox()
{
    skin::MakeModal(this, false);
    Hide();
    if (!wasPlaying_ || !player_)
        return;
    // Cleared before playing, so that a second close without a new SetWasPlaying starts nothing.
    wasPlaying_ = false;
    player_->GetEngine()->Play();
    wxCommandEvent event(wxEVT_GPS_POSITION, 0);
    // Queued, so the player handles it after this close has returned.
    player_->GetEventHandler()->AddPendingEvent(event);
}
