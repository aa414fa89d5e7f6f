// The player window's playback logic: opening a recording, the clock
// read-outs, the map position, stepping through the folder, seeking, volume
// and speed.

#include <wx/stattext.h>

#include "app/main_frame.h"
#include "app/player_rules.h"
#include "platform/platform.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_sliders.h"
#include "windows/window_set.h"

// libVLC's event thread: read, decide, post. Never touches a window.
void wxMainFrame::OnVlcEvent(const libvlc_event_t* event, void* userData)
{
    auto* self = static_cast<wxMainFrame*>(userData);
    if (event->type == libvlc_MediaPlayerEndReached) {
        self->Post(self->playMode_ ? wxEVT_PLAY_AGAIN : wxEVT_PLAY_NEXT);
        return;
    }
    if (event->type == libvlc_MediaPlayerVout) {
        self->Post(wxEVT_VIDEO_SHAPE);
        return;
    }
    if (event->type != libvlc_MediaPlayerTimeChanged)
        return;
    PlaybackEngine* engine = self->engine_.get();
    // One snapshot for the whole decision: Open may replace the engine's
    // telemetry meanwhile on the GUI thread.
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
        self->speedRecord_ = match.index;
        self->Post(wxEVT_GPS_POSITION);
    }
    self->Post(wxEVT_TIME_UPDATE);
}

// The telemetry pass's thread, once a transport stream's records are in.
// OpenRecording found none yet and sent the default position; the map is
// now told record 0's, as OpenRecording tells it for a recording whose
// records are there at once. Read, decide, post, as OnVlcEvent.
void wxMainFrame::OnTelemetryPublished(const RecordingTelemetry& telemetry)
{
    // The engine's message about it waits for the GUI thread.
    if (telemetry.ReadFailed())
        CallAfter([this] {
            if (engine_)
                engine_->DeliverMessages();
        });
    const auto& records = telemetry.timeline.Records();
    if (records.empty() || records[0].status != 'A')
        return;
    {
        std::lock_guard<std::mutex> lock(positionMutex_);
        currentLatitude_ = records[0].latitude;
        currentLongitude_ = records[0].longitude;
    }
    Post(wxEVT_GPS_POSITION);
}

void wxMainFrame::OpenRecording(const std::string& path, const std::string& name)
{
    controls_.slnProgress->SetRange(100);
    controls_.slnProgress->SetValue(0);
    controls_.slnProgress->Refresh();
    // The marks follow their recordings: none until this one's length is known.
    lastClock_ = {};
    UpdateMarks();
    controls_.txtFilename->SetLabel(
        wxString::FromUTF8(player::CutName(platform::FileNameForDisplay(name), controls_.btnMarkIn->GetPosition().x, 7)));
    currentName_ = name;
    currentPath_ = path;
    if (windows_)
        windows_->HighlightRecording(name);
    ShowDriveOnMap();
    lastGpsIndex_ = -1;
    speedRecord_ = -1;
    ShowPlayButton();
    // The folder's reader waits while this recording comes up.
    driveFeed_->HoldForPlayback();
    const bool opened = engine_->Open(path.c_str(), name.c_str());
    TrackRecording();
    if (!opened) {
        driveFeed_->ReleaseHold();
        selectedName_.clear();
        Post(wxEVT_TIME_UPDATE);
        return;
    }
    // The panel's window may have come (or changed) since the last time.
    BindVideoPanel();
    engine_->Play();
    UpdateSpeedText();
    // A transport stream has no records yet (its pass has just begun): it
    // gets the default position now, and record 0's when they arrive.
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
    ShowPauseButton();
}

void wxMainFrame::UpdateSpeedText()
{
    if (!windows_)
        return;
    controls_.txtSpeed->SetLabel(player::RateText(engine_->GetRate()));
}

void wxMainFrame::OnVideoShape(wxCommandEvent&)
{
    unsigned width = 0, height = 0, num = 1, den = 1;
    engine_->GetPictureShape(&width, &height, &num, &den);
    // No output any more (stopped): the last shape stays for the next.
    if (width == 0 || height == 0)
        return;
    pictureWidth_ = width;
    pictureHeight_ = height;
    pictureAspectNum_ = num;
    pictureAspectDen_ = den;
    LayOutPicture();
}

void wxMainFrame::LayOutPicture()
{
    wxWindow* picture = controls_.videoPicture;
    if (!picture)
        return;
    const wxSize panel = controls_.videoPanel->GetClientSize();
    const player::PictureRect fit = player::FitPicture(panel.x, panel.y, pictureWidth_, pictureHeight_,
                                                       pictureAspectNum_, pictureAspectDen_);
    const wxRect rect(fit.x, fit.y, fit.width, fit.height);
    if (picture->GetRect() != rect)
        picture->SetSize(rect);
}

player::ClockReading wxMainFrame::ReadClock() const
{
    player::ClockReading clock;
    const auto telemetry = engine_->Telemetry();
    if (telemetry->kind == KIND_TS) {
        // Until the pass tells the stream's duration, libVLC's length stands
        // in; also for good when the pass could not read the file whole.
        const std::int64_t total = player::StreamTotal(!telemetry->pending && !telemetry->ReadFailed(),
                                                       telemetry->streamDuration, engine_->GetLength());
        if (total <= 0 && (telemetry->pending || telemetry->ReadFailed()))
            clock = player::StreamClockWithoutLength(engine_->GetPosition(), engine_->GetTime());
        else
            clock = player::StreamClock(engine_->GetPosition(), total);
    } else {
        clock = player::MediaClock(engine_->GetLength(), engine_->GetTime());
    }
    if (engine_->GetState() == STATE_STOPPED)
        clock = player::StoppedClock(clock);
    return clock;
}

void wxMainFrame::OnTimeUpdate(wxCommandEvent&)
{
    // The clock starts a little before the first picture reaches the
    // screen: the map's engine, hundreds of milliseconds of work in three
    // processes, waits until the video has played a moment.
    if (!videoShown_ && windows_ && engine_->GetTime() >= kMapAfterPlayedMs) {
        videoShown_ = true;
        windows_->VideoShown();
    }
    const auto telemetry = engine_->Telemetry();
    // Its first pictures are up and its map position sent (a transport
    // stream's once its own pass is in): the folder's reader goes on.
    if (driveFeed_->Held() && engine_->GetTime() >= kMapAfterPlayedMs && !telemetry->pending)
        driveFeed_->ReleaseHold();
    if (telemetry->kind != KIND_TS)
        mediaLength_ = engine_->GetLength();
    const player::ClockReading clock = ReadClock();
    controls_.txtElapsed->SetLabel(player::FormatElapsed(clock.elapsed));
    controls_.txtTotal->SetLabel(player::FormatTotal(clock.total));
    if (clock.unknown) {
        controls_.slnProgress->SetRange(1);
        controls_.slnProgress->SetValue(0);
    } else {
        controls_.slnProgress->SetValue(clock.progress);
    }
    lastClock_ = clock;
    UpdateMarks();
    controls_.slnProgress->Refresh();
    UpdateRoadSpeed(clock);
}

void wxMainFrame::OnGpsPosition(wxCommandEvent& event)
{
    event.Skip();
    if (!windows_)
        return;
    double latitude = 0, longitude = 0;
    GetCurrentPosition(&latitude, &longitude);
    windows_->CallMapPage("move_pos",
                      {player::ScriptNumber(NmeaToDegrees(latitude)), player::ScriptNumber(NmeaToDegrees(longitude))});
}

void wxMainFrame::OnMapResized(wxCommandEvent& event)
{
    event.Skip();
    if (!windows_)
        return;
    windows_->CallMapPage("resizeWindow", {player::ScriptNumber(mapViewWidth_), player::ScriptNumber(mapViewHeight_)});
}

// ---- the folder's recordings in the scanner's order ----

// A name whose file became a FIFO, socket, device or folder since the scan
// is passed over: it would only be refused.
bool wxMainFrame::IsSteppable(const char* name) const
{
    return platform::ProbeFile(folder_ + platform::kPathSeparator + name) != platform::FileKind::NotRegular;
}

void wxMainFrame::PlayNextRecording()
{
    const char* next = scanner_.StepNext(currentName_.c_str(), [this](const char* n) { return IsSteppable(n); });
    if (!next)
        return;
    const std::string name = next;
    OpenRecording(folder_ + platform::kPathSeparator + name, name);
}

void wxMainFrame::PlayPreviousRecording()
{
    const char* previous =
        scanner_.StepPrevious(currentName_.c_str(), [this](const char* n) { return IsSteppable(n); });
    if (!previous)
        return;
    const std::string name = previous;
    OpenRecording(folder_ + platform::kPathSeparator + name, name);
}

void wxMainFrame::OnNext(wxCommandEvent&)
{
    if (currentName_.empty() || !navigation_.Allow(platform::TickCount()))
        return;
    PlayNextRecording();
    navigation_.Record(platform::TickCount());
}

void wxMainFrame::OnPrevious(wxCommandEvent&)
{
    if (currentName_.empty() || !navigation_.Allow(platform::TickCount()))
        return;
    PlayPreviousRecording();
    navigation_.Record(platform::TickCount());
}

void wxMainFrame::OnPlayNext(wxCommandEvent&)
{
    PlayNextRecording();
}

void wxMainFrame::OnPlayAgain(wxCommandEvent&)
{
    if (!currentName_.empty() && !currentPath_.empty())
        OpenRecording(currentPath_, currentName_);
}

void wxMainFrame::OnOpenSelected(wxCommandEvent&)
{
    const std::string name = selectedName_;
    OpenRecording(folder_ + platform::kPathSeparator + name, name);
}

// ---- seeking, volume, speed ----

void wxMainFrame::OnSeek(wxCommandEvent& event)
{
    event.Skip();
    SetFocus();
    const int value = event.GetInt();
    if (engine_->GetKind() == KIND_TS) {
        engine_->SetPosition(static_cast<float>(value) / 100.0f);
    } else if (mediaLength_ > 0) {
        engine_->SetTime(player::SeekTime(mediaLength_, value));
        Post(wxEVT_TIME_UPDATE);
    }
}

void wxMainFrame::OnVolume(wxCommandEvent& event)
{
    event.Skip();
    SetFocus();
    const int value = event.GetInt();
    engine_->SetVolume(value);
    controls_.txtVolume->SetLabel(wxString::Format("%d", value));
}

void wxMainFrame::OnSpeedUp(wxCommandEvent&)
{
    const int state = engine_->GetState();
    if (state != STATE_PLAYING && state != STATE_PAUSED)
        return;
    const float rate = engine_->GetRate();
    if (rate < 4.0f)
        engine_->SetRate(player::FasterRate(rate));
    UpdateSpeedText();
}

void wxMainFrame::OnSpeedDown(wxCommandEvent&)
{
    const int state = engine_->GetState();
    if (state != STATE_PLAYING && state != STATE_PAUSED)
        return;
    const float rate = engine_->GetRate();
    if (rate > 1.0f)
        engine_->SetRate(player::SlowerRate(rate));
    UpdateSpeedText();
}
