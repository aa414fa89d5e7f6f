#pragma once
// Real windows for GUI tests under Xvfb: a shown frame with a coloured panel
// to hold controls, pictures, pixels and shapes read back from the X server,
// simulated mouse input, and a log capture of the toolkit's messages.

#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

namespace testsupport {

// A frame at a fixed place with a green panel (and a second child, so the
// frame does not stretch a sole child over itself). Controls go on `panel`.
class TestFrame {
public:
    TestFrame();
    ~TestFrame();
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    // Waits until the frame is on screen and painted.
    bool Settle();

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

extern const wxColour kPanelGreen;

// A w x h picture of one colour; with `alpha`, that alpha everywhere.
wxImage Solid(int w, int h, const wxColour& colour, int alpha = -1);

// Writes a PNG (with an alpha channel when the image has one).
bool WritePng(const wxImage& image, const std::string& path);
// The same PNG as bytes (for zip members and TempFolder::Write).
std::string PngBytes(const wxImage& image);

// What the screen shows over the window's rectangle.
wxImage Grab(wxWindow* window);

// Whether the window system's bounding shape of the window holds the pixel
// (window coordinates); true for a window without a shape.
bool ShapeContains(wxWindow* window, int x, int y);

// Runs the event loop until ShapeContains gives `inside` (the window system
// applies shapes once the loop runs); false if it never does.
bool ShapeSettles(wxWindow* window, int x, int y, bool inside);

// "r,g,b" of a pixel ("outside" beyond the image), or of a colour: gtest
// prints these readably when a pixel check fails.
std::string ColourText(const wxImage& image, int x, int y);
std::string ColourText(const wxColour& colour);

// The pointer, moved and pressed through the toolkit's UI action simulator
// (honoured under Xvfb, pointer grabs included). Each step runs the event
// loop briefly so the window system delivers it before the next.
class Mouse {
public:
    // Screen position of the centre of the window's client area, or of a
    // point in its client coordinates.
    static wxPoint Centre(wxWindow* window);
    static wxPoint At(wxWindow* window, int x, int y);

    void MoveTo(const wxPoint& screen);
    void Down();
    void Up();
    // Press at `from`, move to `to` in `steps` even steps, release there.
    void Drag(const wxPoint& from, const wxPoint& to, int steps = 1);
    void Click(const wxPoint& screen);

private:
    wxUIActionSimulator sim_;
};

// Collects the toolkit's log messages (text only, no time stamp) while it
// lives, and puts the previous log target back afterwards.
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

}  // namespace testsupport
