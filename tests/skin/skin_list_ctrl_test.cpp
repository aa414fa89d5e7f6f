// The owner-drawn list: its rows and column records, the answers to
// out-of-range requests, and in a real frame under Xvfb what it draws (read
// back from the screen) and the row a double click hands its owner.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "platform/platform.h"
#include "skin/controls/skin_list_ctrl.h"
#include "support/gui_test.h"
#include "support/gui_windows.h"

using namespace std::chrono_literals;
using testsupport::ColourText;
using testsupport::Grab;

namespace {

// Drives a real list control in a shown frame and checks it three ways: by its getters, by pixels
// read back from the screen, and by the calls it makes on a recording owner. The fixture builds a
// fresh frame and list for each test; rows are then added in a fixed date, time and name shape, so
// positions can be worked out by hand. Cells are 32 high with a one-pixel gap, which puts row r at
// 33 r, and columns 105, 105 and 420 wide start at x 0, 106 and 212. Pixel tests must settle the
// window first, then poll until the expected colour appears before they grab the picture they
// examine.
const wxColour kCell(52, 52, 52);
const wxColour kWhite(255, 255, 255);
const wxColour kYellow(235, 235, 0);
// The list's own background. It differs from the cell colours, so a gap or an empty area can't
// pass for a cell.
const wxColour kControl(0, 0, 200);

// Height and width are given outright and don't follow from the font, so the expected coordinates
// hold whatever font the system picks.
wxSkinListCell Cell(int width, const std::string& text, const wxColour& background = kCell, int height = 32)
{
    wxSkinListCell cell;
    cell.width = width;
    cell.height = height;
    cell.font = wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    cell.text = wxString::FromUTF8(text);
    cell.background = background;
    cell.textColour = kWhite;
    return cell;
}

// A row as the list window makes one: date, time, file name.
int AppendRecording(wxSkinListCtrl* list, const std::string& name, int height = 32)
{
    const wxSkinListCell row[] = {Cell(105, "2015:06:30", kCell, height), Cell(105, "14:05:09", kCell, height),
                                  Cell(420, name, kCell, height)};
    // Returns what the list answers: the new row count, or -1 if a row of three cells fits neither
    // the column records nor the column count.
    return list->AppendRow(3, row);
}

// Stands in for the list's owner and records what it is told. The tick is handed out by reference,
// so the list both reads the time of the last open request and stores the new one here; 0 means no
// request yet.
class Owner : public wxSkinListOwner {
public:
    void SetSelectedName(const std::string& name) override { names.push_back(name); }
    void PostOpenSelected() override { ++posts; }
    std::uint64_t& LastListOpenTick() override { return last; }

    std::vector<std::string> names;
    int posts = 0;
    std::uint64_t last = 0;
};

// Frame and list live for one test. The list is a child of the frame, so destroying the frame also
// deletes it and no test may delete it itself.
class SkinListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "list test", wxPoint(30, 30), wxSize(540, 260));
        frame_->SetBackgroundColour(wxColour(0, 160, 0));
        // Without a border the client area is the full 490 by 200 that the pixel positions and the
        // count of fitting rows depend on.
        list_ = new wxSkinListCtrl(frame_, wxID_ANY, "ignored", wxPoint(10, 10), wxSize(490, 200), wxNO_BORDER,
                                   "wxSkinCheckBox");
        list_->SetBackgroundColour(kControl);
        // A second child, so that the frame does not stretch the list over itself.
        new wxWindow(frame_, wxID_ANY, wxPoint(0, 220), wxSize(10, 10));
        frame_->Show();
    }
    void TearDown() override
    {
        frame_->Destroy();
        // A top-level window is deleted later, from the event loop, so the loop has to run before
        // the next test builds its own frame.
        testsupport::Pump(50ms);
    }

    // Brings the list to a drawn state: waits until it is on screen, forces a paint, then lets the
    // display catch up. Call it after the rows and settings are in place.
    void Settle()
    {
        ASSERT_TRUE(testsupport::PumpUntil([&] { return list_->IsShownOnScreen(); }, 5s));
        list_->Refresh(false);
        list_->Update();
        testsupport::Pump(200ms);
    }

    // Waits until the screen shows `colour` at the list's (x, y).
    bool Shows(int x, int y, const wxColour& colour)
    {
        // Repaints on every attempt, because a single paint may reach the screen later than the
        // grab. It gives up after three seconds and returns false, so callers can report the
        // colour really found.
        return testsupport::PumpUntil(
            [&] {
                list_->Refresh(false);
                const wxImage shot = Grab(list_);
                return shot.IsOk() && ColourText(shot, x, y) == ColourText(colour);
            },
            3s);
    }

    // Twenty rows, as in the bottom-align cases.
    void Fill(int rows = 20)
    {
        // Has to come before the rows: with no column records, this count is what makes the list
        // accept rows of three cells. The list must be empty, as each append is expected to return
        // i + 1.
        list_->SetColumnCount(3);
        for (int i = 0; i < rows; ++i)
            ASSERT_EQ(AppendRecording(list_, "row" + std::to_string(i) + ".ts"), i + 1);
    }

    wxFrame* frame_ = nullptr;
    wxSkinListCtrl* list_ = nullptr;
};

TEST_F(SkinListCtrlTest, StartsEmpty)
{
    EXPECT_EQ(list_->GetRowCount(), 0);
    EXPECT_EQ(list_->GetColumnCount(), 0);
    EXPECT_EQ(list_->GetTopRow(), 0);
    EXPECT_EQ(list_->GetSelection(), -1);
    EXPECT_EQ(list_->GetXOrigin(), 0);
    EXPECT_FALSE(list_->GetAlignBottom());
    EXPECT_TRUE(list_->GetColumns().empty());
    EXPECT_EQ(list_->GetName(), "wxSkinCheckBox");
}

TEST_F(SkinListCtrlTest, AppendRowRefusesAMismatchingCellCount)
{
    const wxSkinListCell two[] = {Cell(105, "a"), Cell(105, "b")};
    const wxSkinListCell three[] = {Cell(105, "a"), Cell(105, "b"), Cell(420, "c")};

    // Three column records.
    for (int i = 0; i < 3; ++i)
        list_->AppendColumn(Cell(105, "col"));
    // The column count is still 0 here, so only the three records decide: two cells are refused,
    // three are accepted.
    EXPECT_EQ(list_->AppendRow(2, two), -1);
    EXPECT_EQ(list_->GetRowCount(), 0);
    EXPECT_EQ(list_->AppendRow(3, three), 1);
    EXPECT_EQ(list_->AppendRow(2, two), -1);
    EXPECT_EQ(list_->GetRowCount(), 1);
    // Cells are addressed by column, then row. Row 1 would exist in the first two columns if the
    // refused call had stored its cells before checking the count.
    EXPECT_EQ(list_->GetCell(0, 1), nullptr) << "a refused row left a cell behind";
    EXPECT_EQ(list_->GetCell(1, 1), nullptr);

    // No column records, a column count for rows of 3.
    list_->DeleteAll();
    list_->SetColumnCount(3);
    EXPECT_EQ(list_->AppendRow(2, two), -1);
    EXPECT_EQ(list_->GetRowCount(), 0);
    EXPECT_EQ(list_->AppendRow(3, three), 1);
    EXPECT_EQ(list_->AppendRow(3, three), 2);
    ASSERT_NE(list_->GetCell(2, 1), nullptr);
    EXPECT_EQ(list_->GetCell(2, 1)->text, "c");

    // Either count is accepted: two records and three lists per row.
    list_->DeleteAll();
    // The column count of 3 survived the deletion, so two records now stand beside it. Two cells
    // match the records, three match the count, and one matches neither.
    list_->AppendColumn(Cell(105, "x"));
    list_->AppendColumn(Cell(105, "y"));
    EXPECT_EQ(list_->AppendRow(2, two), 1);
    EXPECT_EQ(list_->AppendRow(3, three), 2);
    EXPECT_EQ(list_->AppendRow(1, three), -1);
}

TEST_F(SkinListCtrlTest, AppendColumnStopsAtThirtyTwo)
{
    for (int i = 1; i <= 32; ++i)
        ASSERT_EQ(list_->AppendColumn(Cell(10, std::to_string(i))), i);
    // A full list answers with its unchanged count, not with -1, so the return value alone doesn't
    // tell a caller that the column was dropped.
    EXPECT_EQ(list_->AppendColumn(Cell(10, "33")), 32);
    EXPECT_EQ(list_->AppendColumn(Cell(10, "34")), 32);
    ASSERT_EQ(list_->GetColumns().size(), 32u);
    EXPECT_EQ(list_->GetColumns().back().text, "32");
}

TEST_F(SkinListCtrlTest, FindRowIsExactAndWithinTheColumnCount)
{
    // Rows 0 to 2 come from here, so the two names that differ only in case land in rows 3 and 4.
    // Finding the lower-case one in row 4 proves that row 3 was passed over.
    Fill(3);
    AppendRecording(list_, "Clip.mp4");
    AppendRecording(list_, "clip.mp4");
    struct Case {
        int column;
        const char* text;
        int row;
    };
    const Case cases[] = {
        {2, "row1.ts", 1},
        {2, "clip.mp4", 4},
        {2, "Clip.mp4", 3},
        {2, "CLIP.MP4", -1},
        {2, "clip", -1},
        {2, "clip.mp4 ", -1},
        {2, "", -1},
        {0, "2015:06:30", 0},   // the first of equal texts
        {1, "14:05:09", 0},
        {3, "row1.ts", -1},     // not below the column count
        {-1, "row1.ts", -1},
        {31, "row1.ts", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list_->FindRow(c.column, wxString::FromUTF8(c.text)), c.row)
            << "column " << c.column << " '" << c.text << "'";

    // Rows added against column records only: the column count for rows is
    // 0, so no column is below it.
    list_->DeleteAll();
    list_->SetColumnCount(0);
    for (int i = 0; i < 3; ++i)
        list_->AppendColumn(Cell(105, "col"));
    // The append succeeds through the three records, yet the search fails: the two calls look at
    // different counts.
    AppendRecording(list_, "clip.mp4");
    EXPECT_EQ(list_->FindRow(2, "clip.mp4"), -1);
}

TEST_F(SkinListCtrlTest, RowPitchAndRowWidth)
{
    EXPECT_EQ(list_->GetRowPitch(0), 0) << "no rows";
    // The argument of the pitch is a column and that of the width is a row. The rows are made 20
    // and 40 high to show that the pitch comes from row 0 alone: 20 + 1 = 21.
    list_->SetColumnCount(3);
    EXPECT_EQ(list_->GetRowWidth(0), 0) << "no rows";
    AppendRecording(list_, "a.ts", 20);
    AppendRecording(list_, "b.ts", 40);
    EXPECT_EQ(list_->GetRowPitch(0), 21) << "the first cell's height plus one";
    EXPECT_EQ(list_->GetRowPitch(2), 21);
    EXPECT_EQ(list_->GetRowPitch(3), 0) << "a column list without cells";
    // 105 + 105 + 420 = 630: the one-pixel gaps between columns are not part of the row width.
    EXPECT_EQ(list_->GetRowWidth(0), 630);
    EXPECT_EQ(list_->GetRowWidth(1), 630);
    EXPECT_EQ(list_->GetRowWidth(2), 0) << "no such row";

    list_->SetColumnCount(2);
    EXPECT_EQ(list_->GetRowWidth(0), 210) << "over the column count for rows only";
    list_->SetColumnCount(4);
    // One missing cell makes the whole width 0; the three cells that exist are not summed up.
    EXPECT_EQ(list_->GetRowWidth(0), 0) << "the fourth column has no cell";
    list_->SetColumnCount(0);
    EXPECT_EQ(list_->GetRowWidth(0), 0) << "column count 0";

    list_->SetColumnCount(3);
    list_->DeleteAll();
    AppendRecording(list_, "zero.ts", 0);
    // Even a cell of height 0 gives a pitch of 1, which keeps it apart from the 0 that means there
    // is no cell.
    EXPECT_EQ(list_->GetRowPitch(0), 1);
}

TEST_F(SkinListCtrlTest, DeleteAllKeepsTheColumnCountAndTheOrigin)
{
    // One record and a column count of 3 are both set, so the test can tell which of them the
    // deletion clears. The values set below also differ from their defaults, or a reset could not
    // be seen.
    list_->AppendColumn(Cell(105, "Video"));
    Fill(5);
    list_->SetXOrigin(-48);
    list_->SetTopRow(3);
    list_->SetSelection(2);
    list_->SetAlignBottom(true);

    list_->DeleteAll();
    EXPECT_EQ(list_->GetRowCount(), 0);
    EXPECT_TRUE(list_->GetColumns().empty());
    EXPECT_EQ(list_->GetCell(2, 0), nullptr);
    EXPECT_EQ(list_->GetTopRow(), 0);
    EXPECT_EQ(list_->GetSelection(), -1);
    // What describes the layout stays, while what refers to rows is reset. The refill below relies
    // on this: its three cells are accepted only because the count is still 3.
    EXPECT_EQ(list_->GetColumnCount(), 3);
    EXPECT_EQ(list_->GetXOrigin(), -48);
    // Refilled, the rows start again at row 0.
    EXPECT_EQ(AppendRecording(list_, "again.ts"), 1);
    EXPECT_EQ(list_->FindRow(2, "again.ts"), 0);
}

TEST_F(SkinListCtrlTest, TheHeadersLastColumnReachesTheRightEdge)
{
    const wxColour red(200, 0, 0), green(0, 200, 0), grey(90, 90, 90);
    list_->AppendColumn(Cell(105, "", red, 34));
    list_->AppendColumn(Cell(105, "", green, 34));
    list_->AppendColumn(Cell(105, "", grey, 34));
    Settle();
    ASSERT_TRUE(Shows(489, 10, grey)) << "the right edge shows " << ColourText(Grab(list_), 489, 10);
    const wxImage shot = Grab(list_);
    struct Probe {
        int x;
        wxColour colour;
    };
    // The probes sit on both sides of each border: red covers 0 to 104, green 106 to 210, and grey
    // starts at 212. The last column is stored as 105 wide but drawn over the remaining 490 - 212
    // = 278 pixels.
    const Probe probes[] = {{0, red}, {104, red}, {106, green}, {210, green}, {212, grey}, {350, grey}, {489, grey}};
    for (const Probe& p : probes)
        EXPECT_EQ(ColourText(shot, p.x, 20), ColourText(p.colour)) << "x " << p.x;
    EXPECT_NE(ColourText(shot, 211, 20), ColourText(grey)) << "the third column starts at 212";
    EXPECT_NE(ColourText(shot, 300, 34), ColourText(grey)) << "the header is 34 high";
}

TEST_F(SkinListCtrlTest, TheSelectedRowIsYellowWithBlackText)
{
    Fill(4);
    list_->SetSelection(1);
    Settle();
    // Row 1 spans y 33..64; the text starts 12 pixels in.
    ASSERT_TRUE(Shows(3, 40, kYellow)) << "row 1 shows " << ColourText(Grab(list_), 3, 40);
    const wxImage shot = Grab(list_);
    EXPECT_EQ(ColourText(shot, 3, 5), ColourText(kCell)) << "row 0";
    EXPECT_EQ(ColourText(shot, 3, 70), ColourText(kCell)) << "row 2";
    // The third cell runs from x 212 past the right edge, so x 480 lies inside it, and y 60 is
    // still within the band.
    EXPECT_EQ(ColourText(shot, 480, 60), ColourText(kYellow)) << "the file-name cell of row 1";

    // Text pixels: dark in the selected band, light in the others.
    const auto count = [&](int y0, int y1, auto&& test) {
        // Counts over the full list width; y1 is excluded, so 33 and 65 cover exactly the band of
        // row 1.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 490; ++x)
                if (test(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)))
                    ++n;
        return n;
    };
    // The cell grey of 52 also passes as dark, so this finds text only in a band already seen to
    // be yellow. Yellow is neither dark nor light, as its blue is 0 and its red 235.
    const auto dark = [](int r, int g, int b) { return r < 60 && g < 60 && b < 60; };
    const auto light = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    EXPECT_GT(count(33, 65, dark), 20) << "no black text in the selected row";
    EXPECT_EQ(count(33, 65, light), 0) << "white text in the selected row";
    EXPECT_GT(count(0, 32, light), 20) << "no white text in row 0";

    // A selection that matches no row highlights nothing.
    list_->SetSelection(40);
    ASSERT_TRUE(Shows(3, 40, kCell));
}

TEST_F(SkinListCtrlTest, BottomAlignShiftsTheLastRowsOntoTheBottomEdge)
{
    Fill(20);
    struct Case {
        int top;
        bool alignBottom;
        int row19;   // top of row 19's band; -1: not on screen
    };
    // 200 / 33 = 6 rows fit.
    const Case cases[] = {{13, true, 167}, {14, true, 165}, {13, false, 198}, {12, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("top " + std::to_string(c.top) + (c.alignBottom ? " bottom-aligned" : ""));
        list_->SetAlignBottom(c.alignBottom);
        list_->SetTopRow(c.top);
        // The selection serves as a marker: the yellow band shows where row 19 was drawn.
        list_->SetSelection(19);
        Settle();
        if (c.row19 < 0) {
            // There is no colour to wait for when the row must be absent, so a fixed delay gives a
            // wrong drawing time to appear.
            testsupport::Pump(200ms);
            const wxImage shot = Grab(list_);
            for (int y = 0; y < 200; ++y)
                ASSERT_NE(ColourText(shot, 3, y), ColourText(kYellow)) << "row 19 drawn at " << y;
            continue;
        }
        ASSERT_TRUE(Shows(3, c.row19, kYellow)) << "row 19 not at " << c.row19;
        const wxImage shot = Grab(list_);
        EXPECT_NE(ColourText(shot, 3, c.row19 - 1), ColourText(kYellow));
        // The band's last line is 31 below its first, but at 198 that would be 229, so the probe
        // is held to the last visible line, 199.
        EXPECT_EQ(ColourText(shot, 3, std::min(c.row19 + 31, 199)), ColourText(kYellow));
        // The shifted row 13 is cut above: only its last line shows.
        if (c.alignBottom && c.top == 13) {
            EXPECT_EQ(ColourText(shot, 3, 0), ColourText(kCell)) << "row 13 should show its last line at y 0";
        }
    }
}

TEST_F(SkinListCtrlTest, TheOriginMovesTheColumnsLeft)
{
    Fill(2);
    list_->SetSelection(0);
    // The third column starts at 212 - 140 = 72, and the gap before it moves from 211 to 71.
    list_->SetXOrigin(-140);
    Settle();
    // The file-name cell spans 72..491: it still reaches the right edge,
    // and its left edge has moved to 72.
    ASSERT_TRUE(Shows(489, 5, kYellow));
    const wxImage shot = Grab(list_);
    EXPECT_EQ(ColourText(shot, 72, 5), ColourText(kYellow));
    EXPECT_NE(ColourText(shot, 71, 5), ColourText(kYellow)) << "the gap before the third column";
}

TEST_F(SkinListCtrlTest, ADoubleClickHandsTheRowToTheOwner)
{
    Fill(20);
    Owner owner;
    list_->SetOwner(&owner);
    list_->SetTopRow(13);
    list_->SetAlignBottom(true);
    Settle();

    // Real double clicks: on the date cell of row 19 (drawn at 167), then
    // at once again, which is the same request.
    wxUIActionSimulator sim;
    // The simulator works in screen coordinates. Row 19 covers y 167 to 198, so 180 is well inside
    // it.
    sim.MouseMove(list_->ClientToScreen(wxPoint(20, 180)));
    testsupport::Pump(50ms);
    sim.MouseDblClick();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return owner.posts == 1; }, 3s));
    // The list has written the time of the request into the owner through the reference, and this
    // is what the next double click is compared with.
    const std::uint64_t stored = owner.last;
    EXPECT_GE(stored, 1u);
    EXPECT_LE(stored, platform::TickCount());
    sim.MouseDblClick();
    testsupport::Pump(100ms);
    EXPECT_EQ(owner.posts, 1) << "the repeat opened again";
    // The name is taken from the third column although the click was on the date, and it was
    // handed over once only.
    ASSERT_EQ(owner.names, std::vector<std::string>{"row19.ts"});

    // The hit test, through the event the toolkit delivers.
    struct Case {
        int x, y;
        const char* name;   // nullptr: no row
    };
    // Row 13 starts at -31, so row 14 covers 2 to 33, row 15 covers 35 to 66, and row 18 ends at
    // 165, which leaves y 166 as a gap.
    const Case cases[] = {
        {5, 0, "row13.ts"},     // row 13 shows its last pixel at y 0
        {400, 20, "row14.ts"},
        {400, 36, "row15.ts"},
        {489, 167, "row19.ts"},
        {5, 166, nullptr},      // the gap above row 19
        {5, 199, nullptr},      // the gap below it
    };
    for (const Case& c : cases) {
        owner.names.clear();
        owner.posts = 0;
        // Without this reset the tick of the previous case would make the list ignore the next
        // click as a repeat.
        owner.last = 0;
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        event.SetEventObject(list_);
        event.SetPosition(wxPoint(c.x, c.y));
        // The event is handled before this call returns, so the owner can be checked at once
        // without running the event loop.
        list_->GetEventHandler()->ProcessEvent(event);
        if (c.name) {
            EXPECT_EQ(owner.posts, 1) << "at " << c.x << "," << c.y;
            EXPECT_EQ(owner.names, std::vector<std::string>{c.name}) << "at " << c.x << "," << c.y;
        } else {
            EXPECT_EQ(owner.posts, 0) << "at " << c.x << "," << c.y;
        }
    }

    // A stored tick equal to now: ignored. Without an owner nothing happens.
    owner.posts = 0;
    owner.last = platform::TickCount();
    wxMouseEvent again(wxEVT_LEFT_DCLICK);
    // This point is on row 15, so a missing request is due to the tick and not to a missed row.
    again.SetPosition(wxPoint(5, 40));
    list_->GetEventHandler()->ProcessEvent(again);
    EXPECT_EQ(owner.posts, 0);
    // The owner is a local object and the list outlives it until the teardown, so the pointer must
    // not stay behind. The tick is cleared next, so that it can't be the reason for the silence.
    list_->SetOwner(nullptr);
    owner.last = 0;
    list_->GetEventHandler()->ProcessEvent(again);
    EXPECT_EQ(owner.posts, 0);
}

}  // namespace
