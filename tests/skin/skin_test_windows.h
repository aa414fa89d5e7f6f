#pragma once
// The skin tests' own windows: a concrete skinned window. The frame, pixel,
// shape, input and log helpers are the shared GUI test support's.

#include <cstdint>

#include "skin/skin_window.h"
#include "support/gui_windows.h"
#include "support/temp_files.h"

namespace skintest {

using testsupport::ColourText;
using testsupport::Grab;
using testsupport::kPanelGreen;
using testsupport::LogCapture;
using testsupport::ReadFile;
using testsupport::ShapeContains;
using testsupport::ShapeSettles;
using testsupport::Solid;
using testsupport::TempFolder;
using testsupport::TestFrame;
using testsupport::WritePng;
using testsupport::WriteZip;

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

// Runs the event loop until the window painted at least `count` times in
// total, then a little more so that the screen is up to date.
bool WaitForPaints(TestSkinWindow* window, int count);

}  // namespace skintest
