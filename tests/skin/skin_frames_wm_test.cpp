// The skinned frames under a real window manager: openbox, started on the
// test's display by this program and stopped at its end (a program of its
// own, so no other test ever shares the display with it). Maximizing and
// minimizing by the title-bar buttons, undecorated frames, moving.

#include <chrono>
#include <csignal>
#include <memory>
#include <string>

#include <gtest/gtest.h>
// After gtest: the X11 headers define None.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include "skin/controls/skin_buttons.h"
#include "skin/skin_frame_windows.h"
#include "skin/skin_registry.h"
#include "support/gui_test.h"
#include "support/desktop/window_manager_suite.h"
#include "support/gui_windows.h"

using namespace std::chrono_literals;
using frametest::HookFrame;
using testsupport::Mouse;
using testsupport::Solid;

namespace {

constexpr char kMaximizeHint[] = "_NET_WM_STATE_MAXIMIZED_VERT";

class SkinFramesWmTest : public desktop::WindowManagerSuite<::testing::Test, kMaximizeHint> {
protected:
    void SetUp() override
    {
        SkipWithoutWindowManager();
        if (IsSkipped())
            return;
        wxSkinRegistry::Destroy();
        frame_ = new HookFrame(wxPoint(100, 100));
        frametest::SetPieces(frame_, frametest::StandardPieces());
        frame_->SetTitleBar(wxRect(0, 0, 0, 20));
        frame_->SetMaximizeBox(150, 4, Solid(12, 12, wxColour(0, 0, 0)));
        frame_->SetMinimizeBox(130, 4, Solid(12, 12, wxColour(0, 0, 0)));
        frame_->SetClientSize(200, 100);
        frame_->Show();
        ASSERT_TRUE(frametest::Settle(frame_));
    }
    void TearDown() override
    {
        if (frame_)
            frame_->Destroy();
        testsupport::Pump(100ms);
        wxSkinRegistry::Destroy();
    }

    HookFrame* frame_ = nullptr;
    Mouse mouse_;
};

TEST_F(SkinFramesWmTest, FramesCarryNoWindowManagerDecorations)
{
    EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(frame_->GetHandle())));
    // No frame of the window manager's around the window.
    int x = 0;
    int y = 0;
    gdk_window_get_root_origin(gtk_widget_get_window(frame_->GetHandle()), &x, &y);
    EXPECT_EQ(frame_->ClientToScreen(wxPoint(0, 0)), wxPoint(x, y));
    EXPECT_EQ(frame_->GetSize(), frame_->GetClientSize());
}

TEST_F(SkinFramesWmTest, MaximizeButtonTogglesTheMaximizedState)
{
    const wxSize before = frame_->GetClientSize();
    mouse_.Click(Mouse::Centre(frame_->GetMaximizeBox()));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return frame_->IsMaximized(); }, 5s)) << "not maximized";
    EXPECT_EQ(frame_->calls, (std::vector<std::string>{"resized", "maximized"}));
    // Maximized, the frame fills the screen and composes for that size.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return frame_->GetComposedImage().GetWidth() > 1000; }, 5s))
        << "composed " << frame_->GetComposedImage().GetWidth() << " wide";

    frame_->calls.clear();
    mouse_.Click(Mouse::Centre(frame_->GetMaximizeBox()));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !frame_->IsMaximized(); }, 5s)) << "still maximized";
    EXPECT_EQ(frame_->calls, (std::vector<std::string>{"resized", "not maximized"}));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return frame_->GetClientSize() == before; }, 5s));
}

TEST_F(SkinFramesWmTest, MinimizeButtonIconizes)
{
    frame_->defaultBoxes = true;
    mouse_.Click(Mouse::Centre(frame_->GetMinimizeBox()));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return frame_->IsIconized(); }, 5s)) << "not iconized";
    EXPECT_EQ(frame_->calls, (std::vector<std::string>{"minimize", "resized"}));
    frame_->Restore();
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !frame_->IsIconized(); }, 5s));
}

// Where the window system shows the frame, not the toolkit's record of it
// (which a window manager can leave stale).
TEST_F(SkinFramesWmTest, DraggingTheTitleBarMovesTheFrame)
{
    const wxPoint start = frame_->ClientToScreen(wxPoint(0, 0));
    mouse_.Drag(Mouse::At(frame_, 60, 8), Mouse::At(frame_, 60 + 40, 8 + 25), 4);
    const wxPoint end = start + wxPoint(40, 25);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return frame_->ClientToScreen(wxPoint(0, 0)) == end; }, 3s))
        << "frame at " << frame_->ClientToScreen(wxPoint(0, 0)).x << "," << frame_->ClientToScreen(wxPoint(0, 0)).y
        << ", expected at " << end.x << "," << end.y;
    EXPECT_EQ(frame_->lastOffset, wxPoint(60, 8));
    EXPECT_EQ(frame_->lastMoving, end);
    EXPECT_FALSE(frame_->HasCapture());
}

}  // namespace
