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

#include "app/player_window_fixture.h"
#include "skin/controls/skin_buttons.h"
#include "support/gui_test.h"
#include "support/desktop/window_manager_suite.h"
#include "support/desktop/x_windows.h"

using namespace std::chrono_literals;
using testsupport::Mouse;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace {

using desktop::ShownAt;
using desktop::StackIndex;

// A plain frame standing in for the list or the map window.
class StandIn : public ListWindowLink, public MapWindowLink {
public:
    // One type serves for both windows, registered once with SetList and once with SetMap. Only
    // the frame matters to these tests, so the other calls do nothing.
    wxTopLevelWindow* GetFrame() override { return frame; }
    void ShowFolder(const std::string&) override {}
    void HighlightRecording(const std::string&) override {}
    void CallPage(const std::string&, const std::vector<std::string>&) override {}

    // Stays null when the test is skipped before BeforeStart creates the frames, which is why
    // TearDown checks it.
    wxFrame* frame = nullptr;
};

class PlayerWindowWmTest : public desktop::WindowManagerSuite<playertest::PlayerWindowTest> {
protected:
    void BeforeStart() override
    {
        SkipWithoutWindowManager();
        // A skip returns only from the function that raised it, so each caller has to ask and
        // leave by itself. SetUp does the same, for fatal failures too.
        if (IsSkipped())
            return;
        // The width of 490 returns in SetUp, where the frame moves to player.x - 490: with the
        // player at 700 it covers 210 to 700 and touches the player's left edge.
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
        // The window manager carries out moves later, so the offsets may be remembered only once
        // both frames have arrived; otherwise the old distances would be stored.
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
        // Destroy only schedules a frame for deletion, and handling events lets it happen before
        // the next test.
        Pump(100ms);
    }

    StandIn list_;
    StandIn map_;
};

TEST_F(PlayerWindowWmTest, DraggingThePlayerTakesAnAttachedWindowAlong)
{
    // With the map detached and the list still attached, one drag shows both behaviours.
    hub_.windows.SetDocked(windows::Attached::Map, false);
    const wxPoint player = ShownAt(player_);
    const wxPoint list = ShownAt(list_.frame);
    const wxPoint map = ShownAt(map_.frame);

    // On the title strip, clear of the title picture and the boxes.
    const wxPoint grip(player_->GetSize().x / 2, 10);
    ASSERT_TRUE(player_->GetTitleBar().Contains(grip));
    // A child control at this point would take the press, and the drag would not move the window.
    ASSERT_EQ(wxFindWindowAtPoint(Mouse::At(player_, grip.x, grip.y)), player_);
    // The two axes differ in size and sign, so a mix-up would show: a player at 700,100 has to end
    // at 640,140.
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
    // Confirms the starting order, since RaiseAll could otherwise pass without doing anything. A
    // higher index is nearer the top.
    ASSERT_TRUE(PumpUntil([&] { return StackIndex(map_.frame) > StackIndex(player_); }, 3s))
        << "the map window was never raised above the player";

    hub_.windows.RaiseAll();
    EXPECT_TRUE(PumpUntil(
        [&] {
            const int player = StackIndex(player_);
            // The list must also end above the map, the reverse of the order in which they were
            // just raised.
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

        // The maximized state can change before the size does, and the box moves with the size, so
        // the next click waits for the new width.
        ASSERT_TRUE(PumpUntil([&] { return player_->GetSize().x > 1000; }, 5s));
        Pump(200ms);
        Click(player_->GetMaximizeBox());
        ASSERT_TRUE(PumpUntil([&] { return !player_->IsMaximized(); }, 5s)) << "not restored";
        // Restoring must bring back only what maximizing hid: a list the user had switched off
        // stays hidden.
        EXPECT_EQ(list_.frame->IsShown(), !listOff);
        EXPECT_TRUE(map_.frame->IsShown());
        ASSERT_TRUE(PumpUntil([&] { return player_->GetSize().x < 1000; }, 5s));
        Pump(200ms);
    }
}

}  // namespace
