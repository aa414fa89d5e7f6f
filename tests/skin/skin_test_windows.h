#pragma once
// Real windows for the skin tests: a shown frame with a coloured panel to
// hold controls, a concrete skinned window, pictures and pixel read-back.

#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>

#include "skin/skin_window.h"

namespace skintest {

// The smallest concrete skinned control. DrawCustom counts the paints and
// marks the top-left pixel white, so a test sees that it ran after the
// state picture.
class TestSkinWindow : public wxSkinWindow {
public:
    TestSkinWindow(wxWindow* parent, int32_t kind, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, bool scale = true)
        : wxSkinWindow(parent, wxID_ANY, pos, size, wxNO_BORDER, "test", kind)
    {
        m_scale = scale;
    }
    int paints = 0;

protected:
    void DrawCustom(wxDC& dc) override;
    wxSize DoGetBestSize() const override;
};

// A frame at a fixed place with a green panel (and a second child, so the
// frame does not stretch a sole child over itself). Controls go on `panel`.
class TestFrame {
public:
    TestFrame();
    ~TestFrame();
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

extern const wxColour kPanelGreen;

// A w x h picture of one colour; with `alpha`, that alpha everywhere.
wxImage Solid(int w, int h, const wxColour& colour, int alpha = -1);

// Writes a PNG (with an alpha channel when the image has one).
bool WritePng(const wxImage& image, const std::string& path);

// What the screen shows over the window's rectangle.
wxImage Grab(wxWindow* window);

// Whether the window system's bounding shape of the window holds the pixel
// (window coordinates); true for a window without a shape.
bool ShapeContains(wxWindow* window, int x, int y);

// Runs the event loop until ShapeContains gives `inside` (the window system
// applies shapes once the loop runs); false if it never does.
bool ShapeSettles(wxWindow* window, int x, int y, bool inside);

// Runs the event loop until the window painted at least `count` times in
// total, then a little more so that the screen is up to date.
bool WaitForPaints(TestSkinWindow* window, int count);

// Collects the toolkit's log messages (text only, no time stamp) while it
// lives, and puts the previous log target back afterwards. The shared test
// main's recording target was found replaced by the toolkit's GUI target
// (which would open a modal box under Xvfb), so these tests keep their own.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Messages() const;
    void Clear();
    bool HasMessage(const std::string& text) const;

private:
    class Target;
    Target* target_;
    wxLog* previous_;
};

std::string ColourText(const wxImage& image, int x, int y);
std::string ColourText(const wxColour& colour);

}  // namespace skintest
