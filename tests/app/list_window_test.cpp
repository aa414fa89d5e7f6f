// The recordings list window as the program's start-up builds it beside the
// player window: the rows of a folder, the layout to its size, scrolling
// through the real step buttons and the wheel, the title-bar boxes, and a
// double click that opens a row in the player.

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
// After gtest: the X11 headers define None.
#include <utime.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <X11/extensions/XTest.h>
#include <X11/Xlib.h>

#include "app/player_events.h"
#include "app/player_window_fixture.h"
#include "platform/platform_gui.h"
#include "recordings/list_frame.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_list_ctrl.h"
#include "skin/controls/skin_sliders.h"
#include "skin/controls/skin_static.h"
#include "support/gui_test.h"
#include "support/temp_files.h"

using namespace std::chrono_literals;
using testsupport::ColourText;
using testsupport::Grab;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace {

// Local time three hours east of UTC, so that a file's time shows converted.
const bool kZone = [] {
    ::setenv("TZ", "ABC-3", 1);
    ::tzset();
    return true;
}();

const wxColour kYellow(235, 235, 0);
const char kNamed[] = "d01_2015-06-30-14-05-09.ts";

// 2019-02-03 22:05:06 UTC: 2019-02-04 01:05:06 three hours east.
constexpr std::time_t kWritten = 1549231506;

class ListWindowTest : public playertest::PlayerWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kZone);
        PlayerWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        list_ = dynamic_cast<wxListFrame*>(hub_.listWindow);
        ASSERT_NE(list_, nullptr);
        rows_ = hub_.listWindow->Controls().recordingsList;
        ASSERT_TRUE(PumpUntil([&] { return list_->IsShownOnScreen(); }, 5s));
        // The map window sits under the list's foot; the list is resized
        // and clicked here, so the map steps aside.
        if (hub_.mapWindow)
            hub_.mapWindow->GetFrame()->Hide();
    }

    // Copies of fixture recordings under the given names, with the given
    // last-write time; the player's folder, shown in the list.
    void MakeFolder(const std::vector<std::pair<std::string, std::string>>& files, std::time_t written = kWritten)
    {
        for (const auto& [name, fixture] : files) {
            std::filesystem::copy_file(testsupport::FixturePath(fixture), folder_.File(name));
            const utimbuf times{written, written};
            ASSERT_EQ(::utime(folder_.File(name).c_str(), &times), 0);
        }
        player_->SetFolder(folder_.Path());
        hub_.windows.ShowListFolder(folder_.Path());
    }

    std::string Text(int column, int row) const
    {
        const wxSkinListCell* cell = rows_->GetCell(column, row);
        return cell ? cell->text.utf8_string() : "(none)";
    }

    // Sizes the window and waits for its relayout.
    void Resize(int w, int h)
    {
        list_->SetSize(w, h);
        ASSERT_TRUE(PumpUntil(
            [&] {
                const wxRect r = rows_->GetRect();
                return list_->GetSize() == wxSize(w, h) && r.width == w - r.x - 29 && r.height == h - r.y - 53;
            },
            3s))
            << "list " << rows_->GetSize().x << "x" << rows_->GetSize().y << " in " << list_->GetSize().x << "x"
            << list_->GetSize().y;
    }

    // The screen point of a row's date cell (list coordinates x, and y
    // within the row's band), checked to reach the rows.
    ::testing::AssertionResult RowPoint(int row, wxPoint* screen) const
    {
        const int pitch = rows_->GetRowPitch(0);
        *screen = rows_->ClientToScreen(wxPoint(40, (row - rows_->GetTopRow()) * pitch + pitch / 2));
        if (wxFindWindowAtPoint(*screen) != rows_)
            return ::testing::AssertionFailure() << "row " << row << " cannot be reached at " << screen->x << ","
                                                 << screen->y;
        return ::testing::AssertionSuccess();
    }

    void ShowsAt(int x, int y, const wxColour& colour)
    {
        EXPECT_TRUE(PumpUntil(
            [&] {
                const wxImage shot = Grab(rows_);
                return shot.IsOk() && ColourText(shot, x, y) == ColourText(colour);
            },
            3s))
            << "the list shows " << ColourText(Grab(rows_), x, y) << " at " << x << "," << y << ", not "
            << ColourText(colour);
    }

    // A button press as the list window's event table gets it.
    void Command(wxEventType type, int id)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(list_);
        list_->GetEventHandler()->ProcessEvent(event);
    }

    void Wheel(wxWindow* target, int rotation)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(target);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_linesPerAction = 3;
        target->GetEventHandler()->ProcessEvent(event);
    }

    // A real turn of the wheel (X buttons 4 and 5) over a screen point.
    void RealWheel(const wxPoint& screen, bool up)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(screen);
        Pump(50ms);
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XTestFakeButtonEvent(display, up ? 4 : 5, True, CurrentTime);
        XTestFakeButtonEvent(display, up ? 4 : 5, False, CurrentTime);
        XFlush(display);
        XCloseDisplay(display);
    }

    wxListFrame* list_ = nullptr;
    wxSkinListCtrl* rows_ = nullptr;
    testsupport::TempFolder folder_{"list-window"};
};

TEST_F(ListWindowTest, RowsShowTheNamesDateOrTheFilesLocalTime)
{
    MakeFolder({{kNamed, "short_3s.ts"}, {"clip.mp4", "short_3s.mp4"}, {"d01_2015-06-30-14-05-09.mp4", "short_3s.mp4"}});
    ASSERT_EQ(rows_->GetRowCount(), 3);
    const char* expected[][3] = {
        {"2019:02:04", "01:05:06", "clip.mp4"},
        {"2019:02:04", "01:05:06", "d01_2015-06-30-14-05-09.mp4"},
        {"2015:06:30", "14:05:09", kNamed},
    };
    for (const auto& row : expected) {
        const int index = rows_->FindRow(2, wxString::FromUTF8(row[2]));
        ASSERT_GE(index, 0) << row[2];
        EXPECT_EQ(Text(0, index), row[0]) << row[2];
        EXPECT_EQ(Text(1, index), row[1]) << row[2];
    }
    EXPECT_EQ(Text(2, 0), "clip.mp4");
    // Every row cell as the list window makes it.
    for (int column = 0; column < 3; ++column) {
        const wxSkinListCell* cell = rows_->GetCell(column, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->width, column == 2 ? 420 : 105);
        EXPECT_EQ(cell->height, 32);
        EXPECT_EQ(cell->font.GetPointSize(), 12);
        EXPECT_EQ(cell->background, wxColour(52, 52, 52));
        EXPECT_EQ(cell->textColour, wxColour(255, 255, 255));
    }
    EXPECT_EQ(rows_->GetRowWidth(0), 630);
    EXPECT_EQ(rows_->GetRowPitch(0), 33);
}

TEST_F(ListWindowTest, TwoRecordingsClipFirst)
{
    MakeFolder({{kNamed, "short_3s.ts"}, {"clip.mp4", "short_3s.mp4"}});
    ASSERT_EQ(rows_->GetRowCount(), 2);
    EXPECT_EQ(Text(2, 0), "clip.mp4");
    EXPECT_EQ(Text(0, 0), "2019:02:04");
    EXPECT_EQ(Text(1, 0), "01:05:06");
    EXPECT_EQ(Text(2, 1), kNamed);
    EXPECT_EQ(Text(0, 1), "2015:06:30");
    EXPECT_EQ(Text(1, 1), "14:05:09");

    // Shown again, the list is refilled, not extended, and the header keeps
    // its captions.
    hub_.windows.ShowListFolder(folder_.Path());
    EXPECT_EQ(rows_->GetRowCount(), 2);
    ASSERT_EQ(hub_.listWindow->Controls().listHeader->GetColumns().size(), 3u);
    EXPECT_EQ(hub_.listWindow->Controls().listHeader->GetColumns()[1].text, "T.gian");
    EXPECT_EQ(hub_.listWindow->Controls().listHeader->GetColumns()[2].text, "Video");
}

TEST_F(ListWindowTest, AFileThatCannotBeOpenedEndsTheRows)
{
    std::filesystem::copy_file(testsupport::FixturePath("short_3s.mp4"), folder_.File("a.mp4"));
    std::filesystem::copy_file(testsupport::FixturePath("short_3s.mp4"), folder_.File("b.mp4"));
    std::filesystem::copy_file(testsupport::FixturePath("short_3s.mp4"), folder_.File("c.mp4"));
    player_->SetFolder(folder_.Path());
    // Gone between the scan and the filling: it cannot be opened (as root
    // could open any file that is there).
    std::filesystem::remove(folder_.File("b.mp4"));
    hub_.windows.ShowListFolder(folder_.Path());
    ASSERT_EQ(rows_->GetRowCount(), 1);
    EXPECT_EQ(Text(2, 0), "a.mp4");
}

// Turned into a FIFO, a folder or a device between the scan and the
// filling: no row, and the rows after it still come. Opening the FIFO to
// read its time waited for a writer forever before (the test's time-out).
// A recording still being written, and one with no byte yet, are listed.
TEST_F(ListWindowTest, WhatIsNoLongerARegularFileGetsNoRow)
{
    for (const char* name : {"a.mp4", "b.mp4", "c.ts", "d.mp4", "e.ts", "f.mp4"})
        std::filesystem::copy_file(testsupport::FixturePath("short_3s.mp4"), folder_.File(name));
    player_->SetFolder(folder_.Path());
    std::filesystem::remove(folder_.File("b.mp4"));
    ASSERT_EQ(::mkfifo(folder_.File("b.mp4").c_str(), 0600), 0);
    std::filesystem::remove(folder_.File("c.ts"));
    std::filesystem::create_directory(folder_.File("c.ts"));
    std::filesystem::remove(folder_.File("d.mp4"));
    std::filesystem::create_symlink("/dev/zero", folder_.File("d.mp4"));
    std::filesystem::resize_file(folder_.File("e.ts"), 0);
    hub_.windows.ShowListFolder(folder_.Path());
    ASSERT_EQ(rows_->GetRowCount(), 3);
    EXPECT_EQ(Text(2, 0), "a.mp4");
    EXPECT_EQ(Text(2, 1), "e.ts");
    EXPECT_EQ(Text(2, 2), "f.mp4");
}

TEST_F(ListWindowTest, TheControlsFollowTheWindowSize)
{
    for (const wxSize size : {wxSize(490, 303), wxSize(490, 335), wxSize(600, 420), wxSize(300, 200)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        Resize(size.x, size.y);
        const int W = size.x, H = size.y;
        // The list and the header keep the places the skin gave them.
        const wxRect list = rows_->GetRect();
        EXPECT_EQ(list.GetPosition(), wxPoint(8, 92));
        EXPECT_EQ(list.GetSize(), wxSize(W - 8 - 29, H - 92 - 53));
        const wxRect header = hub_.listWindow->Controls().listHeader->GetRect();
        EXPECT_EQ(header.GetPosition(), wxPoint(8, 58));
        EXPECT_EQ(header.GetSize(), wxSize(W - 8 - 14, 34));
        EXPECT_EQ(hub_.listWindow->Controls().imgListTopbar->GetSize().x, W - 22);
        const wxSize up = hub_.listWindow->Controls().btnSlnUp->GetSize();
        const int dh = hub_.listWindow->Controls().btnSlnDown->GetSize().y;
        const int lw = hub_.listWindow->Controls().btnSlnLeft->GetSize().x;
        EXPECT_EQ(hub_.listWindow->Controls().btnSlnUp->GetPosition(), wxPoint(W - 30, 92));
        EXPECT_EQ(hub_.listWindow->Controls().btnSlnDown->GetPosition(), wxPoint(W - 30, H - dh - 53));
        EXPECT_EQ(hub_.listWindow->Controls().btnSlnLeft->GetPosition(), wxPoint(10, H - dh - 37));
        EXPECT_EQ(hub_.listWindow->Controls().btnSlnRight->GetPosition(), wxPoint(W - 46, H - dh - 37));
        EXPECT_EQ(hub_.listWindow->Controls().slnFileList->GetRect(), wxRect(W - 30, up.y + 92, up.x, H - 2 * up.y - 145));
        EXPECT_EQ(hub_.listWindow->Controls().slnFileListHoriz->GetRect(), wxRect(lw + 10, H - dh - 37, W - 2 * lw - 41, dh));
        EXPECT_EQ(hub_.listWindow->Controls().listCorner->GetRect(), wxRect(W - 30, H - dh - 37, 16, 16));
    }
}

TEST_F(ListWindowTest, StepLeftAndRightThroughTheRealButtons)
{
    MakeFolder({{kNamed, "short_3s.ts"}, {"clip.mp4", "short_3s.mp4"}});
    Resize(490, 303);
    ASSERT_EQ(rows_->GetRowWidth(0), 630);
    ASSERT_EQ(rows_->GetXOrigin(), 0);

    // Rows 630 wide in a window 490 wide: 140 pixels to scroll, by 16.
    const int right[] = {-16, -32, -48, -64, -80, -96, -112, -128, -140, -140};
    for (const int origin : right) {
        Click(hub_.listWindow->Controls().btnSlnRight);
        ASSERT_TRUE(PumpUntil([&] { return rows_->GetXOrigin() == origin; }, 2s))
            << "origin " << rows_->GetXOrigin() << ", expected " << origin;
        Pump(50ms);
    }
    EXPECT_EQ(hub_.listWindow->Controls().slnFileListHoriz->GetValue(), 1000);
    // Row 0 highlighted: the file name's cell now starts at 212 - 140.
    rows_->SetSelection(0);
    ShowsAt(72, 5, kYellow);

    const int left[] = {-124, -108};
    for (const int origin : left) {
        Click(hub_.listWindow->Controls().btnSlnLeft);
        ASSERT_TRUE(PumpUntil([&] { return rows_->GetXOrigin() == origin; }, 2s))
            << "origin " << rows_->GetXOrigin() << ", expected " << origin;
        Pump(50ms);
    }
    EXPECT_EQ(hub_.listWindow->Controls().slnFileListHoriz->GetValue(), 771) << "1000 x 108 / 140";
    for (int i = 0; i < 7; ++i) {
        Click(hub_.listWindow->Controls().btnSlnLeft);
        Pump(50ms);
    }
    ASSERT_TRUE(PumpUntil([&] { return rows_->GetXOrigin() == 0; }, 2s)) << "origin " << rows_->GetXOrigin();
    EXPECT_EQ(hub_.listWindow->Controls().slnFileListHoriz->GetValue(), 0);

    // The slider sets the origin.
    hub_.listWindow->Controls().slnFileListHoriz->SetValue(500);
    Command(wxEVT_SLIDER, 421);
    EXPECT_EQ(rows_->GetXOrigin(), -70);

    // A relayout with rows wider than the window puts the origin back.
    Resize(500, 303);
    EXPECT_EQ(rows_->GetXOrigin(), 0);
}

TEST_F(ListWindowTest, NothingScrollsSidewaysWhenTheRowsFit)
{
    MakeFolder({{"clip.mp4", "short_3s.mp4"}});
    Resize(640, 303);
    Click(hub_.listWindow->Controls().btnSlnRight);
    Pump(200ms);
    EXPECT_EQ(rows_->GetXOrigin(), 0);
    EXPECT_EQ(hub_.listWindow->Controls().slnFileListHoriz->GetValue(), 0);
}

class ListWindowTenRowsTest : public ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::pair<std::string, std::string>> files;
        for (int i = 0; i < 10; ++i)
            files.push_back({"r" + std::to_string(i) + ".mp4", "short_3s.mp4"});
        MakeFolder(files);
        // A list 190 high: n = (330 - 190) div 33 = 4 rows hidden.
        Resize(490, 92 + 190 + 53);
        ASSERT_EQ(rows_->GetSize().y, 190);
        ASSERT_EQ(rows_->GetRowCount(), 10);
        ASSERT_EQ(hub_.listWindow->Controls().slnFileList->GetRange(), 1000);
    }

    void SetSlider(int value)
    {
        hub_.listWindow->Controls().slnFileList->SetValue(value);
        Command(wxEVT_SLIDER, 420);
    }
    int Value() const { return hub_.listWindow->Controls().slnFileList->GetValue(); }
};

TEST_F(ListWindowTenRowsTest, SliderAndStepButtons)
{
    SetSlider(500);
    EXPECT_EQ(rows_->GetTopRow(), 2);
    EXPECT_TRUE(rows_->GetAlignBottom());

    struct Step {
        wxWindow* button;
        int value, top;
    };
    const Step steps[] = {
        {hub_.listWindow->Controls().btnSlnDown, 750, 3}, {hub_.listWindow->Controls().btnSlnDown, 1000, 4}, {hub_.listWindow->Controls().btnSlnDown, 1001, 4},
        {hub_.listWindow->Controls().btnSlnUp, 751, 3},   {hub_.listWindow->Controls().btnSlnUp, 501, 2},    {hub_.listWindow->Controls().btnSlnUp, 251, 1},
        {hub_.listWindow->Controls().btnSlnUp, 1, 0},     {hub_.listWindow->Controls().btnSlnUp, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.button == hub_.listWindow->Controls().btnSlnDown ? "down to " : "up to ") +
                     std::to_string(step.value));
        Click(step.button);
        EXPECT_TRUE(PumpUntil([&] { return Value() == step.value; }, 2s)) << "slider " << Value();
        EXPECT_EQ(rows_->GetTopRow(), step.top);
        Pump(50ms);
    }
}

TEST_F(ListWindowTenRowsTest, TheLastRowEndsOnTheBottomEdge)
{
    SetSlider(1000);
    Click(hub_.listWindow->Controls().btnSlnDown);
    ASSERT_TRUE(PumpUntil([&] { return Value() == 1001; }, 2s)) << "slider " << Value();
    ASSERT_EQ(rows_->GetTopRow(), 4);
    ASSERT_TRUE(rows_->GetAlignBottom());
    // Five rows below row 4 and 190 div 33 = 5: shifted by 190 - 6 x 33,
    // row 9 from 157 to 188.
    rows_->SetSelection(9);
    ShowsAt(3, 157, kYellow);
    ShowsAt(3, 188, kYellow);
    const wxImage shot = Grab(rows_);
    EXPECT_NE(ColourText(shot, 3, 156), ColourText(kYellow));
}

TEST_F(ListWindowTenRowsTest, TheWheelStepsUpAndDown)
{
    // Synthetic turns of any size: only the sign counts.
    struct Turn {
        int rotation;
        int value;
    };
    SetSlider(500);
    const Turn turns[] = {{-120, 750}, {-1, 1000}, {-720, 1001}, {1, 751}, {360, 501}, {120, 251}, {0, 251}};
    for (const Turn& turn : turns) {
        Wheel(list_, turn.rotation);
        EXPECT_EQ(Value(), turn.value) << "rotation " << turn.rotation;
    }
    SetSlider(501);

    // The real wheel over the rows and over the window's own body.
    const wxPoint overRows = rows_->ClientToScreen(wxPoint(40, 50));
    ASSERT_EQ(wxFindWindowAtPoint(overRows), rows_);
    // One notch, one step (the turn must not also reach the window).
    RealWheel(overRows, false);
    Pump(300ms);
    EXPECT_EQ(Value(), 751) << "wheel down over the rows";
    SetSlider(751);
    RealWheel(overRows, true);
    Pump(300ms);
    EXPECT_EQ(Value(), 501) << "wheel up over the rows";
    SetSlider(501);
    // Just above the window's see-through foot (its lowest 30 rows).
    const wxPoint body = list_->ClientToScreen(wxPoint(list_->GetClientSize().x / 2, list_->GetClientSize().y - 33));
    ASSERT_EQ(wxFindWindowAtPoint(body), list_);
    RealWheel(body, true);
    EXPECT_TRUE(PumpUntil([&] { return Value() == 251; }, 2s)) << "wheel up over the window: " << Value();
}

TEST_F(ListWindowTenRowsTest, RowsThatFitResetTheScroll)
{
    SetSlider(1000);
    ASSERT_EQ(rows_->GetTopRow(), 4);
    // 330 high rows in a list 330 high fit.
    Resize(490, 92 + 330 + 53);
    EXPECT_TRUE(PumpUntil([&] { return Value() == 0 && rows_->GetTopRow() == 0; }, 2s))
        << "slider " << Value() << ", top row " << rows_->GetTopRow();
    Click(hub_.listWindow->Controls().btnSlnDown);
    Pump(200ms);
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(rows_->GetTopRow(), 0);
}

TEST_F(ListWindowTest, TheCloseAndMinimizeBoxesHideTheWindow)
{
    ASSERT_TRUE(player_->Controls().btnListOff->IsShown());
    ASSERT_FALSE(player_->Controls().btnListOn->IsShown());
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "close box" : "minimize box");
        wxWindow* box = close ? list_->GetCloseBox() : list_->GetMinimizeBox();
        ASSERT_NE(box, nullptr);
        Click(box);
        ASSERT_TRUE(PumpUntil([&] { return !list_->IsShown(); }, 2s));
        EXPECT_FALSE(list_->IsIconized());
        EXPECT_TRUE(player_->Controls().btnListOn->IsShown());
        EXPECT_FALSE(player_->Controls().btnListOff->IsShown());
        EXPECT_TRUE(player_->IsShown());
        // The player's list-on button brings it back.
        Click(player_->Controls().btnListOn);
        ASSERT_TRUE(PumpUntil([&] { return list_->IsShownOnScreen(); }, 2s));
        EXPECT_TRUE(player_->Controls().btnListOff->IsShown());
        Pump(300ms);
    }
}

TEST_F(ListWindowTest, ADoubleClickOnTheDateCellOpensTheRow)
{
    MakeFolder({{kNamed, "short_3s.ts"}, {"clip.mp4", "short_3s.mp4"}});
    Pump(200ms);
    wxPoint point;
    ASSERT_TRUE(RowPoint(1, &point));
    wxUIActionSimulator sim;
    sim.MouseMove(point);
    Pump(50ms);
    sim.MouseDblClick();
    ASSERT_TRUE(PumpUntil([&] { return player_->GetCurrentName() == kNamed; }, 3s))
        << "playing '" << player_->GetCurrentName() << "'";
    EXPECT_EQ(player_->GetCurrentPath(), folder_.File(kNamed));
    EXPECT_TRUE(WaitPlayingPast(0));
    EXPECT_EQ(rows_->GetSelection(), 1);
    ShowsAt(3, 40, kYellow);
    ShowsAt(440, 60, kYellow);
    const wxImage shot = Grab(rows_);
    EXPECT_EQ(ColourText(shot, 3, 5), ColourText(wxColour(52, 52, 52))) << "row 0 highlighted too";
    EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(ListWindowTest, NamesThatAreNotUtf8ShowReplacementsAndStillOpen)
{
    // Latin-1 bytes from another system's camera software, and a name cut
    // inside a character.
    const std::string latin1 = "th\xE1ng_6.mp4";
    const std::string cut = "b\xC4.mp4";
    MakeFolder({{latin1, "short_3s.mp4"}, {cut, "short_3s.mp4"}});
    ASSERT_EQ(rows_->GetRowCount(), 2);
    struct Row {
        const std::string& name;
        const char* shown;
    };
    const Row rows[] = {{cut, "b\xEF\xBF\xBD.mp4"}, {latin1, "th\xEF\xBF\xBDng_6.mp4"}};
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(rows[index].shown);
        EXPECT_EQ(Text(2, index), rows[index].shown);
        Pump(200ms);
        wxPoint point;
        ASSERT_TRUE(RowPoint(index, &point));
        wxUIActionSimulator sim;
        sim.MouseMove(point);
        Pump(50ms);
        sim.MouseDblClick();
        ASSERT_TRUE(PumpUntil([&] { return player_->GetCurrentName() == rows[index].name; }, 3s))
            << "playing '" << player_->GetCurrentName() << "'";
        EXPECT_EQ(player_->GetCurrentPath(), folder_.File(rows[index].name));
        EXPECT_TRUE(WaitPlayingPast(0));
        EXPECT_EQ(rows_->GetSelection(), index);
        EXPECT_EQ(Label(player_->Controls().txtFilename), rows[index].shown);
        // The next double click is a new request.
        Pump(600ms);
    }
    EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(ListWindowTest, TwoFastDoubleClicksOpenOnce)
{
    MakeFolder({{kNamed, "short_3s.ts"}, {"clip.mp4", "short_3s.mp4"}});
    Pump(200ms);
    int& opens = CountEvents(wxEVT_OPEN_SELECTED);
    int doubleClicks = 0;
    rows_->Bind(wxEVT_LEFT_DCLICK, [&](wxMouseEvent& event) {
        ++doubleClicks;
        event.Skip();
    });
    wxPoint point;
    ASSERT_TRUE(RowPoint(0, &point));
    wxUIActionSimulator sim;
    sim.MouseMove(point);
    Pump(50ms);
    // Six presses at once: the window system makes a double, a triple, a
    // single and a double click of them.
    for (int i = 0; i < 3; ++i)
        sim.MouseDblClick();
    ASSERT_TRUE(PumpUntil([&] { return player_->GetCurrentName() == "clip.mp4"; }, 3s))
        << "playing '" << player_->GetCurrentName() << "'";
    Pump(500ms);
    ASSERT_GE(doubleClicks, 2) << "the second double click never arrived";
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(rows_->GetSelection(), 0);
    ShowsAt(3, 5, kYellow);
}

TEST_F(ListWindowTest, TheOpenDialogStartsWithoutACardFolder)
{
    if (!platform::MountRoots().empty())
        GTEST_SKIP() << "volumes are mounted here";
    EXPECT_EQ(wxListFrame::DefaultFolder(), "");
}

TEST_F(ListWindowTest, OpenChosenShowsTheFolderAndPlays)
{
    MakeFolder({{"clip.mp4", "short_3s.mp4"}});
    testsupport::TempFolder other("list-chosen");
    std::filesystem::copy_file(testsupport::FixturePath("short_3s.ts"), other.File(kNamed));
    std::filesystem::copy_file(testsupport::FixturePath("short_3s.mp4"), other.File("b.mp4"));
    hub_.listWindow->Controls().slnFileListHoriz->SetValue(700);
    rows_->SetXOrigin(-98);

    list_->OpenChosen(other.Path(), other.File(kNamed), kNamed);
    EXPECT_EQ(player_->GetFolder(), other.Path());
    ASSERT_EQ(rows_->GetRowCount(), 2);
    EXPECT_EQ(Text(2, 0), "b.mp4");
    EXPECT_EQ(rows_->GetXOrigin(), 0);
    EXPECT_EQ(hub_.listWindow->Controls().slnFileListHoriz->GetValue(), 0);
    EXPECT_EQ(player_->GetCurrentName(), kNamed);
    EXPECT_EQ(player_->GetCurrentPath(), other.File(kNamed));
    EXPECT_EQ(rows_->GetSelection(), 1);
    EXPECT_TRUE(WaitPlayingPast(0));
}

// ---- the folder read whole: figures, progress and drives ----

class ListDrivesTest : public ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The pointer off the rows: the status line tells what it points at.
        wxUIActionSimulator().MouseMove(1590, 1190);
        Pump(50ms);
        // a and b make one drive (b starts as a does); c is months later.
        MakeFolder({{"a.mp4", "short_3s.mp4"}, {"b.mp4", "drive_moov_last.mp4"}, {"c.mp4", "midnight.mp4"}});
    }

    bool ReadWhole() { return PumpUntil([&] { return list_->StatusProgress().empty(); }, 20s); }

    static bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
};

const wxColour kList(52, 52, 52);
const wxColour kRule(138, 255, 51);
const wxColour kStripes[2] = {wxColour(95, 179, 36), wxColour(156, 155, 156)};

TEST_F(ListDrivesTest, TheRowsGetTheirFiguresAndTheDrivesTheirMarks)
{
    // Nothing is read yet: the reader waits while a recording may come up.
    EXPECT_EQ(list_->StatusProgress(), "Reading 1 of 3");
    EXPECT_FALSE(list_->FiguresOfRow(0).arrived);
    ASSERT_TRUE(ReadWhole()) << list_->StatusProgress();

    const int drives[] = {0, 0, 1};
    for (int row = 0; row < 3; ++row) {
        const recordings::RowFigures figures = list_->FiguresOfRow(row);
        EXPECT_TRUE(figures.arrived) << row;
        EXPECT_TRUE(figures.read) << row;
        EXPECT_GT(figures.fixes, 0) << row;
        EXPECT_GT(figures.distanceM, 0) << row;
        EXPECT_GT(figures.maxKmh, 0) << row;
        EXPECT_EQ(figures.drive, drives[row]) << row;
        EXPECT_EQ(figures.drives, 2) << row;
    }
    EXPECT_NEAR(list_->FiguresOfRow(0).durationS, 3, 0.5);
    EXPECT_NEAR(list_->FiguresOfRow(1).durationS, 10, 0.5);
    // No row pointed at or playing: the folder's own figures.
    EXPECT_TRUE(StartsWith(list_->StatusFigures(), "2 drives \u00b7 ")) << list_->StatusFigures();

    // The second drive starts under a rule; each drive has its stripe.
    const int pitch = rows_->GetRowPitch(0);
    ShowsAt(150, 2 * pitch, kRule);
    ShowsAt(150, 2 * pitch + 1, kRule);
    ShowsAt(150, pitch, kList);
    ShowsAt(1, pitch / 2, kStripes[0]);
    ShowsAt(1, pitch + pitch / 2, kStripes[0]);
    ShowsAt(1, 2 * pitch + pitch / 2, kStripes[1]);

    // The playing row's figures.
    hub_.windows.HighlightRecording("c.mp4");
    EXPECT_TRUE(StartsWith(list_->StatusFigures(), "Drive 2 of 2 \u00b7 ")) << list_->StatusFigures();
    EXPECT_NE(list_->StatusFigures().find(" km/h"), std::string::npos) << list_->StatusFigures();
}

TEST_F(ListDrivesTest, TheRowUnderThePointerIsTold)
{
    ASSERT_TRUE(ReadWhole());
    hub_.windows.HighlightRecording("c.mp4");
    wxPoint point;
    ASSERT_TRUE(RowPoint(0, &point));
    wxUIActionSimulator().MouseMove(point);
    EXPECT_TRUE(PumpUntil([&] { return StartsWith(list_->StatusFigures(), "Drive 1 of 2 \u00b7 "); }, 3s))
        << list_->StatusFigures();
    // Off the rows, the playing row's again.
    wxUIActionSimulator().MouseMove(1590, 1190);
    EXPECT_TRUE(PumpUntil([&] { return StartsWith(list_->StatusFigures(), "Drive 2 of 2 \u00b7 "); }, 3s))
        << list_->StatusFigures();
}

TEST_F(ListDrivesTest, APlayingRecordingComesFirst)
{
    player_->OpenRecording(folder_.File("b.mp4"), "b.mp4");
    ASSERT_TRUE(player_->GetDriveFeed().Held());
    // While held, nothing of the folder is read.
    ASSERT_TRUE(PumpUntil([&] { return !player_->GetDriveFeed().Held(); }, 10s));
    EXPECT_GE(player_->GetEngine()->GetTime(), 300);
    ASSERT_TRUE(ReadWhole());
    EXPECT_TRUE(list_->FiguresOfRow(2).read);
}

TEST_F(ListDrivesTest, ANewFolderTakesOverTheRead)
{
    testsupport::TempFolder other{"list-window-other"};
    std::filesystem::copy_file(testsupport::FixturePath("short_3s.ts"), other.File("z.ts"));
    player_->SetFolder(other.Path());
    hub_.windows.ShowListFolder(other.Path());
    ASSERT_EQ(rows_->GetRowCount(), 1);
    EXPECT_EQ(list_->StatusProgress(), "Reading 1 of 1");
    ASSERT_TRUE(ReadWhole());
    const recordings::RowFigures figures = list_->FiguresOfRow(0);
    EXPECT_TRUE(figures.read);
    EXPECT_EQ(figures.fixes, 3);
    EXPECT_EQ(player_->GetDrives()->Folder(), other.Path());
    EXPECT_EQ(player_->GetDrives()->Total(), 1);
}

// A recording the camera never finished: an amber "cut" badge at the row's
// right end, and the status line says what to do; the healthy row has none.
TEST_F(ListDrivesTest, ACutRecordingIsTaggedInItsRow)
{
    testsupport::TempFolder other{"list-window-cut"};
    std::filesystem::copy_file(testsupport::FixturePath("short_3s.mp4"), other.File("a.mp4"));
    std::filesystem::copy_file(testsupport::FixturePath("cut_in_video.mp4"), other.File("b.mp4"));
    player_->SetFolder(other.Path());
    hub_.windows.ShowListFolder(other.Path());
    ASSERT_EQ(rows_->GetRowCount(), 2);
    ASSERT_TRUE(ReadWhole());
    const int cutRow = rows_->FindRow(2, "b.mp4");
    const int goodRow = rows_->FindRow(2, "a.mp4");
    ASSERT_GE(cutRow, 0);
    ASSERT_GE(goodRow, 0);
    EXPECT_TRUE(list_->FiguresOfRow(cutRow).cut);
    EXPECT_FALSE(list_->FiguresOfRow(goodRow).cut);

    const wxColour amber(245, 166, 35);
    const int pitch = rows_->GetRowPitch(0);
    const int right = rows_->GetClientSize().x - 5;
    ShowsAt(right, cutRow * pitch + pitch / 2, amber);
    const wxImage shot = Grab(rows_);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_NE(ColourText(shot, right, goodRow * pitch + pitch / 2), ColourText(amber));

    hub_.windows.HighlightRecording("b.mp4");
    EXPECT_EQ(list_->StatusFigures(), "cut off before the camera finished it: open it to repair a copy");
}

}  // namespace
