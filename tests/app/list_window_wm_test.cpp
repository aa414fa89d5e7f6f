// The real list window beside the player under a window manager (openbox,
// started on the test's display by this program): dragged by its title
// strip it undocks, brought back to the player's left edge it docks, and
// while docked it follows the dragged player.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "app/player_window_fixture.h"
#include "recordings/list_frame.h"
#include "support/gui_test.h"
#include "support/desktop/window_manager_suite.h"
#include "support/desktop/x_windows.h"

using namespace std::chrono_literals;
using testsupport::Mouse;
using testsupport::Pump;
using testsupport::PumpUntil;
using desktop::ShownAt;
using desktop::Text;

namespace {

class ListWindowWmTest : public desktop::WindowManagerSuite<playertest::PlayerWindowTest> {
protected:
    void BeforeStart() override { SkipWithoutWindowManager(); }

    void SetUp() override
    {
        PlayerWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        list_ = dynamic_cast<wxListFrame*>(hub_.listWindow);
        ASSERT_NE(list_, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return list_->IsShownOnScreen(); }, 5s));
        // The window manager places the map window in its own time (later
        // on a busy machine): until it is under the list, it may still lie
        // over the list's title strip.
        wxWindow* map = hub_.mapWindow->GetFrame();
        const auto mapPlaced = [&] {
            const wxPoint player = ShownAt(player_);
            return ShownAt(map) == wxPoint(player.x - map->GetSize().x + 8, player.y + list_->GetSize().y - 30);
        };
        ASSERT_TRUE(PumpUntil(mapPlaced, 5s)) << "map at " << Text(ShownAt(map));
        Pump(300ms);
    }

    // A point of the window's title strip clear of the frame's own title
    // picture and boxes, in screen coordinates. Another window's rectangle
    // there does not count: the toolkit's list of rectangles knows nothing of
    // the stacking (and may still hold a window of the test before, going
    // away); a window really on top would take the drag, which the caller's
    // position check then shows.
    static ::testing::AssertionResult Grip(wxSkinFrame* frame, wxPoint* screen)
    {
        const wxRect bar = frame->GetTitleBar();
        for (int x = bar.x + bar.width / 2; x > bar.x; x -= 7) {
            const wxPoint p = Mouse::At(frame, x, bar.y + bar.height / 2);
            wxWindow* found = wxFindWindowAtPoint(p);
            if (found == frame || (found && wxGetTopLevelParent(found) != frame)) {
                *screen = p;
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << "no free point on the title strip";
    }

    void DragBy(wxSkinFrame* frame, const wxPoint& step)
    {
        wxPoint from;
        ASSERT_TRUE(Grip(frame, &from));
        mouse_.Drag(from, from + step, 4);
        Pump(200ms);
    }

    wxListFrame* list_ = nullptr;
};

TEST_F(ListWindowWmTest, DraggedAwayItUndocksBroughtBackItDocks)
{
    ASSERT_TRUE(list_->IsAttached());
    const wxPoint list = ShownAt(list_);
    DragBy(list_, wxPoint(-60, 40));
    ASSERT_TRUE(PumpUntil([&] { return ShownAt(list_) == list + wxPoint(-60, 40); }, 3s))
        << "list at " << Text(ShownAt(list_)) << ", expected " << Text(list + wxPoint(-60, 40));
    EXPECT_FALSE(list_->IsAttached());

    // Undocked, it stays behind when the player moves.
    const wxPoint away = ShownAt(list_);
    const wxPoint player = ShownAt(player_);
    DragBy(player_, wxPoint(30, 20));
    ASSERT_TRUE(PumpUntil([&] { return ShownAt(player_) == player + wxPoint(30, 20); }, 3s))
        << "player at " << Text(ShownAt(player_));
    Pump(200ms);
    EXPECT_EQ(ShownAt(list_), away);

    // Back with its right edge 4 pixels short of the player's left edge:
    // it snaps to 6 pixels past it.
    const int px = ShownAt(player_).x;
    const int lw = list_->GetSize().x;
    const wxPoint target(px - 4 - lw, ShownAt(player_).y + 50);
    DragBy(list_, target - ShownAt(list_));
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(list_).x + lw == px + 6; }, 3s))
        << "list's right edge at " << ShownAt(list_).x + lw << ", player's left edge at " << px;
    EXPECT_TRUE(list_->IsAttached());
    EXPECT_EQ(ShownAt(list_).y, target.y) << "the dock keeps the height";
}

TEST_F(ListWindowWmTest, DroppedTooFarFromThePlayerItStaysUndocked)
{
    const int px = ShownAt(player_).x;
    const int lw = list_->GetSize().x;
    // Right edge 11 pixels short, then 11 pixels past: neither docks.
    for (const int gap : {-11, 11}) {
        SCOPED_TRACE("right edge " + std::to_string(gap) + " from the player's edge");
        const wxPoint target(px + gap - lw, ShownAt(player_).y + 30);
        DragBy(list_, target - ShownAt(list_));
        ASSERT_TRUE(PumpUntil([&] { return ShownAt(list_) == target; }, 3s))
            << "list at " << Text(ShownAt(list_)) << ", expected " << Text(target);
        EXPECT_FALSE(list_->IsAttached());
    }
}

TEST_F(ListWindowWmTest, AnAttachedListFollowsTheDraggedPlayer)
{
    ASSERT_TRUE(list_->IsAttached());
    const wxPoint player = ShownAt(player_);
    const wxPoint list = ShownAt(list_);
    const wxPoint step(-50, 35);
    DragBy(player_, step);
    ASSERT_TRUE(PumpUntil([&] { return ShownAt(player_) == player + step; }, 3s))
        << "player at " << Text(ShownAt(player_));
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(list_) == list + step; }, 3s))
        << "list at " << Text(ShownAt(list_)) << ", expected " << Text(list + step);
    EXPECT_TRUE(list_->IsAttached());
}

}  // namespace
