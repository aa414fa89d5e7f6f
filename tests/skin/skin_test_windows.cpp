/*
 * Paints and sizes the skin tests' control, counting its paints so that a test can pump events
 * until a wanted total is reached.
 */
#include "skin/skin_test_windows.h"

#include <chrono>

#include <wx/dc.h>

#include "support/gui_test.h"

using namespace std::chrono_literals;

namespace skintest {

void TestSkinWindow::DrawCustom(wxDC& dc)
{
    ++paints;
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, 2, 2);
}

wxSize TestSkinWindow::DoGetBestSize() const
{
    return m_normal.IsOk() ? m_normal.GetSize() : wxSize(0, 0);
}

bool WaitForPaints(TestSkinWindow* window, int count)
{
    window->Update();
    const bool painted = testsupport::PumpUntil([&] { return window->paints >= count; }, 5s);
    // The result is already fixed here, so paints during this last stretch do not change it.
    testsupport::Pump(50ms);
    return painted;
}

}  // namespace skintest
