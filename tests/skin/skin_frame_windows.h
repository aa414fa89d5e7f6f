#pragma once
// The frame tests' own windows and pictures: a nine-piece frame that records
// its hooks, a set of plain-coloured pieces, and waits on the screen.

#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/image.h>

#include "skin/frames/skin_frame.h"
#include "skin/frames/skin_simple_frame.h"

namespace frametest {

// The pieces' colours; the transparency colour is the registry's magenta.
extern const wxColour kTopLeft, kTop, kTopRight, kLeft, kRight, kBottomLeft, kBottom, kBottomRight, kBody;
extern const wxColour kMagenta;

// Corners 20 x 20, the top-left one with a 4 x 4 magenta notch at its
// corner; strips 10 long and 20 deep; a left edge only 10 wide (so a strip
// beside it stays uncovered), a right edge 20 wide; a 10 x 10 body.
struct Pieces {
    wxImage top, topLeft, topRight, bottom, bottomLeft, bottomRight, left, right, body;
};
Pieces StandardPieces();
void SetPieces(wxSkinFrame* frame, const Pieces& pieces);

// A nine-piece frame whose hooks record what they were called with; the
// moving hook may push the frame to a fixed y, and the box hooks may be kept
// from doing their default work.
class HookFrame : public wxSkinFrame {
public:
    explicit HookFrame(const wxPoint& pos, long style = wxDEFAULT_FRAME_STYLE)
        : wxSkinFrame(nullptr, wxID_ANY, "", wxImage(), pos, wxDefaultSize, style)
    {
    }

    void OnFrameMoving(wxPoint& pos, wxPoint& dragOffset) override;
    void OnFrameResized() override;
    void OnCloseBox() override;
    void OnMinimizeBox() override;
    void OnMaximizeChanged(bool maximized) override;

    std::vector<std::string> calls;
    wxPoint lastMoving, lastOffset;
    int forcedY = -1;          // OnFrameMoving sets this y when not -1
    bool defaultBoxes = false;  // let close and minimize do their own work
};

// Runs the event loop until the frame is on screen, at its place and
// painted.
bool Settle(wxWindow* frame);

// Runs the event loop until the screen shows `colour` at the frame's
// client point.
bool ShowsAt(wxWindow* frame, int x, int y, const wxColour& colour);

}  // namespace frametest
