/*
 * Draws speed samples as a line with a marker for the playing moment, and turns pointer positions
 * into times to seek to. The samples, their scale, the length and the marker are kept as values;
 * the plot, the line and the marker's column are worked out from them and the current client size
 * when needed, so a resize leaves nothing stale. A press captures the pointer and starts a drag,
 * in which SeekTo moves the marker and sends the slider event. Until the drag ends SetMarker is
 * ignored, so the playback clock cannot pull the marker away from the pointer.
 */
#include "skin/controls/skin_graph.h"

#include <algorithm>
#include <climits>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "skin/skin_description.h"

namespace {

// The line's colour when the skin gives no ink.
const wxColour kDefaultInk(138, 255, 51);

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(wxSkinSpeedGraph, wxSkinWindow);

wxBEGIN_EVENT_TABLE(wxSkinSpeedGraph, wxSkinWindow)
    EVT_ENTER_WINDOW(wxSkinSpeedGraph::OnEnter)
    EVT_LEAVE_WINDOW(wxSkinSpeedGraph::OnLeave)
    EVT_LEFT_DOWN(wxSkinSpeedGraph::OnLeftDown)
    EVT_MOTION(wxSkinSpeedGraph::OnMotion)
    EVT_LEFT_UP(wxSkinSpeedGraph::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(wxSkinSpeedGraph::OnCaptureLost)
wxEND_EVENT_TABLE()

wxSkinSpeedGraph::wxSkinSpeedGraph() = default;

wxSkinSpeedGraph::wxSkinSpeedGraph(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style, const wxString& name)
    : wxSkinWindow(parent, id, pos, size, style, name, skin::kSlider)
{
}

wxSkinSpeedGraph::~wxSkinSpeedGraph()
{
    // The toolkit must not be left holding a capture for a dead window.
    if (HasCapture())
        ReleaseMouse();
}

void wxSkinSpeedGraph::SetSamples(std::vector<skin::GraphSample> samples)
{
    m_samples = std::move(samples);
    // A largest value of 87 with the step of 20 gives a top of 100.
    m_scaleMax = skin::GraphScaleMax(m_samples, kScaleStep);
    Refresh(false);
}

void wxSkinSpeedGraph::SetLength(std::int64_t lengthMs)
{
    lengthMs = std::max<std::int64_t>(lengthMs, 0);
    if (lengthMs == m_length)
        return;
    m_length = lengthMs;
    Refresh(false);
}

void wxSkinSpeedGraph::SetMarker(std::int64_t timeMs)
{
    if (m_dragging || timeMs == m_marker)
        return;
    // Repainted only when the marker changes column: the clock ticks more
    // often than a narrow graph has columns.
    int before = 0, after = 0;
    const bool had = GetMarkerX(&before);
    // Stored even when nothing is repainted, so GetMarker stays exact. With 10 minutes on a plot
    // 200 columns wide, one column lasts about 3 s.
    m_marker = timeMs < 0 ? -1 : timeMs;
    const bool has = GetMarkerX(&after);
    if (had != has || before != after)
        Refresh(false);
}

skin::Area wxSkinSpeedGraph::GetPlot() const
{
    const wxSize client = GetClientSize();
    return skin::GraphPlot({client.x, client.y}, kInset);
}

std::vector<std::vector<skin::GraphPoint>> wxSkinSpeedGraph::GetRuns() const
{
    return skin::GraphRuns(m_samples, m_length, m_scaleMax, kMaxStepMs, GetPlot());
}

bool wxSkinSpeedGraph::GetMarkerX(int* x) const
{
    return m_marker >= 0 && skin::GraphX(m_marker, m_length, GetPlot(), x);
}

wxColour wxSkinSpeedGraph::GetInk() const
{
    if (!m_over.IsOk() || m_over.GetWidth() < 1 || m_over.GetHeight() < 1)
        return kDefaultInk;
    // Half of a width of 1 is 0, so the centre pixel exists for any size that passed the test
    // above.
    const int x = m_over.GetWidth() / 2, y = m_over.GetHeight() / 2;
    return wxColour(m_over.GetRed(x, y), m_over.GetGreen(x, y), m_over.GetBlue(x, y));
}

wxSize wxSkinSpeedGraph::DoGetBestSize() const
{
    return m_normal.IsOk() ? m_normal.GetSize() : wxSize(200, 36);
}

void wxSkinSpeedGraph::DrawCustom(wxDC& dc)
{
    const skin::Area plot = GetPlot();
    // Testing the width is enough, since GraphPlot sets both sides to 0 when either has no room.
    if (plot.width <= 0)
        return;
    // Keeps the 2 pixel pen from spilling over the frame at the plot's edges. It is lifted before
    // the marker, which spans the control's full height.
    dc.SetClippingRegion(plot.x, plot.y, plot.width, plot.height);
    const wxColour ink = GetInk();
    dc.SetPen(wxPen(ink, 2));
    dc.SetBrush(wxBrush(ink));
    for (const auto& run : GetRuns()) {
        // A line needs two points, so a lone sample between gaps would not show without this small
        // square.
        if (run.size() == 1) {
            dc.DrawRectangle(run[0].x - 1, run[0].y - 1, 2, 2);
            continue;
        }
        std::vector<wxPoint> points;
        points.reserve(run.size());
        for (const skin::GraphPoint& p : run)
            points.emplace_back(p.x, p.y);
        dc.DrawLines(static_cast<int>(points.size()), points.data());
    }
    dc.DestroyClippingRegion();

    int x = 0;
    if (!GetMarkerX(&x))
        return;
    const int height = GetClientSize().y;
    if (m_pressed.IsOk() && m_pressed.GetWidth() > 0 && height > 0) {
        const wxImage marker = m_pressed.Scale(m_pressed.GetWidth(), height);
        dc.DrawBitmap(wxBitmap(marker), x - m_pressed.GetWidth() / 2, 0, true);
    } else {
        dc.SetPen(wxPen(*wxWHITE, 1));
        dc.DrawLine(x, 0, x, height);
    }
}

void wxSkinSpeedGraph::SeekTo(int x)
{
    // A captured pointer can lie outside the control; GraphTimeAt then answers 0 or the full
    // length. The marker is set before the event, so handlers find the same time in GetMarker.
    m_marker = skin::GraphTimeAt(x, m_length, GetPlot());
    Refresh(false);
    wxCommandEvent event(wxEVT_SLIDER, GetId());
    event.SetEventObject(this);
    // Times above INT_MAX, about 24.8 days in milliseconds, are held at that value instead of
    // wrapping.
    event.SetInt(static_cast<int>(std::min<std::int64_t>(m_marker, INT_MAX)));
    event.SetExtraLong(static_cast<long>(m_marker));
    GetEventHandler()->ProcessEvent(event);
}

void wxSkinSpeedGraph::OnEnter(wxMouseEvent&)
{
    // As the base does, but without its hover look.
    SetResizeCursorAllowed(false);
    SetCursor(wxCursor(wxCURSOR_HAND));
}

void wxSkinSpeedGraph::OnLeave(wxMouseEvent&)
{
    SetResizeCursorAllowed(true);
}

void wxSkinSpeedGraph::OnLeftDown(wxMouseEvent& event)
{
    // Nothing to seek in before the length is known.
    if (m_length <= 0)
        return;
    if (!HasCapture())
        CaptureMouse();
    // Set before SeekTo, so a SetMarker call from a handler of the first event is already ignored.
    m_dragging = true;
    SeekTo(event.GetX());
}

void wxSkinSpeedGraph::OnMotion(wxMouseEvent& event)
{
    // The button is tested too, so a release that was never delivered does not leave the graph
    // seeking.
    if (m_dragging && HasCapture() && event.LeftIsDown())
        SeekTo(event.GetX());
}

void wxSkinSpeedGraph::OnLeftUp(wxMouseEvent&)
{
    if (HasCapture())
        ReleaseMouse();
    m_dragging = false;
}

// wxWidgets expects a window that captures the mouse to handle this event. The capture is already
// gone, so there is nothing to release.
void wxSkinSpeedGraph::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    m_dragging = false;
}
