// The player window with two stand-ins for the list and map windows, under
// a real window manager: openbox, started on the test's display by this
// program and stopped at its end (a program of its own, so no other test
// shares the display with it). Dragging, stacking, maximizing.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>
// After gtest: the X11 headers define None.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "app/player_window_fixture.h"
#include "skin/controls/skin_buttons.h"
#include "support/gui_test.h"
#include "support/window_manager.h"

using namespace std::chrono_literals;
using testsupport::Mouse;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace {

using testsupport::WindowManager;

// A plain frame standing in for the list or the map window.
class StandIn : public ListWindowLink, public MapWindowLink {
public:
    wxTopLevelWindow* GetFrame() override { return frame; }
    void ShowFolder(const std::string&) override {}
    void HighlightRecording(const std::string&) override {}
    void CallPage(const std::string&, const std::vector<std::string>&) override {}

    wxFrame* frame = nullptr;
};

// Where the window system shows a top-level window's corner (the toolkit's
// record can lag behind under a window manager).
wxPoint ShownAt(wxWindow* window)
{
    return window->ClientToScreen(wxPoint(0, 0));
}

Window Xid(wxWindow* window)
{
    GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
    return gdk ? GDK_WINDOW_XID(gdk) : 0;
}

// The client windows bottom to top, as the window manager stacks them.
std::vector<Window> Stacking()
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Atom property = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> windows;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        const auto* ids = reinterpret_cast<const Window*>(data);
        windows.assign(ids, ids + count);
        XFree(data);
    }
    return windows;
}

int StackIndex(wxWindow* window)
{
    const std::vector<Window> stack = Stacking();
    const auto it = std::find(stack.begin(), stack.end(), Xid(window));
    return it == stack.end() ? -1 : static_cast<int>(it - stack.begin());
}

class PlayerWindowWmTest : public playertest::PlayerWindowTest {
protected:
    static void SetUpTestSuite()
    {
        wm_ = new WindowManager;
        if (wm_->Started())
            PumpUntil([] { return WindowManager::Supports("_NET_CLIENT_LIST_STACKING"); }, 10s);
    }
    static void TearDownTestSuite()
    {
        delete wm_;
        wm_ = nullptr;
    }

    void BeforeStart() override
    {
        if (!wm_->Started() || !WindowManager::Supports("_NET_CLIENT_LIST_STACKING"))
            GTEST_SKIP() << "openbox is not installed or did not start (scripts/deps.sh installs it)";
        list_.frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(100, 100), wxSize(490, 303), wxBORDER_NONE);
        map_.frame = new wxFrame(nullptr, wxID_ANY, "map", wxPoint(100, 420), wxSize(490, 330), wxBORDER_NONE);
        list_.frame->Show();
        map_.frame->Show();
    }

    void SetUp() override
    {
        PlayerWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The stand-ins take the place of the real list window, which
        // start-up built.
        if (hub_.listWindow)
            hub_.listWindow->Hide();
        if (hub_.mapWindow)
            hub_.mapWindow->Hide();
        hub_.windows.SetList(&list_);
        hub_.windows.SetMap(&map_);
        // At the player's left edge, as the real windows sit.
        const wxPoint player = ShownAt(player_);
        list_.frame->Move(player.x - 490, player.y);
        map_.frame->Move(player.x - 490, player.y + 310);
        ASSERT_TRUE(PumpUntil(
            [&] {
                return ShownAt(list_.frame) == wxPoint(player.x - 490, player.y) &&
                       ShownAt(map_.frame) == wxPoint(player.x - 490, player.y + 310);
            },
            3s));
        hub_.windows.RememberOffset(windows::Attached::List);
        hub_.windows.RememberOffset(windows::Attached::Map);
    }

    void TearDown() override
    {
        PlayerWindowTest::TearDown();
        for (StandIn* standIn : {&list_, &map_})
            if (standIn->frame)
                standIn->frame->Destroy();
        Pump(100ms);
    }

    static WindowManager* wm_;
    StandIn list_;
    StandIn map_;
};

WindowManager* PlayerWindowWmTest::wm_ = nullptr;

TEST_F(PlayerWindowWmTest, DraggingThePlayerTakesAnAttachedWindowAlong)
{
    hub_.windows.SetDocked(windows::Attached::Map, false);
    const wxPoint player = ShownAt(player_);
    const wxPoint list = ShownAt(list_.frame);
    const wxPoint map = ShownAt(map_.frame);

    // On the title strip, clear of the title picture and the boxes.
    const wxPoint grip(player_->GetSize().x / 2, 10);
    ASSERT_TRUE(player_->GetTitleBar().Contains(grip));
    ASSERT_EQ(wxFindWindowAtPoint(Mouse::At(player_, grip.x, grip.y)), player_);
    const wxPoint step(-60, 40);
    mouse_.Drag(Mouse::At(player_, grip.x, grip.y), Mouse::At(player_, grip.x, grip.y) + step, 4);

    EXPECT_TRUE(PumpUntil([&] { return ShownAt(player_) == player + step; }, 3s))
        << "player at " << ShownAt(player_).x << "," << ShownAt(player_).y;
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(list_.frame) == list + step; }, 3s))
        << "attached window at " << ShownAt(list_.frame).x << "," << ShownAt(list_.frame).y << ", expected "
        << (list + step).x << "," << (list + step).y;
    Pump(200ms);
    EXPECT_EQ(ShownAt(map_.frame), map) << "the detached window moved";
}

TEST_F(PlayerWindowWmTest, RaiseAllLeavesThePlayerOnTop)
{
    list_.frame->Raise();
    map_.frame->Raise();
    ASSERT_TRUE(PumpUntil([&] { return StackIndex(map_.frame) > StackIndex(player_); }, 3s))
        << "the map window was never raised above the player";

    hub_.windows.RaiseAll();
    EXPECT_TRUE(PumpUntil(
        [&] {
            const int player = StackIndex(player_);
            return player > StackIndex(list_.frame) && StackIndex(list_.frame) > StackIndex(map_.frame);
        },
        3s))
        << "stack indexes: player " << StackIndex(player_) << ", list " << StackIndex(list_.frame) << ", map "
        << StackIndex(map_.frame);
}

TEST_F(PlayerWindowWmTest, MaximizingHidesTheWindowsThatAreSwitchedOn)
{
    ASSERT_NE(player_->GetMaximizeBox(), nullptr) << "the skin gives the player no maximize box";
    // Both on, then the list switched off first.
    for (const bool listOff : {false, true}) {
        SCOPED_TRACE(listOff ? "list switched off" : "both on");
        if (listOff) {
            Click(player_->Controls().btnListOff);
            ASSERT_TRUE(PumpUntil([&] { return !list_.frame->IsShown(); }, 2s));
            EXPECT_TRUE(player_->Controls().btnListOn->IsShown());
        }
        Click(player_->GetMaximizeBox());
        ASSERT_TRUE(PumpUntil([&] { return player_->IsMaximized(); }, 5s)) << "not maximized";
        EXPECT_FALSE(list_.frame->IsShown());
        EXPECT_FALSE(map_.frame->IsShown());

        ASSERT_TRUE(PumpUntil([&] { return player_->GetSize().x > 1000; }, 5s));
        Pump(200ms);
        Click(player_->GetMaximizeBox());
        ASSERT_TRUE(PumpUntil([&] { return !player_->IsMaximized(); }, 5s)) << "not restored";
        EXPECT_EQ(list_.frame->IsShown(), !listOff);
        EXPECT_TRUE(map_.frame->IsShown());
        ASSERT_TRUE(PumpUntil([&] { return player_->GetSize().x < 1000; }, 5s));
        Pump(200ms);
    }
}

}  // namespace
