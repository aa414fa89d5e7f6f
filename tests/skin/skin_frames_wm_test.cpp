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
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "skin/controls/skin_buttons.h"
#include "skin/skin_frame_windows.h"
#include "skin/skin_registry.h"
#include "support/gui_test.h"
#include "support/gui_windows.h"

using namespace std::chrono_literals;
using frametest::HookFrame;
using testsupport::Mouse;
using testsupport::Solid;

namespace {

// openbox as a child process; it dies with this program even if the program
// crashes (the parent-death signal), so it never outlives the test.
class WindowManager {
public:
    WindowManager()
    {
        gchar* path = g_find_program_in_path("openbox");
        if (!path)
            return;
        const std::string program(path);
        g_free(path);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            execl(program.c_str(), program.c_str(), "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~WindowManager()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Started() const { return pid_ > 0; }

    // Whether a window manager announces itself on the display.
    static bool Running()
    {
        GdkScreen* screen = gdk_screen_get_default();
        return GDK_IS_X11_SCREEN(screen) &&
               gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT"));
    }

private:
    pid_t pid_ = -1;
};

class SkinFramesWmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        wm_ = new WindowManager;
        if (wm_->Started())
            testsupport::PumpUntil([] { return WindowManager::Running(); }, 10s);
    }
    static void TearDownTestSuite()
    {
        delete wm_;
        wm_ = nullptr;
    }

    void SetUp() override
    {
        if (!wm_->Started() || !WindowManager::Running())
            GTEST_SKIP() << "openbox is not installed or did not start (scripts/deps.sh installs it)";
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

    static WindowManager* wm_;
    HookFrame* frame_ = nullptr;
    Mouse mouse_;
};

WindowManager* SkinFramesWmTest::wm_ = nullptr;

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
