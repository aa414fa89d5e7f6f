#include "app/main_frame.h"

#include <wx/sizer.h>

#include "app/orvana_app.h"
#include "app/startup.h"
#include "platform/platform_gui.h"

wxDEFINE_EVENT(wxEVT_TIME_UPDATE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_GPS_POSITION, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_MAP_RESIZED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PLAY_NEXT, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PLAY_AGAIN, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_OPEN_SELECTED, wxCommandEvent);

wxBEGIN_EVENT_TABLE(wxMainFrame, wxFrame)
    EVT_COMMAND(wxID_ANY, wxEVT_TIME_UPDATE, wxMainFrame::OnTimeUpdate)
    EVT_COMMAND(wxID_ANY, wxEVT_GPS_POSITION, wxMainFrame::OnGpsPosition)
    EVT_COMMAND(wxID_ANY, wxEVT_PLAY_NEXT, wxMainFrame::OnPlayNext)
    EVT_COMMAND(wxID_ANY, wxEVT_PLAY_AGAIN, wxMainFrame::OnPlayAgain)
wxEND_EVENT_TABLE()

wxMainFrame::wxMainFrame()
    : currentLatitude_(DEFAULT_LATITUDE), currentLongitude_(DEFAULT_LONGITUDE)
{
}

wxMainFrame::wxMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name)
    : wxFrame(parent, id, title, pos, size, style, name),
      currentLatitude_(DEFAULT_LATITUDE),
      currentLongitude_(DEFAULT_LONGITUDE),
      engine_(std::make_unique<VLCWrapper>())
{
    videoPanel_ = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "video");
    videoPanel_->SetBackgroundColour(*wxBLACK);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(videoPanel_, 1, wxEXPAND);
    SetSizer(sizer);
    engine_->SetMessageHandler([](const std::string& text, const std::string& caption) {
        platform::ShowMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption));
    });
}

wxMainFrame::~wxMainFrame()
{
    // No notification may reach this half-destroyed window.
    engine_.reset();
}

void wxMainFrame::Init(_OrvanaApp* app)
{
    app_ = app;
    if (!engine_)
        return;
    engine_->AttachEvents(&wxMainFrame::OnVlcEvent, this);
    engine_->SetVideoWindow(platform::NativeVideoWindow(videoPanel_));
}

void wxMainFrame::GetCurrentPosition(double* latitude, double* longitude) const
{
    std::lock_guard<std::mutex> lock(positionMutex_);
    *latitude = currentLatitude_;
    *longitude = currentLongitude_;
}

void wxMainFrame::Post(wxEventType type)
{
    wxCommandEvent event(type, 0);
    AddPendingEvent(event);
}

// libVLC's event thread: read, decide, post. Never touches a window.
void wxMainFrame::OnVlcEvent(const libvlc_event_t* event, void* userData)
{
    auto* self = static_cast<wxMainFrame*>(userData);
    if (event->type == libvlc_MediaPlayerEndReached) {
        self->Post(self->playMode_ ? wxEVT_PLAY_AGAIN : wxEVT_PLAY_NEXT);
        return;
    }
    if (event->type != libvlc_MediaPlayerTimeChanged)
        return;
    VLCWrapper* engine = self->engine_.get();
    const auto telemetry = engine->Telemetry();
    const RecordTimeline& timeline = telemetry->timeline;
    if (timeline.Count() <= 0) {
        self->Post(wxEVT_TIME_UPDATE);
        return;
    }
    RecordMatch match;
    if (timeline.Records()[0].status == 'A' &&
        timeline.FindRecordForTime(engine->GetTime(), engine->GetPosition(), self->lastGpsIndex_, &match)) {
        {
            std::lock_guard<std::mutex> lock(self->positionMutex_);
            self->currentLatitude_ = match.latitude;
            self->currentLongitude_ = match.longitude;
        }
        if (telemetry->kind == KIND_MP4)
            self->lastGpsIndex_ = match.index;
        self->Post(wxEVT_GPS_POSITION);
    }
    self->Post(wxEVT_TIME_UPDATE);
}

void wxMainFrame::OpenRecording(const std::string& path, const std::string& name)
{
    currentName_ = name;
    currentPath_ = path;
    lastGpsIndex_ = -1;
    SetTitle(wxString::FromUTF8(name));
    if (!engine_ || !engine_->Open(path.c_str(), name.c_str())) {
        Post(wxEVT_TIME_UPDATE);
        return;
    }
    engine_->Play();
    const auto telemetry = engine_->Telemetry();
    const auto& records = telemetry->timeline.Records();
    {
        std::lock_guard<std::mutex> lock(positionMutex_);
        if (records.empty()) {
            currentLatitude_ = DEFAULT_LATITUDE;
            currentLongitude_ = DEFAULT_LONGITUDE;
        } else if (records[0].status == 'A') {
            currentLatitude_ = records[0].latitude;
            currentLongitude_ = records[0].longitude;
        }
    }
    Post(wxEVT_GPS_POSITION);
}

void wxMainFrame::OnTimeUpdate(wxCommandEvent&)
{
    if (!engine_)
        return;
    std::int64_t total, elapsed;
    if (engine_->GetKind() == KIND_TS) {
        total = engine_->GetStreamDuration();
        elapsed = static_cast<std::int64_t>(engine_->GetPosition() * static_cast<float>(total));
    } else {
        total = mediaLength_ = engine_->GetLength();
        elapsed = engine_->GetTime();
    }
    // Until the skinned read-outs exist the clock lives in the title.
    SetTitle(wxString::FromUTF8(currentName_ + "  " + FormatClock(elapsed) + "/" + FormatClock(total)));
}

void wxMainFrame::OnGpsPosition(wxCommandEvent& event)
{
    event.Skip();
}

void wxMainFrame::OnPlayNext(wxCommandEvent&)
{
}

void wxMainFrame::OnPlayAgain(wxCommandEvent&)
{
    if (!currentName_.empty() && !currentPath_.empty())
        OpenRecording(currentPath_, currentName_);
}
