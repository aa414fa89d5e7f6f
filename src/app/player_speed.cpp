// The player's speed read-out beside the clock and its speed graph: the
// playing recording's track, the speed of the record the clock picked, and
// seeking from the graph.

#include <algorithm>

#include <wx/stattext.h>

#include "app/main_frame.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_graph.h"
#include "skin/controls/skin_sliders.h"
#include "skin/controls/skin_static.h"

namespace {

// The recording's length as its track needs it: a transport stream's own
// duration once its pass told it, libVLC's length otherwise (0 unknown).
std::int64_t TrackDuration(const RecordingTelemetry& telemetry, std::int64_t mediaLength)
{
    if (telemetry.kind == KIND_TS && telemetry.streamDuration > 0)
        return telemetry.streamDuration;
    return std::max<std::int64_t>(mediaLength, 0);
}

}  // namespace

void wxMainFrame::TrackRecording()
{
    const auto telemetry = engine_->Telemetry();
    const std::int64_t duration = TrackDuration(*telemetry, engine_->GetLength());
    if (telemetry == roadSpeed_.telemetry && duration == roadSpeed_.durationMs)
        return;
    roadSpeed_.telemetry = telemetry;
    roadSpeed_.durationMs = duration;
    const auto& records = telemetry->timeline.Records();
    // Record 0 without a fix gives the map no position at all: nor a speed.
    if (records.empty() || records[0].status != 'A')
        roadSpeed_.points.clear();
    else
        roadSpeed_.points = drives::TrackOf(records, telemetry->kind, duration).points;
    controls_.graphSpeed->SetSamples(player::SpeedSamples(roadSpeed_.points, roadSpeed_.unit));
}

void wxMainFrame::UpdateRoadSpeed(const player::ClockReading& clock)
{
    TrackRecording();
    controls_.graphSpeed->SetLength(clock.unknown ? 0 : clock.total);
    controls_.graphSpeed->SetMarker(clock.elapsed);
    const bool stopped = engine_->GetState() == STATE_STOPPED;
    const double kmh = stopped ? -1 : player::KmhOfRecord(roadSpeed_.points, speedRecord_);
    const wxString text = wxString::FromUTF8(player::SpeedText(kmh, roadSpeed_.unit));
    if (controls_.txtRoadSpeed->GetLabel() != text)
        controls_.txtRoadSpeed->SetLabel(text);
}

void wxMainFrame::PlaceRoadSpeed()
{
    const PlayerControls& c = controls_;
    const auto box = [](const wxRect& r) { return player::Box{r.x, r.y, r.width, r.height}; };
    // Wide enough for the widest reading, so the text never jumps.
    const int textWidth = std::max(c.txtRoadSpeed->GetTextExtent("888 km/h").x,
                                   c.txtRoadSpeed->GetTextExtent("888 mph").x);
    const int lowRowTop = std::min(c.imgVolume->GetPosition().y, c.btnListOff->GetPosition().y);
    const player::SpeedLayout layout =
        player::LayOutSpeed(box(c.slnProgress->GetRect()), box(c.txtElapsed->GetRect()), textWidth, lowRowTop);
    c.txtRoadSpeed->SetSize(layout.text.x, layout.text.y, layout.text.width, layout.text.height);
    if (layout.graph.width > 0) {
        c.graphSpeed->SetSize(layout.graph.x, layout.graph.y, layout.graph.width, layout.graph.height);
        c.graphSpeed->Show();
    } else {
        c.graphSpeed->Hide();
    }
}

void wxMainFrame::OnSpeedGraph(wxCommandEvent& event)
{
    SetFocus();
    const std::int64_t ms = event.GetExtraLong();
    const std::int64_t length = controls_.graphSpeed->GetLength();
    if (length <= 0)
        return;
    if (engine_->GetKind() == KIND_TS) {
        // Seeking a stream is by position, as the progress slider does.
        engine_->SetPosition(static_cast<float>(static_cast<double>(ms) / static_cast<double>(length)));
    } else if (mediaLength_ > 0) {
        engine_->SetTime(ms);
        Post(wxEVT_TIME_UPDATE);
    }
}
