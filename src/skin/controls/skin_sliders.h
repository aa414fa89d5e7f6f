#pragma once
// The value controls drawn from skin pictures: the horizontal slider, its
// variant with a coloured fill, the vertical slider and the gauge. Each
// keeps a value from 0 to its range; the sliders report every value the
// user sets with the toolkit's slider event.

#include <wx/colour.h>
#include <wx/event.h>

#include "skin/skin_window.h"

// Pictures: normal = the track, disabled = the track when disabled,
// pressed = the thumb, over = the thumb while dragged.
class wxSkinSlider : public wxSkinWindow {
public:
    wxSkinSlider();
    wxSkinSlider(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "wxSkinSlider");
    ~wxSkinSlider() override;

    int GetRange() const { return m_range; }
    int GetValue() const { return m_value; }
    // Neither clamps nor emits an event.
    void SetRange(int range) { m_range = range; }
    void SetValue(int value);

protected:
    wxSize DoGetBestSize() const override;
    void DrawCustom(wxDC& dc) override;
    void DrawThumb(wxDC& dc);

private:
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    // Stores the value and reports it, as for any change the user makes.
    void SetFromPointer(int x);

    int m_range = 0;
    int m_value = 0;
    wxRect m_thumb;  // hit area; refreshed at every paint
    bool m_thumbHot = false;
    bool m_dragging = false;

    wxDECLARE_DYNAMIC_CLASS(wxSkinSlider);
    wxDECLARE_EVENT_TABLE();
};

// Shares the slider's class information and event table; adds a bar of the
// fill colour from the left end up to the thumb.
class wxSkinFilledSlider : public wxSkinSlider {
public:
    wxSkinFilledSlider(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = 0,
                       const wxString& name = "wxSkinFilledSlider");
    ~wxSkinFilledSlider() override;

    // No repaint; black, or any colour with a zero component, draws no fill.
    void SetFillColour(const wxColour& colour) { m_fill = colour; }
    const wxColour& GetFillColour() const { return m_fill; }

    // Marks over the groove, as shares of its length (-1 for none): a tick
    // at each mark and a band along the marked part. Repaints.
    struct Marks {
        double in = -1, out = -1;
        double bandFrom = -1, bandTo = -1;
        bool operator==(const Marks& o) const
        {
            return in == o.in && out == o.out && bandFrom == o.bandFrom && bandTo == o.bandTo;
        }
    };
    void SetMarks(const Marks& marks);
    const Marks& GetMarks() const { return m_marks; }
    void SetMarkColour(const wxColour& colour) { m_markColour = colour; }

protected:
    void DrawCustom(wxDC& dc) override;

private:
    wxColour m_fill{0, 0, 0};
    Marks m_marks;
    wxColour m_markColour{255, 176, 32};
};

// Same pictures as the horizontal slider, the thumb moving down from the top.
class wxSkinVSlider : public wxSkinWindow {
public:
    wxSkinVSlider();
    wxSkinVSlider(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "wxSkinVSlider");
    ~wxSkinVSlider() override;

    int GetRange() const { return m_range; }
    int GetValue() const { return m_value; }
    void SetRange(int range) { m_range = range; }
    // Ignored while the slider holds the mouse capture, so the program does
    // not move the thumb from under the user's pointer.
    void SetValue(int value);

protected:
    wxSize DoGetBestSize() const override;
    void DrawCustom(wxDC& dc) override;

private:
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void SetFromPointer(int y);

    int m_range = 0;
    int m_value = 0;
    wxRect m_thumb;  // hit area; refreshed at every paint
    bool m_thumbHot = false;
    // Set on entering, cleared by a left release: a drag needs a fresh entry.
    bool m_armed = false;

    wxDECLARE_DYNAMIC_CLASS(wxSkinVSlider);
    wxDECLARE_EVENT_TABLE();
};

// Display only. Pictures: normal = the whole gauge, pressed = stretched over
// the filled part, disabled.
class wxSkinGauge : public wxSkinWindow {
public:
    wxSkinGauge();
    wxSkinGauge(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "wxSkinGauge");
    ~wxSkinGauge() override;

    // Display only: never the focus, also while hidden (a hidden focus
    // would swallow the window's keys).
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    int GetRange() const { return m_range; }
    int GetValue() const { return m_value; }
    void SetRange(int range) { m_range = range; }
    void SetValue(int value);

protected:
    wxSize DoGetBestSize() const override;
    void DrawCustom(wxDC& dc) override;

private:
    int m_range = 0;
    int m_value = 0;

    wxDECLARE_DYNAMIC_CLASS(wxSkinGauge);
};
