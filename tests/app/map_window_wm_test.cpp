// The real map window under a window manager (openbox, started on the
// test's display by this program): its maximize box hides the player and
// the switched-on list and restoring shows them again; the start position
// and the stacking of the window set as the window manager keeps them.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/player_window_fixture.h"
#include "map/map_frame.h"
#include "skin/controls/skin_buttons.h"
#include "support/gui_test.h"
#include "support/desktop/window_manager_suite.h"
#include "support/desktop/x_windows.h"

using namespace std::chrono_literals;
using testsupport::Pump;
using testsupport::PumpUntil;
using desktop::ShownAt;
using desktop::StackIndex;
using desktop::Text;

namespace {

class MapWindowWmTest : public desktop::WindowManagerSuite<playertest::PlayerWindowTest> {
protected:
    void BeforeStart() override { SkipWithoutWindowManager(); }

    void SetUp() override
    {
        PlayerWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        map_ = dynamic_cast<wxMapFrame*>(hub_.mapWindow);
        ASSERT_NE(map_, nullptr);
        list_ = hub_.listWindow->GetFrame();
        ASSERT_TRUE(PumpUntil([&] { return map_->IsShownOnScreen() && list_->IsShownOnScreen(); }, 5s));
        Pump(300ms);
    }

    wxMapFrame* map_ = nullptr;
    wxWindow* list_ = nullptr;
};

TEST_F(MapWindowWmTest, MaximizingHidesThePlayerAndTheSwitchedOnList)
{
    ASSERT_NE(map_->GetMaximizeBox(), nullptr) << "the skin gives the map no maximize box";
    // Clear of the list, whose lower rows lie over the map's title strip.
    map_->Move(40, 820);
    ASSERT_TRUE(PumpUntil([&] { return map_->GetScreenPosition() == wxPoint(40, 820); }, 3s))
        << "map at " << Text(map_->GetScreenPosition());
    Pump(200ms);
    for (const bool listOff : {false, true}) {
        SCOPED_TRACE(listOff ? "list switched off" : "list on");
        if (listOff) {
            Click(player_->Controls().btnListOff);
            ASSERT_TRUE(PumpUntil([&] { return !list_->IsShown(); }, 2s));
        }
        Click(map_->GetMaximizeBox());
        ASSERT_TRUE(PumpUntil([&] { return map_->IsMaximized(); }, 5s)) << "not maximized";
        EXPECT_TRUE(PumpUntil([&] { return !player_->IsShown(); }, 2s)) << "the player stays";
        EXPECT_FALSE(list_->IsShown());
        EXPECT_TRUE(map_->IsShown());
        ASSERT_TRUE(PumpUntil([&] { return map_->GetSize().x > 1000; }, 5s));
        Pump(300ms);

        Click(map_->GetMaximizeBox());
        ASSERT_TRUE(PumpUntil([&] { return !map_->IsMaximized(); }, 5s)) << "not restored";
        EXPECT_TRUE(PumpUntil([&] { return player_->IsShownOnScreen(); }, 2s)) << "the player stays hidden";
        EXPECT_EQ(list_->IsShown(), !listOff);
        EXPECT_TRUE(player_->Controls().btnListOff->IsShown() == !listOff);
        ASSERT_TRUE(PumpUntil([&] { return map_->GetSize().x < 1000; }, 5s));
        Pump(300ms);
    }
}

TEST_F(MapWindowWmTest, StartUpPlacesItUnderTheList)
{
    // Where a window manager stacks windows it is taking on is its own
    // choice (openbox puts each new one on top); the stacking at start-up
    // is checked without one, and a click restacks the set here (below).
    const wxPoint player = ShownAt(player_);
    const wxPoint expected(player.x - map_->GetSize().x + 8, player.y + list_->GetSize().y - 30);
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(map_) == expected; }, 3s))
        << "map at " << Text(ShownAt(map_)) << ", expected " << Text(expected);
}

TEST_F(MapWindowWmTest, AClickOnTheMapRaisesTheWindowSetWithThePlayerOnTop)
{
    map_->Move(40, 820);
    ASSERT_TRUE(PumpUntil([&] { return map_->GetScreenPosition() == wxPoint(40, 820); }, 3s));
    list_->Raise();
    Pump(200ms);
    // A point of the map's own surface, clear of its controls.
    const wxRect bar = map_->GetTitleBar();
    wxPoint grip;
    bool found = false;
    for (int x = bar.x + 4; x < bar.GetRight() && !found; x += 7) {
        grip = testsupport::Mouse::At(map_, x, bar.y + bar.height / 2);
        found = wxFindWindowAtPoint(grip) == map_;
    }
    ASSERT_TRUE(found) << "no free point on the map's title strip";
    mouse_.Click(grip);
    EXPECT_TRUE(PumpUntil(
        [&] {
            const int map = StackIndex(map_), list = StackIndex(list_), top = StackIndex(player_);
            return map >= 0 && map < list && list < top;
        },
        3s))
        << "stack indexes: map " << StackIndex(map_) << ", list " << StackIndex(list_) << ", player "
        << StackIndex(player_);
}

}  // namespace
