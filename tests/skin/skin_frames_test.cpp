// The skinned frames as real top-level windows under Xvfb: the composed
// picture and the shape read back from the X server, the title, the
// title-bar buttons, and moving and resizing by simulated mouse input.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "skin/controls/skin_buttons.h"
#include "skin/skin_registry.h"
#include "skin/skin_window.h"
#include "skin/skin_frame_windows.h"
#include "support/gui_test.h"
#include "support/gui_windows.h"

using namespace std::chrono_literals;
using frametest::HookFrame;
using testsupport::ColourText;
using testsupport::Grab;
using testsupport::Mouse;
using testsupport::ShapeContains;
using testsupport::Solid;

namespace {

// The frame pieces have no pure white (the body is 250), so in the title tests a pixel of exactly
// this colour belongs to the text.
const wxColour kWhite(255, 255, 255);
const wxColour kBlack(0, 0, 0);

// The skin registry is destroyed before and after each test, so none sees names or definitions
// left by another. Frames go into frames_ as soon as they are created, which lets TearDown remove
// them even when an ASSERT leaves the test early.
class SkinFramesTest : public ::testing::Test {
protected:
    void SetUp() override { wxSkinRegistry::Destroy(); }
    void TearDown() override
    {
        // An entry turns null when its window is deleted, so frames that a test has already
        // destroyed or closed are passed over.
        for (wxWindow* frame : frames_)
            if (frame)
                frame->Destroy();
        // Destroying a top-level window only queues it for deletion; the event loop has to run for
        // the frames to go before the registry does.
        testsupport::Pump(50ms);
        wxSkinRegistry::Destroy();
    }

    // A nine-piece frame with the standard pieces at `pos`, client size
    // w x h, shown.
    HookFrame* MakeFrame(const wxPoint& pos, int w, int h, bool show = true)
    {
        // The pieces go in before the size, because composing needs all the border pieces. A
        // failure here is only recorded with EXPECT, as ASSERT cannot be used in a function that
        // returns a value, so callers get the frame either way.
        auto* frame = new HookFrame(pos);
        frames_.push_back(frame);
        frametest::SetPieces(frame, frametest::StandardPieces());
        // Only the height matters here: composing sets x and width from the top strip, which gives
        // (20, 0, 160, 20) for a 200-wide frame.
        frame->SetTitleBar(wxRect(0, 0, 0, 20));
        frame->SetClientSize(w, h);
        frame->Recompose();
        if (show) {
            frame->Show();
            EXPECT_TRUE(frametest::Settle(frame));
            // Tests turn client points into screen points for the mouse, so the frame must have
            // reached its place before they start.
            EXPECT_TRUE(testsupport::PumpUntil([&] { return frame->GetPosition() == pos; }, 3s))
                << "frame at " << frame->GetPosition().x << "," << frame->GetPosition().y;
        }
        return frame;
    }

    // Weak references also let a test see that a frame is really gone, as the closing test does.
    std::vector<wxWeakRef<wxWindow>> frames_;
    Mouse mouse_;
};

// Pixel (client coordinates) of the composed 200 x 100 frame and what it
// shows; null colour: transparent, outside the shape.
struct Expected {
    const char* where;
    int x, y;
    const wxColour* colour;
};

TEST_F(SkinFramesTest, ComposePutsThePiecesInPlaceAndCutsUncoveredPixels)
{
    HookFrame* frame = MakeFrame(wxPoint(100, 100), 200, 100);
    const wxImage& composed = frame->GetComposedImage();
    ASSERT_EQ(composed.GetSize(), wxSize(200, 100));
    ASSERT_TRUE(composed.HasMask());
    // At 200 x 100 the top strip covers x 20 to 179 (200 - 20 - 20 = 160 pixels). The left edge is
    // 10 wide while the body starts at x 20, below the corner's end, so x 10 to 19 beside the body
    // is covered by nothing.
    const Expected rows[] = {
        {"top_left", 10, 10, &frametest::kTopLeft},
        {"top_left's magenta notch", 1, 1, nullptr},
        {"top, stretched", 100, 10, &frametest::kTop},
        {"top, last column", 179, 19, &frametest::kTop},
        {"top_right", 190, 10, &frametest::kTopRight},
        {"left, stretched down", 5, 50, &frametest::kLeft},
        {"beside the narrow left edge", 15, 50, nullptr},
        {"body, stretched", 100, 50, &frametest::kBody},
        {"body's first pixel", 20, 20, &frametest::kBody},
        {"right", 190, 50, &frametest::kRight},
        {"bottom_left", 10, 90, &frametest::kBottomLeft},
        {"bottom, stretched", 100, 90, &frametest::kBottom},
        {"bottom_right", 190, 90, &frametest::kBottomRight},
    };
    for (const Expected& row : rows) {
        // Transparency in the composed picture is a colour, not alpha: a pixel is transparent when
        // all three channels equal the mask colour.
        const bool transparent = composed.GetRed(row.x, row.y) == composed.GetMaskRed() &&
                                 composed.GetGreen(row.x, row.y) == composed.GetMaskGreen() &&
                                 composed.GetBlue(row.x, row.y) == composed.GetMaskBlue();
        if (!row.colour) {
            // The screen is not compared for these points: outside the shape it shows whatever
            // lies behind the frame.
            EXPECT_TRUE(transparent) << row.where << ": " << ColourText(composed, row.x, row.y);
            EXPECT_TRUE(testsupport::ShapeSettles(frame, row.x, row.y, false)) << row.where << " is in the shape";
            continue;
        }
        EXPECT_EQ(ColourText(composed, row.x, row.y), ColourText(*row.colour)) << row.where;
        EXPECT_TRUE(ShapeContains(frame, row.x, row.y)) << row.where << " is out of the shape";
        EXPECT_TRUE(frametest::ShowsAt(frame, row.x, row.y, *row.colour))
            << row.where << ": the screen shows " << ColourText(Grab(frame), row.x, row.y);
    }
    EXPECT_EQ(frame->GetTitleBar(), wxRect(20, 0, 160, 20));

    // A new size composes a new picture and a new outline.
    frame->SetClientSize(300, 150);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return frame->GetComposedImage().GetWidth() == 300; }, 3s));
    // The strip is now 300 - 20 - 20 = 260 wide, and the title bar follows it without another
    // SetTitleBar.
    EXPECT_EQ(frame->GetTitleBar(), wxRect(20, 0, 260, 20));
    // The left edge now runs from y 20 to 129, so the gap beside it reaches y 120, a row that lay
    // below the old 100-high frame.
    EXPECT_TRUE(testsupport::ShapeSettles(frame, 15, 120, false));
    EXPECT_TRUE(frametest::ShowsAt(frame, 290, 140, frametest::kBottomRight));
    EXPECT_TRUE(frametest::ShowsAt(frame, 150, 75, frametest::kBody));
}

TEST_F(SkinFramesTest, MissingPiecesKeepTheLastPicture)
{
    auto* frame = new HookFrame(wxPoint(100, 100));
    frames_.push_back(frame);
    // Created bare: a 1 x 1 black speck.
    EXPECT_EQ(frame->GetComposedImage().GetSize(), wxSize(1, 1));
    EXPECT_EQ(frame->GetClientSize(), wxSize(1, 1));
    frametest::Pieces pieces = frametest::StandardPieces();
    // One missing border piece is enough for Compose to refuse, and it returns false without
    // touching the picture it had.
    pieces.bottomRight = wxImage();
    frametest::SetPieces(frame, pieces);
    EXPECT_FALSE(frame->Compose(200, 100));
    EXPECT_EQ(frame->GetComposedImage().GetSize(), wxSize(1, 1));
    {
        // A sizer on the stack proves that a refusal takes no ownership: had the frame kept it, it
        // would be deleted twice.
        wxBoxSizer refused(wxVERTICAL);  // refused: still ours
        EXPECT_FALSE(frame->SetClientSizer(&refused));
        EXPECT_EQ(frame->GetSizer(), nullptr);
    }
    // The body is not a border piece: without it the middle is a hole.
    pieces = frametest::StandardPieces();
    pieces.body = wxImage();
    frametest::SetPieces(frame, pieces);
    ASSERT_TRUE(frame->Compose(200, 100));
    const wxImage& composed = frame->GetComposedImage();
    // Pixels that no piece covers keep the mask colour, so the hole is transparent.
    EXPECT_EQ(ColourText(composed, 100, 50), ColourText(frametest::kMagenta));
}

// The title drawn in the title bar, by placement; measured with the frame's
// font, which is the one it draws with.
TEST_F(SkinFramesTest, TitleIsPlacedInTheTitleBar)
{
    HookFrame* frame = MakeFrame(wxPoint(100, 100), 200, 100);
    frame->SetForegroundColour(kWhite);
    frame->SetTitle("MMMM");
    wxClientDC measure(frame);
    measure.SetFont(frame->GetFont());
    const int tw = measure.GetTextExtent("MMMM").x;
    // The limits keep the three placements apart. At 149, the widest text let through, left,
    // middle and right start at 21, 26 and 30, so a title in the left place cannot pass for one in
    // the middle, given the four pixels of tolerance below.
    ASSERT_GT(tw, 10);
    ASSERT_LT(tw, 150);
    // Columns of white pixels in the title bar.
    const auto whiteSpan = [&](int& first, int& last) {
        // Reset on every call, because the waits below call this repeatedly and a span from an
        // earlier shot must not survive into the next.
        first = -1;
        last = -1;
        const wxImage shot = Grab(frame);
        // Only the 20 rows of the title bar are searched; a title drawn lower would not be found.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 200; ++x)
                if (ColourText(shot, x, y) == ColourText(kWhite)) {
                    first = first < 0 ? x : std::min(first, x);
                    last = std::max(last, x);
                }
        // False means no white pixel at all, with both ends left at -1.
        return first >= 0;
    };
    const struct {
        const char* row;
        int32_t placement;
        int x;  // where the text extent starts
    } rows[] = {
        {"left", skin::kTitleLeft, 21},
        {"middle", skin::kTitleMiddle, 100 - tw / 2},
        {"right", skin::kTitleRight, 160 + 20 - tw - 1},
    };
    for (const auto& row : rows) {
        frame->SetTitlePlacement(row.placement);
        frame->Refresh();
        int first = -1;
        int last = -1;
        // The first glyph may begin a few pixels inside its extent, so the start has a tolerance
        // of 4, while the last white column must lie within the measured width. The repaint comes
        // through the event loop, hence the wait.
        const bool placed = testsupport::PumpUntil(
            [&] { return whiteSpan(first, last) && first >= row.x && first <= row.x + 4 && last < row.x + tw; }, 3s);
        EXPECT_TRUE(placed) << row.row << ": text from " << row.x << " to " << row.x + tw << ", white from "
                            << first << " to " << last;
    }
    int first = -1;
    int last = -1;
    frame->ShowTitle(false);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !whiteSpan(first, last); }, 3s)) << "title still drawn";
    // SetTitle repaints; with the title shown again the new one appears,
    // still at the right.
    frame->ShowTitle(true);
    frame->SetTitle("WW");
    // "WW" is narrower than "MMMM", so a right-aligned title must start further right; the old
    // one, if still drawn, would begin before x2.
    const int x2 = 160 + 20 - measure.GetTextExtent("WW").x - 1;
    EXPECT_TRUE(testsupport::PumpUntil([&] { return whiteSpan(first, last) && first >= x2 && first <= x2 + 4; }, 3s))
        << "white from " << first << " to " << last << ", the new title starts at " << x2;
}

TEST_F(SkinFramesTest, TopRelatedButtonFollowsTheRightEndOfTheTopStrip)
{
    // A 120-wide top picture; the close button at skin x 150 follows it, the
    // minimize button stays where it was put.
    auto* frame = new HookFrame(wxPoint(100, 100));
    frames_.push_back(frame);
    frametest::Pieces pieces = frametest::StandardPieces();
    pieces.top = Solid(120, 20, frametest::kTop);
    frametest::SetPieces(frame, pieces);
    frame->SetCloseBox(150, 3, Solid(12, 10, kBlack));
    frame->SetMinimizeBox(40, 3, Solid(12, 10, kBlack));
    // The first relation is for the close button and the second for the minimize button, as the
    // rows below show.
    frame->SetBoxRelations(skin::kRelateTop, skin::kRelateAbsolute, skin::kRelateTop);
    EXPECT_EQ(frame->GetTitleBar().width, 120);  // the top picture's width until composed
    ASSERT_NE(frame->GetCloseBox(), nullptr);
    EXPECT_EQ(frame->GetCloseBox()->GetSize(), wxSize(12, 10));
    const struct {
        int width;
        // The strip is the width less 40 for the corners, and the button moves by its difference
        // from the 120-wide picture: at 200 it is 150 + (160 - 120) = 190, at 100 it is 150 + (60
        // - 120) = 90.
        int closeX;
    } rows[] = {{200, 190}, {160, 150}, {300, 290}, {100, 90}};
    for (const auto& row : rows) {
        // Compose can be called directly on a frame that was never shown; it places the buttons as
        // well as building the picture.
        ASSERT_TRUE(frame->Compose(row.width, 100));
        EXPECT_EQ(frame->GetCloseBox()->GetPosition(), wxPoint(row.closeX, 3)) << "width " << row.width;
        EXPECT_EQ(frame->GetMinimizeBox()->GetPosition(), wxPoint(40, 3)) << "width " << row.width;
    }
    // Only the first relayout takes the skin position: a button moved by the
    // program later is still placed from the skin's.
    frame->GetCloseBox()->Move(10, 3);
    // From the skin's x the result is 150 + 40 = 190; starting from the moved button it would have
    // been 10 + 40 = 50.
    ASSERT_TRUE(frame->Compose(200, 100));
    EXPECT_EQ(frame->GetCloseBox()->GetPosition(), wxPoint(190, 3));
}

TEST_F(SkinFramesTest, MinimumSizeRefusesASmallerFrame)
{
    HookFrame* frame = MakeFrame(wxPoint(100, 100), 200, 100);
    // Two 20-pixel corners and one pixel of strip between them, in both directions.
    EXPECT_EQ(frame->GetMinSize(), wxSize(41, 41));
    frame->SetClientSize(10, 10);
    testsupport::Pump(100ms);
    EXPECT_EQ(frame->GetClientSize(), wxSize(41, 41));
    // Dragged smaller by the corner, the same.
    frame->SetMovable(true);
    // SetMovable comes first because outside the title bar a press takes the mouse only on a
    // movable frame. (35, 35) lies in the corner of the 41 x 41 frame, and the drag asks for far
    // less than the minimum.
    mouse_.Drag(Mouse::At(frame, 35, 35), Mouse::At(frame, 5, 5), 3);
    testsupport::Pump(100ms);
    EXPECT_EQ(frame->GetClientSize(), wxSize(41, 41));
}

// Whatever style the program passes, the frame sets its own sizes.
TEST_F(SkinFramesTest, AFrameWithoutResizeBorderStillResizes)
{
    // wxCAPTION leaves out wxRESIZE_BORDER. The frame is built by hand because MakeFrame passes no
    // style.
    auto* frame = new HookFrame(wxPoint(100, 100), wxCAPTION);
    frames_.push_back(frame);
    frametest::SetPieces(frame, frametest::StandardPieces());
    frame->SetClientSize(200, 100);
    frame->Show();
    ASSERT_TRUE(frametest::Settle(frame));
    frame->SetClientSize(240, 120);
    // Nothing here calls Recompose or Compose, so the picture can only follow the size through the
    // frame's own size handling.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return frame->GetComposedImage().GetSize() == wxSize(240, 120); }, 3s));
    EXPECT_EQ(frame->GetClientSize(), wxSize(240, 120));
    EXPECT_TRUE(frametest::ShowsAt(frame, 230, 110, frametest::kBottomRight));
}

TEST_F(SkinFramesTest, DraggingTheTitleBarMovesTheFrame)
{
    HookFrame* frame = MakeFrame(wxPoint(100, 100), 200, 100);
    // The hook overrides y while x is left to the pointer, so the frame must end at x 100 + 50 =
    // 150 and y 160. SetMovable is not called: a press in the title bar, here at y 8 of 20, is
    // enough to move a frame.
    frame->forcedY = 160;
    mouse_.Drag(Mouse::At(frame, 60, 8), Mouse::At(frame, 60 + 50, 8 + 30), 4);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return frame->GetPosition() == wxPoint(150, 160); }, 3s))
        << "frame at " << frame->GetPosition().x << "," << frame->GetPosition().y;
    ASSERT_FALSE(frame->calls.empty());
    EXPECT_EQ(frame->calls.back(), "moving");
    // The hook saw where the pointer would take the frame, and the offset of
    // the pointer in it.
    EXPECT_EQ(frame->lastMoving, wxPoint(150, 130));
    // The offset is the one taken at the press. Measured again with the frame forced to y 160, the
    // pointer at screen y 138 would give -22.
    EXPECT_EQ(frame->lastOffset, wxPoint(60, 8));
    EXPECT_FALSE(frame->HasCapture());
    EXPECT_EQ(frame->GetClientSize(), wxSize(200, 100));
}

TEST_F(SkinFramesTest, WhereAPressStartsADrag)
{
    const struct {
        const char* row;
        bool movable;
        wxPoint press;  // client coordinates of the 200 x 100 frame
        wxPoint moved;  // expected change of position
        wxSize size;    // expected client size after the drag by (+20, +15)
    } rows[] = {
        {"not movable, body", false, {100, 50}, {0, 0}, {200, 100}},
        {"not movable, bottom-right corner", false, {195, 95}, {0, 0}, {200, 100}},
        {"not movable, right edge", false, {195, 50}, {0, 0}, {200, 100}},
        {"movable, body", true, {100, 50}, {20, 15}, {200, 100}},
    };
    for (const auto& row : rows) {
        HookFrame* frame = MakeFrame(wxPoint(100, 100), 200, 100);
        frame->SetMovable(row.movable);
        mouse_.MoveTo(Mouse::At(frame, row.press.x, row.press.y));
        mouse_.Down();
        // None of the presses is in the title bar, so whether the mouse is captured depends on
        // SetMovable alone.
        EXPECT_EQ(frame->HasCapture(), row.movable) << row.row;
        mouse_.MoveTo(Mouse::At(frame, row.press.x + 10, row.press.y + 7));
        // At works from the frame's present place, and a movable frame has already followed the
        // first step by (10, 7). Taking off moved / 2, which is (20, 15) / 2 = (10, 7) in whole
        // numbers, makes the whole pointer path (20, 15) again; for the other rows nothing is
        // taken off.
        mouse_.MoveTo(Mouse::At(frame, row.press.x + 20, row.press.y + 15) - row.moved / 2);
        mouse_.Up();
        testsupport::Pump(100ms);
        EXPECT_EQ(frame->GetPosition(), wxPoint(100, 100) + row.moved) << row.row;
        EXPECT_EQ(frame->GetClientSize(), row.size) << row.row;
        EXPECT_EQ(frame->GetResizeMode(), 0) << row.row;
        EXPECT_FALSE(frame->HasCapture()) << row.row;
        // The next row opens its frame at the same place, so this one has to be gone first; the
        // pump carries out the deletion.
        frame->Destroy();
        testsupport::Pump(50ms);
    }
}

// Resizing works where the press captured the mouse: a movable frame.
TEST_F(SkinFramesTest, ResizingByTheCornerAndTheEdges)
{
    const struct {
        const char* row;
        wxPoint press;
        // The dragged border goes to the pointer and does not keep its distance from it: a press
        // at x 195 moved by 30 gives a width of 225, not 230. An edge changes one direction only,
        // so the right edge leaves the height at 100 in spite of the 20 pixels down.
        wxSize size;  // after a drag by (+30, +20)
    } rows[] = {
        {"corner", {195, 95}, {225, 115}},
        {"corner, wider press band", {187, 87}, {217, 107}},
        {"right edge", {195, 50}, {225, 100}},
        {"bottom edge", {100, 95}, {200, 115}},
    };
    for (const auto& row : rows) {
        HookFrame* frame = MakeFrame(wxPoint(100, 100), 200, 100);
        frame->SetMovable(true);
        mouse_.Drag(Mouse::At(frame, row.press.x, row.press.y), Mouse::At(frame, row.press.x + 30, row.press.y + 20),
                    3);
        EXPECT_TRUE(testsupport::PumpUntil([&] { return frame->GetClientSize() == row.size; }, 3s))
            << row.row << ": " << frame->GetClientSize().x << "x" << frame->GetClientSize().y;
        // Corner and edge drags change the size only; the top-left point must stay where it was.
        EXPECT_EQ(frame->GetPosition(), wxPoint(100, 100)) << row.row;
        EXPECT_EQ(frame->GetComposedImage().GetSize(), row.size) << row.row;
        ASSERT_FALSE(frame->calls.empty()) << row.row;
        // Resizing reports through its own hook, and that must be the last call of the drag.
        EXPECT_EQ(frame->calls.back(), "resized") << row.row;
        EXPECT_EQ(frame->GetResizeMode(), 0) << row.row;
        frame->Destroy();
        testsupport::Pump(50ms);
    }
}

// GDK's name of the frame's cursor; empty when it has none of its own.
std::string CursorType(wxWindow* window)
{
    // Cursors are compared by GDK type number, since two cursors made separately for the same
    // shape are different objects.
    const wxCursor cursor = window->GetCursor();
    if (!cursor.IsOk())
        return "";
    GdkCursor* gdk = cursor.GetCursor();
    return gdk ? std::to_string(static_cast<int>(gdk_cursor_get_cursor_type(gdk))) : "";
}

TEST_F(SkinFramesTest, ResizeCursorsOnTheBordersWhileAllowed)
{
    HookFrame* frame = MakeFrame(wxPoint(100, 100), 200, 100);
    // The expected types are read from the toolkit's own cursors, so no GDK number is written into
    // the test.
    const std::string corner = std::to_string(static_cast<int>(
        gdk_cursor_get_cursor_type(wxCursor(wxCURSOR_SIZENWSE).GetCursor())));
    const std::string we =
        std::to_string(static_cast<int>(gdk_cursor_get_cursor_type(wxCursor(wxCURSOR_SIZEWE).GetCursor())));
    const std::string ns =
        std::to_string(static_cast<int>(gdk_cursor_get_cursor_type(wxCursor(wxCURSOR_SIZENS).GetCursor())));
    const struct {
        const char* row;
        wxPoint at;
        bool allowed;
        std::string cursor;
    } rows[] = {
        {"corner", {195, 95}, true, corner},
        {"right edge", {195, 40}, true, we},
        {"bottom edge", {60, 95}, true, ns},
        {"middle", {100, 50}, true, ""},
        {"corner over a skinned control", {195, 95}, false, ""},
    };
    for (const auto& row : rows) {
        // The permission belongs to the class and is shared by all windows. The last row withdraws
        // it and expects no cursor even in the corner.
        wxSkinWindow::SetResizeCursorAllowed(row.allowed);
        // The pointer first stops one pixel away, so the second move is a real motion inside the
        // zone under test.
        mouse_.MoveTo(Mouse::At(frame, row.at.x - 1, row.at.y - 1));
        mouse_.MoveTo(Mouse::At(frame, row.at.x, row.at.y));
        EXPECT_TRUE(testsupport::PumpUntil([&] { return CursorType(frame) == row.cursor; }, 2s))
            << row.row << ": cursor " << CursorType(frame);
    }
    // Put back for the tests that follow. The rows use EXPECT, so this line is reached even when
    // one of them fails.
    wxSkinWindow::SetResizeCursorAllowed(true);
}

TEST_F(SkinFramesTest, TitleBarButtons)
{
    HookFrame* frame = MakeFrame(wxPoint(100, 100), 200, 100);
    frame->SetCloseBox(170, 4, Solid(12, 12, kBlack));
    frame->SetMaximizeBox(150, 4, Solid(12, 12, kBlack));
    frame->SetMinimizeBox(130, 4, Solid(12, 12, kBlack));
    // An over picture goes onto a button that already exists, so it has to follow SetCloseBox.
    frame->SetCloseBoxOver(Solid(12, 12, kWhite));
    ASSERT_NE(frame->GetCloseBox(), nullptr);
    ASSERT_NE(frame->GetMinimizeBox(), nullptr);
    ASSERT_NE(frame->GetMaximizeBox(), nullptr);
    // These numbers are the toolkit's wxID_CLOSE_FRAME, wxID_ICONIZE_FRAME and
    // wxID_MAXIMIZE_FRAME, which is why menu commands with the same ids reach the same actions.
    EXPECT_EQ(frame->GetCloseBox()->GetId(), 5201);
    EXPECT_EQ(frame->GetMinimizeBox()->GetId(), 5205);
    EXPECT_EQ(frame->GetMaximizeBox()->GetId(), 5204);
    EXPECT_EQ(frame->GetCloseBox()->GetOverImage().GetSize(), wxSize(12, 12));
    EXPECT_FALSE(frame->GetMinimizeBox()->GetOverImage().IsOk());
    testsupport::Pump(100ms);

    // No window manager here, so maximizing changes nothing: the hook is told
    // the state asked for, every time.
    const struct {
        const char* row;
        // These pointers are good only until the minimize button is removed below; the table must
        // not be used after that.
        wxSkinButton* box;
        std::vector<std::string> calls;
    } rows[] = {
        {"close", frame->GetCloseBox(), {"close"}},
        {"minimize", frame->GetMinimizeBox(), {"minimize"}},
        {"maximize", frame->GetMaximizeBox(), {"resized", "maximized"}},
    };
    for (const auto& row : rows) {
        // Cleared for each row because the whole list is compared, so an extra or repeated hook
        // call fails too. The hooks skip the default work here, which keeps the frame alive after
        // "close".
        frame->calls.clear();
        mouse_.Click(Mouse::Centre(row.box));
        EXPECT_TRUE(testsupport::PumpUntil([&] { return frame->calls == row.calls; }, 2s)) << row.row;
    }
    // The menu commands with the same ids do the same.
    for (const auto& row : rows) {
        frame->calls.clear();
        // ProcessEvent runs the handlers before it returns, so the calls are checked at once,
        // without a wait.
        wxCommandEvent command(wxEVT_MENU, row.box->GetId());
        frame->GetEventHandler()->ProcessEvent(command);
        EXPECT_EQ(frame->calls, row.calls) << row.row << " from the menu";
    }
    // An invalid picture removes a button.
    frame->SetMinimizeBox(0, 0, wxImage());
    // The accessor is null straight away; the search by id below, after the event loop has run,
    // checks that no child window stays behind either.
    EXPECT_EQ(frame->GetMinimizeBox(), nullptr);
    frame->SetMinimizeBoxOver(Solid(2, 2, kWhite));  // no button: nothing
    testsupport::Pump(50ms);
    EXPECT_EQ(frame->FindWindow(5205), nullptr);
}

// The toolkit stretches the sole child of a frame without sizer over the
// frame; a lone title-bar button must keep its picture's size.
TEST_F(SkinFramesTest, ALoneTitleBarButtonIsNotStretched)
{
    HookFrame* frame = MakeFrame(wxPoint(100, 100), 200, 100);
    frame->SetCloseBox(170, 4, Solid(12, 12, kBlack));
    // The resize makes the toolkit lay the frame out. The button has been given no relation to the
    // top strip, so it also keeps its x; following the strip, now 180 wide against a 10-wide
    // picture, would put it at 170 + 170 = 340.
    frame->SetClientSize(220, 110);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return frame->GetComposedImage().GetWidth() == 220; }, 3s));
    testsupport::Pump(50ms);
    EXPECT_EQ(frame->GetCloseBox()->GetRect(), wxRect(170, 4, 12, 12));
}

TEST_F(SkinFramesTest, DefaultBoxActionsCloseAndMinimize)
{
    HookFrame* frame = MakeFrame(wxPoint(100, 100), 200, 100);
    // The hooks now pass on to wxSkinFrame after recording, so the real actions run.
    frame->defaultBoxes = true;
    // Minimizing asks the window system to iconify, then tells the frame its
    // size changed.
    wxCommandEvent minimize(wxEVT_BUTTON, wxID_ICONIZE_FRAME);
    frame->GetEventHandler()->ProcessEvent(minimize);
    EXPECT_EQ(frame->calls, (std::vector<std::string>{"minimize", "resized"}));
    // Closing goes through the toolkit's close handling, which may veto.
    int closes = 0;
    bool veto = true;
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        ++closes;
        // A refused veto falls through to Skip, which lets the toolkit's default handler destroy
        // the frame.
        if (veto && event.CanVeto())
            event.Veto();
        else
            event.Skip();
    });
    wxCommandEvent close(wxEVT_BUTTON, wxID_CLOSE_FRAME);
    frame->GetEventHandler()->ProcessEvent(close);
    EXPECT_EQ(closes, 1);
    // Deletion is deferred, so the loop runs before the check; otherwise a frame already queued
    // for deletion would still look alive.
    testsupport::Pump(50ms);
    ASSERT_EQ(frames_.back(), frame) << "vetoed, the frame lives";
    veto = false;
    frame->GetEventHandler()->ProcessEvent(close);
    EXPECT_EQ(closes, 2);
    // After this close the raw pointer must not be used; only the weak reference can tell that the
    // frame has gone.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !frames_.back(); }, 2s)) << "the frame was not destroyed";
}

// The title-bar menu: a right click in the title bar opens it with the
// frame's own commands; a right click elsewhere opens nothing.
TEST_F(SkinFramesTest, RightClickInTheTitleBarOpensTheFrameMenu)
{
    HookFrame* frame = MakeFrame(wxPoint(100, 100), 200, 100);
    std::vector<int> opened;  // item ids of each opened menu
    frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        if (wxMenu* menu = event.GetMenu())
            for (wxMenuItem* item : menu->GetMenuItems())
                if (!item->IsSeparator())
                    opened.push_back(item->GetId());
        // Choose the first item with the keyboard once the menu is up.
        frame->CallAfter([] {
            // Opening a popup menu does not return until the menu closes, so the keys are queued
            // from the open event and sent while the menu runs its own loop. Down selects the
            // first item and Return chooses it.
            wxUIActionSimulator keys;
            keys.Char(WXK_DOWN);
            keys.Char(WXK_RETURN);
        });
        event.Skip();
    });
    wxUIActionSimulator sim;
    mouse_.MoveTo(Mouse::At(frame, 100, 50));
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    // The absence of a menu cannot be waited for, so the loop runs for a fixed time before the
    // check.
    testsupport::Pump(300ms);
    EXPECT_TRUE(opened.empty()) << "a menu opened outside the title bar";

    mouse_.MoveTo(Mouse::At(frame, 100, 8));
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !frame->calls.empty(); }, 3s)) << "no command chosen";
    // The order counts as well: minimize comes first, which is why the keys sent above lead to the
    // "minimize" call.
    EXPECT_EQ(opened, (std::vector<int>{wxID_ICONIZE_FRAME, wxID_MAXIMIZE_FRAME, wxID_CLOSE_FRAME}));
    EXPECT_EQ(frame->calls, (std::vector<std::string>{"minimize"}));
}

TEST_F(SkinFramesTest, CaptureLostEndsTheDrag)
{
    HookFrame* frame = MakeFrame(wxPoint(100, 100), 200, 100);
    frame->SetMovable(true);
    // The corner of a movable frame, so the press both captures the mouse and sets a resize mode,
    // and the loss of capture has to clear both.
    mouse_.MoveTo(Mouse::At(frame, 195, 95));
    mouse_.Down();
    ASSERT_TRUE(frame->HasCapture());
    EXPECT_EQ(frame->GetResizeMode(), 1);
    // Hiding the frame breaks the window system's grab.
    frame->Hide();
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !frame->HasCapture(); }, 2s));
    EXPECT_EQ(frame->GetResizeMode(), 0);
    // The simulated button is let go while the frame is hidden; left down, the moves below would
    // be drags and not plain motion.
    mouse_.Up();
    frame->Show();
    ASSERT_TRUE(frametest::Settle(frame));
    // Drops whatever pressing, hiding and showing recorded, so only the motion that follows can
    // fill the list.
    frame->calls.clear();
    // Back to idle: a plain motion moves and resizes nothing.
    mouse_.MoveTo(Mouse::At(frame, 150, 60));
    mouse_.MoveTo(Mouse::At(frame, 160, 70));
    testsupport::Pump(100ms);
    EXPECT_TRUE(frame->calls.empty());
    EXPECT_EQ(frame->GetClientSize(), wxSize(200, 100));
    EXPECT_EQ(frame->GetPosition(), wxPoint(100, 100));
}

TEST_F(SkinFramesTest, ClientAndBottomSizersSitBetweenTheBorders)
{
    HookFrame* frame = MakeFrame(wxPoint(100, 100), 200, 100);
    {
        // The bottom sizer needs a frame sizer to join. As it is on the stack, a refusal that kept
        // the pointer would end in a double deletion.
        wxBoxSizer refused(wxHORIZONTAL);  // refused: still ours
        EXPECT_FALSE(frame->SetBottomSizer(&refused)) << "no sizer yet";
    }

    auto* content = new wxPanel(frame, wxID_ANY);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(content, 1, wxEXPAND);
    // Once accepted, the sizer belongs to the frame, so it is made with new and not deleted here.
    ASSERT_TRUE(frame->SetClientSizer(inner));
    // Top piece 20 high, left 10 wide, right 20 wide, bottom 20 high.
    EXPECT_EQ(content->GetRect(), wxRect(10, 20, 170, 60));

    auto* bar = new wxPanel(frame, wxID_ANY);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(bar, 1, wxEXPAND);
    ASSERT_TRUE(frame->SetBottomSizer(bottom));
    // The bottom sizer takes the place of the border below the content and runs the full 200
    // pixels, under both side borders; the content keeps its rectangle.
    EXPECT_EQ(bar->GetRect(), wxRect(0, 80, 200, 20));
    EXPECT_EQ(content->GetRect(), wxRect(10, 20, 170, 60));

    // A frame sizer of another shape takes the bottom sizer at its end.
    {
        auto* other = new HookFrame(wxPoint(300, 300));
        frames_.push_back(other);
        // A sizer set by the program, with one spacer, does not have the structure SetClientSizer
        // builds. The bottom sizer is then appended, which makes two items.
        auto* single = new wxBoxSizer(wxVERTICAL);
        single->AddSpacer(5);
        other->SetSizer(single);
        EXPECT_TRUE(other->SetBottomSizer(new wxBoxSizer(wxHORIZONTAL)));
        EXPECT_EQ(single->GetItemCount(), 2u);
    }

    // New border pieces take effect through UpdateBorders.
    frametest::Pieces pieces = frametest::StandardPieces();
    pieces.left = Solid(30, 10, frametest::kLeft);
    pieces.top = Solid(10, 25, frametest::kTop);
    frametest::SetPieces(frame, pieces);
    frame->UpdateBorders();
    // Left 30 and top 25 leave 200 - 30 - 20 = 150 by 100 - 25 - 20 = 55 for the content.
    EXPECT_EQ(content->GetRect(), wxRect(30, 25, 150, 55));
}

TEST_F(SkinFramesTest, SimpleFrameShowsItsPictureScaledAndShaped)
{
    // 60 x 40, the right quarter transparent by alpha.
    wxImage picture = Solid(60, 40, frametest::kBody, 255);
    for (int y = 0; y < 40; ++y)
        for (int x = 45; x < 60; ++x)
            picture.SetAlpha(x, y, 0);
    auto* frame = new wxSkinSimpleFrame(nullptr, wxID_ANY, "", picture, wxPoint(120, 120));
    frames_.push_back(frame);
    EXPECT_FALSE(frame->IsResizable());
    EXPECT_EQ(frame->GetClientSize(), wxSize(60, 40));
    frame->Show();
    ASSERT_TRUE(frametest::Settle(frame));
    EXPECT_TRUE(testsupport::ShapeSettles(frame, 50, 20, false));
    EXPECT_TRUE(ShapeContains(frame, 40, 20));
    EXPECT_TRUE(frametest::ShowsAt(frame, 20, 20, frametest::kBody));

    // ScaleTo changes the picture and the outline, not the window, so the client size is set
    // separately. At twice the size the cut moves from x 45 to 90: x 80 is inside the shape and x
    // 100 outside.
    frame->SetClientSize(120, 80);
    frame->ScaleTo(120, 80);
    EXPECT_EQ(frame->GetCurrentImage().GetSize(), wxSize(120, 80));
    // The source stays at its first size, so later scaling starts from the original and not from
    // an already scaled copy.
    EXPECT_EQ(frame->GetSourceImage().GetSize(), wxSize(60, 40));
    // (80, 60) lay outside the old 60 x 40 window, so it can be in the shape only once the new
    // outline is in force; after that the point outside is checked without waiting.
    EXPECT_TRUE(testsupport::ShapeSettles(frame, 80, 60, true));
    EXPECT_FALSE(ShapeContains(frame, 100, 60));
    // A picture without mask gives the whole rectangle back.
    wxImage plain = Solid(120, 80, frametest::kBody);
    EXPECT_TRUE(frame->SetShapeFromImage(plain));
    EXPECT_TRUE(testsupport::ShapeSettles(frame, 100, 60, true));
    // The same size as before still sets the outline again, which undoes the full rectangle given
    // by the plain picture.
    frame->ScaleTo(120, 80);
    EXPECT_TRUE(testsupport::ShapeSettles(frame, 100, 60, false));

    // The layout content sits in the client area of the picture.
    frame->SetClientArea(wxRect(10, 15, 70, 40));
    auto* content = new wxPanel(frame, wxID_ANY);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(content, 1, wxEXPAND);
    ASSERT_TRUE(frame->SetClientSizer(inner));
    EXPECT_EQ(content->GetRect(), wxRect(10, 15, 70, 40));
    frame->SetClientArea(wxRect(20, 5, 50, 30));
    // A new client area moves the content when the borders are updated. They become 20 left, 5
    // top, 120 - 70 = 50 right and 80 - 35 = 45 bottom.
    frame->UpdateBorders();
    EXPECT_EQ(content->GetRect(), wxRect(20, 5, 50, 30));
}

TEST_F(SkinFramesTest, SimpleFrameDrawsItsTitleOnTheTitleBarsBottomEdge)
{
    auto* frame = new wxSkinSimpleFrame(nullptr, wxID_ANY, "MMMM", Solid(200, 80, kBlack), wxPoint(120, 120));
    frames_.push_back(frame);
    frame->SetForegroundColour(kWhite);
    frame->SetTitleBar(wxRect(10, 10, 180, 40));
    frame->SetTitlePlacement(skin::kTitleMiddle);
    frame->Show();
    ASSERT_TRUE(frametest::Settle(frame));
    wxClientDC measure(frame);
    measure.SetFont(frame->GetFont());
    const wxSize text = measure.GetTextExtent("MMMM");
    // The bar's centre is 180 / 2 + 10 = 100. Its bottom is at y 50, and the text ends one pixel
    // above it.
    const int x0 = 180 / 2 + 10 - text.x / 2;
    const int y0 = 10 + 40 - text.y - 1;
    // 999 lies beyond the 200 x 80 picture and -1 before it, so the first white pixel replaces all
    // four limits.
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    const bool drawn = testsupport::PumpUntil(
        [&] {
            const wxImage shot = Grab(frame);
            minX = minY = 999;
            maxX = maxY = -1;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 200; ++x)
                    if (ColourText(shot, x, y) == ColourText(kWhite)) {
                        minX = std::min(minX, x);
                        maxX = std::max(maxX, x);
                        minY = std::min(minY, y);
                        maxY = std::max(maxY, y);
                    }
            return maxX >= 0;
        },
        3s);
    ASSERT_TRUE(drawn);
    // Glyphs seldom fill their measured extent, so the white pixels only have to lie inside it,
    // with the right and bottom ends excluded.
    EXPECT_GE(minX, x0);
    EXPECT_LT(maxX, x0 + text.x);
    EXPECT_GE(minY, y0);
    EXPECT_LT(maxY, y0 + text.y);
}

TEST_F(SkinFramesTest, CreatedByClassName)
{
    for (const char* name : {"wxSkinFrameBase", "wxSkinFrame", "wxSkinSimpleFrame"}) {
        // Goes through the toolkit's class table and the default constructor, so the object has no
        // real window yet and can be deleted directly instead of through Destroy.
        wxObject* object = wxCreateDynamicObject(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(wxSkinFrameBase))) << name;
        delete object;
    }
    // Both frame kinds share the base class, but a nine-piece frame must not pass for a
    // one-picture frame in a run-time type check.
    EXPECT_FALSE(wxCLASSINFO(wxSkinFrame)->IsKindOf(wxCLASSINFO(wxSkinSimpleFrame)));
}

}  // namespace
