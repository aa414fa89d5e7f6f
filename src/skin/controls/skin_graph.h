#pragma once
// The speed graph: a recording's speed against playback time, with the
// playing moment marked. A click or a drag on it seeks: it reports the time
// under the pointer with the toolkit's slider event.

#include <cstdint>
#include <vector>

#include <wx/colour.h>
#include <wx/event.h>

#include "skin/controls/skin_graph_rules.h"
#include "skin/skin_window.h"

// Pictures (the "Sliders" group of a skin description): normal = the
// frame and backdrop, stretched over the control; pressed ("slider") = the
// marker, stretched to the control's height and centred on the moment;
// over = the ink: the line takes the colour at its centre. The base's
// hover look is not used (the ink is no picture to show).
class wxSkinSpeedGraph : public wxSkinWindow {
public:
    // The plot lies this many pixels inside the frame.
    static constexpr int kInset = 3;
    // The scale's top is a multiple of this.
    static constexpr double kScaleStep = 20;
    // Fixes further apart than this leave a gap in the line.
    static constexpr std::int64_t kMaxStepMs = 3000;

    wxSkinSpeedGraph();
    wxSkinSpeedGraph(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "wxSkinSpeedGraph");
    ~wxSkinSpeedGraph() override;

    // The values to draw, in the unit shown; none for an empty graph (the
    // frame only). The scale follows them.
    void SetSamples(std::vector<skin::GraphSample> samples);
    // The recording's length: the time at the right end. 0 while unknown,
    // which draws no line and no marker and seeks nowhere.
    void SetLength(std::int64_t lengthMs);
    // The playing moment; -1 hides the marker. Ignored while the user drags.
    void SetMarker(std::int64_t timeMs);

    const std::vector<skin::GraphSample>& GetSamples() const { return m_samples; }
    std::int64_t GetLength() const { return m_length; }
    std::int64_t GetMarker() const { return m_marker; }
    double GetScaleMax() const { return m_scaleMax; }
    skin::Area GetPlot() const;
    // The line as it is drawn now.
    std::vector<std::vector<skin::GraphPoint>> GetRuns() const;
    // The marker's column, false while there is none.
    bool GetMarkerX(int* x) const;
    wxColour GetInk() const;

protected:
    wxSize DoGetBestSize() const override;
    void DrawCustom(wxDC& dc) override;

private:
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    // Moves the marker to the pointer and reports the time there.
    void SeekTo(int x);

    std::vector<skin::GraphSample> m_samples;
    double m_scaleMax = kScaleStep;
    std::int64_t m_length = 0;
    std::int64_t m_marker = -1;
    bool m_dragging = false;

    wxDECLARE_DYNAMIC_CLASS(wxSkinSpeedGraph);
    wxDECLARE_EVENT_TABLE();
};
