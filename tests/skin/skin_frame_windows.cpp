/*
 * Supplies the frame tests with coloured pieces, a frame that logs its hooks, and waits for the
 * screen to catch up. A test hands StandardPieces, changed or not, to a frame through SetPieces,
 * then sizes or composes it. Settle runs the event loop after the frame is shown, and ShowsAt then
 * compares single pixels. HookFrame appends to `calls` in the order the hooks run, so tests can
 * check the sequence as well as the content.
 */
#include "skin/skin_frame_windows.h"

#include <chrono>

#include "support/gui_test.h"
#include "support/gui_windows.h"

using namespace std::chrono_literals;

namespace frametest {

// Each piece has a colour of its own, so one pixel tells which piece covers it.
const wxColour kTopLeft(200, 0, 0);
const wxColour kTop(0, 0, 200);
const wxColour kTopRight(200, 200, 0);
const wxColour kLeft(0, 200, 200);
const wxColour kRight(200, 100, 0);
const wxColour kBottomLeft(100, 0, 100);
const wxColour kBottom(0, 100, 0);
const wxColour kBottomRight(100, 100, 100);
const wxColour kBody(250, 250, 250);
const wxColour kMagenta(255, 0, 255);

Pieces StandardPieces()
{
    using testsupport::Solid;
    Pieces p;
    p.topLeft = Solid(20, 20, kTopLeft);
    p.topLeft.SetRGB(wxRect(0, 0, 4, 4), kMagenta.Red(), kMagenta.Green(), kMagenta.Blue());
    // The notch is painted first and then declared transparent by its colour; the mask works on
    // the whole picture, so no piece may use this colour for visible pixels.
    p.topLeft.SetMaskColour(kMagenta.Red(), kMagenta.Green(), kMagenta.Blue());
    p.top = Solid(10, 20, kTop);
    p.topRight = Solid(20, 20, kTopRight);
    p.left = Solid(10, 10, kLeft);
    p.right = Solid(20, 10, kRight);
    p.bottomLeft = Solid(20, 20, kBottomLeft);
    p.bottom = Solid(10, 20, kBottom);
    p.bottomRight = Solid(20, 20, kBottomRight);
    p.body = Solid(10, 10, kBody);
    return p;
}

void SetPieces(wxSkinFrame* frame, const Pieces& p)
{
    frame->SetTopImage(p.top);
    frame->SetTopLeftImage(p.topLeft);
    frame->SetTopRightImage(p.topRight);
    frame->SetBottomImage(p.bottom);
    frame->SetBottomLeftImage(p.bottomLeft);
    frame->SetBottomRightImage(p.bottomRight);
    frame->SetLeftImage(p.left);
    frame->SetRightImage(p.right);
    frame->SetBodyImage(p.body);
}

// The position is recorded before forcedY changes it, so lastMoving holds where the pointer led,
// not where the frame ends up.
void HookFrame::OnFrameMoving(wxPoint& pos, wxPoint& dragOffset)
{
    calls.push_back("moving");
    lastMoving = pos;
    lastOffset = dragOffset;
    if (forcedY != -1)
        pos.y = forcedY;
}

void HookFrame::OnFrameResized()
{
    calls.push_back("resized");
}

void HookFrame::OnCloseBox()
{
    calls.push_back("close");
    if (defaultBoxes)
        wxSkinFrame::OnCloseBox();
}

void HookFrame::OnMinimizeBox()
{
    calls.push_back("minimize");
    if (defaultBoxes)
        wxSkinFrame::OnMinimizeBox();
}

void HookFrame::OnMaximizeChanged(bool maximized)
{
    calls.push_back(maximized ? "maximized" : "not maximized");
}

bool Settle(wxWindow* frame)
{
    // Only the wait for being shown decides the result; the fixed 200 ms afterwards is time for
    // placing and painting.
    const bool shown = testsupport::PumpUntil([&] { return frame->IsShownOnScreen(); }, 5s);
    frame->Update();
    testsupport::Pump(200ms);
    return shown;
}

bool ShowsAt(wxWindow* frame, int x, int y, const wxColour& colour)
{
    return testsupport::PumpUntil(
        [&] {
            const wxImage shot = testsupport::Grab(frame);
            return testsupport::ColourText(shot, x, y) == testsupport::ColourText(colour);
        },
        3s);
}

}  // namespace frametest
