/*
 * Checks the rules that place a list and a map window around a player window: docking, first
 * positions, offsets, maximizing and restacking. The functions take plain rectangles, points and
 * flags and return plain values, so no window is opened and the tests share no state. Most tests
 * run a table of cases through one function and print the case with a failure. Y grows downward,
 * and coordinates may be negative.
 */
#include "windows/window_set_rules.h"

#include <climits>

#include <gtest/gtest.h>

using windows::Attached;
using windows::Point;
using windows::Rect;
using windows::SetWindow;

TEST(WindowSetDockTest, TopOrLowerLineInThePlayersSpanAndRightEdgeWithinTen)
{
    // Player at (1000, 200), 603 high: the span is 200..773.
    const Rect player{1000, 200, 720, 603};
    struct Case {
        Rect window;
        bool docks;
        const char* why;
    };
    // The right edge is x + width: 516 + 490 = 1006, 6 past the player's left edge at 1000. The
    // lower test line lies 30 above the window's bottom: -73 + 303 - 30 = 200, the span's first
    // line. The window 1000 high has its top at 100 and its lower line at 1070, so neither lies
    // within 200..773.
    const Case cases[] = {
        {{516, 200, 490, 303}, true, "right edge 6 past the left edge"},
        {{520, 300, 490, 303}, true, "right edge 10 past"},
        {{521, 300, 490, 303}, false, "right edge 11 past"},
        {{500, 300, 490, 303}, true, "right edge 10 short"},
        {{499, 300, 490, 303}, false, "right edge 11 short"},
        {{510, 773, 490, 303}, true, "top on the last line of the span"},
        {{510, 774, 490, 303}, false, "top below the span"},
        {{510, -73, 490, 303}, true, "lower test line on the span's first line"},
        {{510, -74, 490, 303}, false, "lower test line above the span"},
        {{510, 100, 490, 1000}, false, "the span lies between top and lower line"},
        {{510, 300, 330, 330}, false, "a narrower window ending far from the edge"},
        {{676, 300, 330, 330}, true, "a narrower window ending 6 past"},
    };
    for (const Case& c : cases) {
        int x = INT_MIN;
        EXPECT_EQ(windows::Docks(c.window, player, &x), c.docks) << c.why;
        if (c.docks) {
            // A docked window is moved to overlap the player by 6, wherever within the tolerance
            // it was: width 490 gives 516, width 330 gives 676.
            EXPECT_EQ(x, 1000 - c.window.width + 6) << c.why;
        }
    }
}

TEST(WindowSetPlacementTest, AttachedAndFirstPlacesBesideThePlayer)
{
    EXPECT_EQ(windows::AttachedX(1000, 490), 516);
    // 0 - 490 + 6 = -484: the position is not held at the screen's edge.
    EXPECT_EQ(windows::AttachedX(0, 490), -484);
    struct Case {
        Attached which;
        Point player;
        int width, listHeight;
        Point at;
        const char* why;
    };
    // First places overlap the player by 8, not by the 6 of docking: 1000 - 490 + 8 = 518. The
    // map's top is the player's top plus the list's height less 30: 200 + 303 - 30 = 473, and 170
    // when the height is 0.
    const Case cases[] = {
        {Attached::List, {1000, 200}, 490, 303, {518, 200}, "list: 8 past the edge, at the player's top"},
        {Attached::Map, {1000, 200}, 490, 303, {518, 473}, "map: under the list, overlapping it by 30"},
        {Attached::Map, {1000, 200}, 490, 0, {518, 170}, "map without a list"},
        {Attached::List, {100, -50}, 600, 303, {-492, -50}, "off the screen's left edge"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windows::FirstPlacement(c.which, c.player, c.width, c.listHeight), c.at) << c.why;
}

TEST(WindowSetPlacementTest, OffsetsKeepTheWindowWhereItWasToThePlayer)
{
    const Point offsets[] = {{484, 0}, {482, -273}, {-20, 15}, {0, 0}};
    for (const Point& offset : offsets) {
        // The offset is player minus window: (484, 0) puts the window at (516, 200).
        // OffsetToPlayer must undo this exactly, or a window would drift each time its offset is
        // taken and applied again.
        const Point window = windows::PlaceAtOffset({1000, 200}, offset);
        EXPECT_EQ(windows::OffsetToPlayer({1000, 200}, window), offset);
        // The player moves by (dx, dy): the window moves by the same.
        EXPECT_EQ(windows::PlaceAtOffset({1037, 180}, offset), (Point{window.x + 37, window.y - 20}));
    }
}

TEST(WindowSetMaximizeTest, TheOtherWindowsFollowTheAttachedOnlyWhileSwitchedOn)
{
    struct Case {
        SetWindow source;
        bool listOn, mapOn;
        bool player, list, map;
    };
    // The source's own flag is false in each row. The player follows both other sources whatever
    // is switched on, while list and map follow only if their switch is on.
    const Case cases[] = {
        {SetWindow::Player, true, true, false, true, true},
        {SetWindow::Player, false, true, false, false, true},
        {SetWindow::Player, true, false, false, true, false},
        {SetWindow::List, true, true, true, false, true},
        {SetWindow::List, true, false, true, false, false},
        {SetWindow::Map, true, true, true, true, false},
        {SetWindow::Map, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        const windows::MaximizeEffect effect = windows::WindowsFollowingMaximize(c.source, c.listOn, c.mapOn);
        const std::string row = "source " + std::to_string(static_cast<int>(c.source)) + ", list on " +
                                std::to_string(c.listOn) + ", map on " + std::to_string(c.mapOn);
        EXPECT_EQ(effect.player, c.player) << row;
        EXPECT_EQ(effect.list, c.list) << row;
        EXPECT_EQ(effect.map, c.map) << row;
    }
}

TEST(WindowSetStackingTest, ActivationRestacksTheOtherTwo)
{
    struct Case {
        SetWindow activated, first, second;
    };
    // The player comes first unless it is the activated window itself; then the map comes before
    // the list.
    const Case cases[] = {
        {SetWindow::Player, SetWindow::Map, SetWindow::List},
        {SetWindow::List, SetWindow::Player, SetWindow::Map},
        {SetWindow::Map, SetWindow::Player, SetWindow::List},
    };
    for (const Case& c : cases) {
        const windows::RestackOrder order = windows::RestackOnActivation(c.activated);
        EXPECT_EQ(order.first, c.first) << static_cast<int>(c.activated);
        EXPECT_EQ(order.second, c.second) << static_cast<int>(c.activated);
    }
}
