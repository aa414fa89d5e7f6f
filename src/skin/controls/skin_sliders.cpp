#include "skin/controls/skin_sliders.h"

#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/dc.h>

#include "skin/controls/skin_slider_rules.h"
#include "skin/skin_description.h"

namespace {

skin::Extent ToExtent(const wxSize& size)
{
    return {size.x, size.y};
}

wxSize BestSize(const wxImage& normal)
{
    const skin::Extent picture = ToExtent(normal.IsOk() ? normal.GetSize() : wxSize());
    const skin::Extent best = skin::SliderBestSize(normal.IsOk() ? &picture : nullptr);
    return wxSize(best.width, best.height);
}

// Processed at once by the slider's own handler, so it travels up to the
// parent like a toolkit command event.
void EmitSliderEvent(wxWindow* slider, int value)
{
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetEventObject(slider);
    event.SetInt(value);
    slider->GetEventHandler()->ProcessEvent(event);
}

// The thumb as the user sees it: the over picture while hot, if there is
// one (a hot thumb without one keeps its own look rather than vanishing).
const wxImage& ThumbPicture(bool hot, const wxImage& thumb, const wxImage& over)
{
    return hot && over.IsOk() ? over : thumb;
}

}  // namespace

// ---- wxSkinSlider ----

wxIMPLEMENT_DYNAMIC_CLASS(wxSkinSlider, wxSkinWindow);

wxBEGIN_EVENT_TABLE(wxSkinSlider, wxSkinWindow)
    EVT_ENTER_WINDOW(wxSkinSlider::OnEnter)
    EVT_LEAVE_WINDOW(wxSkinSlider::OnLeave)
    EVT_MOTION(wxSkinSlider::OnMotion)
    EVT_LEFT_UP(wxSkinSlider::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(wxSkinSlider::OnCaptureLost)
wxEND_EVENT_TABLE()

wxSkinSlider::wxSkinSlider() = default;

wxSkinSlider::wxSkinSlider(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name)
    : wxSkinWindow(parent, id, pos, size, style, name, skin::kSlider), m_range(range)
{
}

wxSkinSlider::~wxSkinSlider()
{
    // The toolkit must not be left holding a capture for a dead window.
    if (HasCapture())
        ReleaseMouse();
}

void wxSkinSlider::SetValue(int value)
{
    m_value = value;
    Refresh(true, nullptr);
}

wxSize wxSkinSlider::DoGetBestSize() const
{
    return BestSize(m_normal);
}

void wxSkinSlider::DrawCustom(wxDC& dc)
{
    DrawThumb(dc);
}

void wxSkinSlider::DrawThumb(wxDC& dc)
{
    if (!m_pressed.IsOk())
        return;
    int pos = 0;
    if (!skin::ThumbPosition(GetClientSize().x, m_range, m_value, m_pressed.GetWidth(), &pos)) {
        m_thumb = wxRect();  // nothing drawn, nothing to grab
        return;
    }
    m_thumb = wxRect(pos, 0, m_pressed.GetWidth(), m_pressed.GetHeight());
    dc.DrawBitmap(wxBitmap(ThumbPicture(m_thumbHot, m_pressed, m_over)), pos, 0, false);
}

void wxSkinSlider::SetFromPointer(int x)
{
    m_value = skin::SliderValueAt(m_range, GetClientSize().x, x);
    EmitSliderEvent(this, m_value);
}

void wxSkinSlider::OnEnter(wxMouseEvent&)
{
    m_thumbHot = false;
    m_dragging = false;
    SetFocus();
    if (HasCapture())
        ReleaseMouse();
    SetResizeCursorAllowed(false);
    SetCursor(wxCursor(wxCURSOR_ARROW));
}

void wxSkinSlider::OnLeave(wxMouseEvent& event)
{
    // A drag goes on past the ends; the capture keeps the pointer's events.
    // With a button down the drag is under way even before its first step:
    // the window system reports the pointer leaving before the motion that
    // took it out.
    if (!m_dragging && !event.ButtonIsDown(wxMOUSE_BTN_ANY) && HasCapture())
        ReleaseMouse();
    SetResizeCursorAllowed(true);
}

void wxSkinSlider::OnMotion(wxMouseEvent& event)
{
    if (HasCapture() && event.Dragging()) {
        m_thumbHot = true;
        m_dragging = true;
        SetFromPointer(event.GetX());
        Refresh(true, nullptr);
        return;
    }
    // The capture is held while the pointer is over the thumb, so that a
    // press there starts a drag however far the first move goes, and let go
    // when it moves off. (Letting go on any motion would drop it at once:
    // taking the grab itself brings a motion at the same place.)
    const bool onThumb = m_thumb.Contains(event.GetPosition());
    if (!HasCapture() && onThumb)
        CaptureMouse();
    else if (HasCapture() && !onThumb)
        ReleaseMouse();
}

void wxSkinSlider::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    // A click on the track positions the thumb on release, not on press.
    if (!m_dragging && GetClientRect().Contains(event.GetPosition()))
        SetFromPointer(event.GetX());
    m_thumbHot = false;
    m_dragging = false;
    Refresh(true, nullptr);
}

void wxSkinSlider::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another grab took the pointer: the drag is over, as after a release,
    // but no value is set.
    m_thumbHot = false;
    m_dragging = false;
    Refresh(true, nullptr);
}

// ---- wxSkinFilledSlider ----

wxSkinFilledSlider::wxSkinFilledSlider(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos,
                                       const wxSize& size, long style, const wxString& name)
    : wxSkinSlider(parent, id, range, pos, size, style, name)
{
}

wxSkinFilledSlider::~wxSkinFilledSlider() = default;

void wxSkinFilledSlider::DrawCustom(wxDC& dc)
{
    skin::Area fill;
    if (m_fill.IsOk() && skin::SliderFill(ToExtent(GetClientSize()), GetRange(), GetValue(), m_fill.Red(),
                                          m_fill.Green(), m_fill.Blue(), &fill)) {
        // Outlined with whatever pen the context holds.
        dc.SetBrush(wxBrush(m_fill, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(fill.x, fill.y, fill.width, fill.height);
    }
    const wxSize client = GetClientSize();
    const auto at = [&client](double share) {
        return static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * (client.x - 1)));
    };
    if (m_marks.bandFrom >= 0 && m_marks.bandTo >= m_marks.bandFrom && client.y >= 4) {
        // Under the fill's top edge, so that both stay readable.
        const int from = at(m_marks.bandFrom);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(m_markColour));
        dc.DrawRectangle(from, client.y - 3, std::max(at(m_marks.bandTo) - from, 1), 3);
    }
    for (double mark : {m_marks.in, m_marks.out}) {
        if (mark < 0)
            continue;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(m_markColour));
        dc.DrawRectangle(std::max(at(mark) - 1, 0), 0, 2, client.y);
    }
    DrawThumb(dc);
}

void wxSkinFilledSlider::SetMarks(const Marks& marks)
{
    if (marks == m_marks)
        return;
    m_marks = marks;
    Refresh(false);
}

// ---- wxSkinVSlider ----

wxIMPLEMENT_DYNAMIC_CLASS(wxSkinVSlider, wxSkinWindow);

wxBEGIN_EVENT_TABLE(wxSkinVSlider, wxSkinWindow)
    EVT_ENTER_WINDOW(wxSkinVSlider::OnEnter)
    EVT_LEAVE_WINDOW(wxSkinVSlider::OnLeave)
    EVT_MOTION(wxSkinVSlider::OnMotion)
    EVT_LEFT_UP(wxSkinVSlider::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(wxSkinVSlider::OnCaptureLost)
wxEND_EVENT_TABLE()

wxSkinVSlider::wxSkinVSlider() = default;

wxSkinVSlider::wxSkinVSlider(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos, const wxSize& size,
                             long style, const wxString& name)
    : wxSkinWindow(parent, id, pos, size, style, name, skin::kSlider), m_range(range)
{
}

wxSkinVSlider::~wxSkinVSlider()
{
    // A release keeps the capture until the next motion; it may still be
    // held when the window goes.
    if (HasCapture())
        ReleaseMouse();
}

void wxSkinVSlider::SetValue(int value)
{
    if (HasCapture())
        return;
    m_value = value;
    Refresh(true, nullptr);
}

wxSize wxSkinVSlider::DoGetBestSize() const
{
    return BestSize(m_normal);
}

void wxSkinVSlider::DrawCustom(wxDC& dc)
{
    if (!m_pressed.IsOk())
        return;
    int pos = 0;
    if (!skin::ThumbPosition(GetClientSize().y, m_range, m_value, m_pressed.GetHeight(), &pos)) {
        m_thumb = wxRect();
        return;
    }
    m_thumb = wxRect(0, pos, m_pressed.GetWidth(), m_pressed.GetHeight());
    dc.DrawBitmap(wxBitmap(ThumbPicture(m_thumbHot, m_pressed, m_over)), 0, pos, false);
}

void wxSkinVSlider::SetFromPointer(int y)
{
    m_value = skin::SliderValueAt(m_range, GetClientSize().y, y);
    EmitSliderEvent(this, m_value);
}

void wxSkinVSlider::OnEnter(wxMouseEvent&)
{
    SetResizeCursorAllowed(false);
    SetCursor(wxCursor(wxCURSOR_ARROW));
    Refresh(true, nullptr);
    m_armed = true;
}

void wxSkinVSlider::OnLeave(wxMouseEvent& event)
{
    // As for the horizontal slider: a drag goes on past the ends while the
    // button is down (the window system reports leaving during a capture).
    if (!event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        m_thumbHot = false;
        if (HasCapture())
            ReleaseMouse();
    }
    Refresh(true, nullptr);
    SetResizeCursorAllowed(true);
}

void wxSkinVSlider::OnMotion(wxMouseEvent& event)
{
    if (HasCapture() && event.Dragging() && m_armed) {
        m_thumbHot = true;
        SetFromPointer(event.GetY());
    } else if (m_thumb.Contains(event.GetPosition())) {
        m_thumbHot = true;
        // Moving over the thumb while already holding the capture keeps it;
        // capturing twice would stack a second capture on the first.
        if (!HasCapture())
            CaptureMouse();
    } else {
        m_thumbHot = false;
        if (HasCapture())
            ReleaseMouse();
    }
    Refresh(true, nullptr);
}

void wxSkinVSlider::OnLeftUp(wxMouseEvent& event)
{
    // Every release sets the value, wherever it lies; the capture stays
    // until the pointer moves off the thumb.
    m_armed = false;
    SetFromPointer(event.GetY());
    Refresh(true, nullptr);
}

void wxSkinVSlider::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // As after a release, without a value: not hot, not armed.
    m_thumbHot = false;
    m_armed = false;
    Refresh(true, nullptr);
}

// ---- wxSkinGauge ----

wxIMPLEMENT_DYNAMIC_CLASS(wxSkinGauge, wxSkinWindow);

wxSkinGauge::wxSkinGauge() = default;

wxSkinGauge::wxSkinGauge(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos, const wxSize& size,
                         long style, const wxString& name)
    : wxSkinWindow(parent, id, pos, size, style, name, skin::kGauge), m_range(range)
{
}

wxSkinGauge::~wxSkinGauge() = default;

void wxSkinGauge::SetValue(int value)
{
    m_value = value;
    Refresh(true, nullptr);
}

wxSize wxSkinGauge::DoGetBestSize() const
{
    return BestSize(m_normal);
}

void wxSkinGauge::DrawCustom(wxDC& dc)
{
    if (!m_pressed.IsOk())
        return;
    const wxSize size = GetSize();
    int width = 0;
    if (!skin::GaugeBarWidth(ToExtent(size), m_range, m_value, &width))
        return;
    // Stretched over the filled length, not cut to it.
    dc.DrawBitmap(wxBitmap(m_pressed.Scale(width, size.y)), 0, 0, false);
}
