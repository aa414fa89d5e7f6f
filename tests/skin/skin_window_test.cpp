// The skinned window base on real windows under Xvfb: which picture a paint
// shows, checked on pixels read back from the screen, and its shape.

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "skin/skin_picture.h"
#include "skin/skin_registry.h"
#include "skin/skin_test_windows.h"
#include "support/gui_test.h"

using namespace std::chrono_literals;
using skintest::ColourText;
using skintest::Grab;
using skintest::Solid;
using skintest::TestSkinWindow;
using skintest::WaitForPaints;

namespace {

const wxColour kRed(255, 0, 0);
const wxColour kBlue(0, 0, 255);
const wxColour kYellow(255, 255, 0);
const wxColour kCyan(0, 255, 255);
const wxColour kMagenta(255, 0, 255);

// Left half red, right half blue.
wxImage Halves(int w, int h)
{
    // The right part takes w - w / 2 columns, so an odd width leaves no gap: a width of 5 gives 2
    // red columns and 3 blue ones.
    wxImage image = Solid(w, h, kRed);
    image.SetRGB(wxRect(w / 2, 0, w - w / 2, h), kBlue.Red(), kBlue.Green(), kBlue.Blue());
    return image;
}

// Hands the event straight to the window's handlers, which have run by the time this returns. The
// pointer itself does not move.
void SendMouse(wxWindow* window, wxEventType type)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Gives each test a fresh frame and no loaded skin. The registry is destroyed before and after
// each test, so nothing a test loads reaches the next; on the way out the frame and its windows go
// first.
class SkinWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxSkinRegistry::Destroy();  // no skin loaded: no default looks
        frame_ = std::make_unique<skintest::TestFrame>();
    }
    void TearDown() override
    {
        frame_.reset();
        wxSkinRegistry::Destroy();
    }

    // A control with a neighbour, sized and painted once.
    TestSkinWindow* Make(const wxSize& size, bool scale = true)
    {
        // The panel owns both windows and deletes them with itself, so the returned pointer is
        // good only while frame_ lives.
        new wxWindow(frame_->panel, wxID_ANY, wxPoint(300, 200), wxSize(10, 10));
        auto* window = new TestSkinWindow(frame_->panel, skin::kButton, wxPoint(20, 30), size, scale);
        return window;
    }

    // Waits for one paint more than there were before the refresh, so earlier paints do not
    // satisfy it. A failed ASSERT leaves only this helper, and the calling test carries on.
    void Repaint(TestSkinWindow* window)
    {
        const int before = window->paints;
        window->Refresh();
        ASSERT_TRUE(WaitForPaints(window, before + 1));
    }

    skintest::LogCapture log_;  // nothing here should log; a stray message must not open a box
    std::unique_ptr<skintest::TestFrame> frame_;
};

TEST_F(SkinWindowTest, WithoutADefaultLookTheNormalPictureIsOneBlackPixel)
{
    TestSkinWindow* window = Make(wxSize(40, 20));
    // The normal slot is filled even with no skin loaded, while the other three stay invalid until
    // a test sets them.
    ASSERT_TRUE(window->GetNormalImage().IsOk());
    EXPECT_EQ(window->GetNormalImage().GetSize(), wxSize(1, 1));
    EXPECT_EQ(ColourText(window->GetNormalImage(), 0, 0), "0,0,0");
    EXPECT_FALSE(window->GetPressedImage().IsOk());
    EXPECT_FALSE(window->GetOverImage().IsOk());
    EXPECT_FALSE(window->GetDisabledImage().IsOk());
    EXPECT_FALSE(window->IsHovered());

    ASSERT_TRUE(WaitForPaints(window, 1));
    const wxImage shown = Grab(window);
    // Stretched to a black rectangle; DrawCustom's white mark on top.
    EXPECT_EQ(ColourText(shown, 0, 0), "255,255,255");
    // These points lie outside DrawCustom's 2 x 2 mark. (39, 19) is the last pixel of the window,
    // so it shows that the stretch reaches the far corner.
    for (const wxPoint p : {wxPoint(3, 3), wxPoint(20, 10), wxPoint(39, 19)})
        EXPECT_EQ(ColourText(shown, p.x, p.y), "0,0,0") << p.x << "," << p.y;
}

TEST_F(SkinWindowTest, PaintChoosesThePictureByState)
{
    TestSkinWindow* window = Make(wxSize(40, 20));
    window->SetNormalImage(Halves(10, 10));
    window->SetDisabledImage(Solid(10, 10, kCyan));
    Repaint(window);

    struct Step {
        const char* what;
        std::function<void()> act;
        // Stretched from 10 to 40 columns, the colour change moves from x = 5 to x = 20, so the
        // two points fall on either side of it. Unstretched, x = 8 would already be blue and x =
        // 32 outside the picture.
        std::string left, right;  // colours at (8, 10) and (32, 10)
    };
    const std::string red = ColourText(kRed), blue = ColourText(kBlue), yellow = ColourText(kYellow),
                      cyan = ColourText(kCyan);
    // The steps share one window and build on each other, so their order matters: the hover of the
    // second is still on when the third sets the over picture, and that picture stays set for the
    // last one.
    const Step steps[] = {
        {"normal picture stretched over 40 x 20", [] {}, red, blue},
        {"hover without an over picture shows the normal one", [&] { SendMouse(window, wxEVT_ENTER_WINDOW); }, red, blue},
        {"hover with an over picture", [&] { window->SetOverImage(Solid(10, 10, kYellow)); }, yellow, yellow},
        {"leaving shows the normal one again", [&] { SendMouse(window, wxEVT_LEAVE_WINDOW); }, red, blue},
        {"disabled shows the disabled picture", [&] { window->Disable(); }, cyan, cyan},
        {"disabled and hovered shows the over picture", [&] { SendMouse(window, wxEVT_ENTER_WINDOW); }, yellow, yellow},
    };
    for (const Step& step : steps) {
        step.act();
        // The explicit refresh makes each check independent of whether the step itself caused a
        // paint.
        Repaint(window);
        const wxImage shown = Grab(window);
        EXPECT_EQ(ColourText(shown, 8, 10), step.left) << step.what;
        EXPECT_EQ(ColourText(shown, 32, 10), step.right) << step.what;
        EXPECT_EQ(ColourText(shown, 0, 0), "255,255,255") << step.what << " (DrawCustom last)";
    }
}

TEST_F(SkinWindowTest, ADisabledWindowWithoutDisabledPictureNeverShowsItsNormalPicture)
{
    TestSkinWindow* window = Make(wxSize(40, 20));
    window->SetNormalImage(Solid(10, 10, kRed));
    window->Disable();
    Repaint(window);
    const wxImage shown = Grab(window);
    // Only the absence of red is checked; what is drawn in its place is left open.
    EXPECT_NE(ColourText(shown, 20, 10), ColourText(kRed));
    EXPECT_EQ(ColourText(shown, 0, 0), "255,255,255");
}

// Without scaling, the normal picture lies on top of the over picture: red wins at (2, 5), where
// both have a pixel. Columns 5 to 9 of the normal picture are masked and let yellow through, and
// (15, 15) is past its 10 x 10 but within the over picture's 20 x 20.
TEST_F(SkinWindowTest, WithoutScalingPicturesKeepTheirSizeAndTheOverPictureShowsThroughTheMask)
{
    TestSkinWindow* window = Make(wxSize(40, 20), false);
    wxImage normal = Solid(10, 10, kRed);
    normal.SetRGB(wxRect(5, 0, 5, 10), kMagenta.Red(), kMagenta.Green(), kMagenta.Blue());
    normal.SetMaskColour(kMagenta.Red(), kMagenta.Green(), kMagenta.Blue());
    window->SetNormalImage(normal);
    window->SetOverImage(Solid(20, 20, kYellow));
    SendMouse(window, wxEVT_ENTER_WINDOW);
    Repaint(window);
    const wxImage shown = Grab(window);
    EXPECT_EQ(ColourText(shown, 2, 5), ColourText(kRed));
    EXPECT_EQ(ColourText(shown, 7, 5), ColourText(kYellow));    // through the normal picture's mask
    EXPECT_EQ(ColourText(shown, 15, 15), ColourText(kYellow));  // over picture at its own size
}

TEST_F(SkinWindowTest, EnterAndLeaveTrackHoverAndTheResizeCursorFlag)
{
    TestSkinWindow* window = Make(wxSize(40, 20));
    ASSERT_TRUE(WaitForPaints(window, 1));
    // The flag is static, shared by all skinned windows, so it is put into a known state first;
    // otherwise the check after entering could pass on a leftover value.
    wxSkinWindow::SetResizeCursorAllowed(true);

    // Taken after the first paint has arrived, so that one is not mistaken for a repaint caused by
    // entering.
    const int before = window->paints;
    SendMouse(window, wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(window->IsHovered());
    EXPECT_FALSE(wxSkinWindow::IsResizeCursorAllowed());
    // A paint that must not happen can only be waited for; this gives a stray one time to arrive.
    testsupport::Pump(200ms);
    EXPECT_EQ(window->paints, before) << "entering without an over picture repaints nothing";

    SendMouse(window, wxEVT_LEAVE_WINDOW);
    EXPECT_FALSE(window->IsHovered());
    EXPECT_TRUE(wxSkinWindow::IsResizeCursorAllowed());
    // Entering added no paint, so the count from before it still serves as the base here.
    EXPECT_TRUE(WaitForPaints(window, before + 1)) << "leaving always repaints";
}

TEST_F(SkinWindowTest, PictureSettersShareTheImage)
{
    TestSkinWindow* window = Make(wxSize(10, 10));
    const wxImage picture = Solid(4, 4, kRed);
    window->SetNormalImage(picture);
    // IsSameAs compares the shared image data and not the pixels, so an equal copy would fail.
    // Setting the same picture a second time must keep it too.
    EXPECT_TRUE(window->GetNormalImage().IsSameAs(picture));
    window->SetNormalImage(picture);
    EXPECT_TRUE(window->GetNormalImage().IsSameAs(picture));
}

TEST_F(SkinWindowTest, TheShapeFollowsTheNormalPicturesMask)
{
    using skintest::ShapeContains;
    using skintest::ShapeSettles;
    TestSkinWindow* window = Make(wxSize(40, 20));
    // Left half transparent (magenta as mask colour), right half red.
    wxImage normal = Solid(10, 10, kRed);
    // Columns 0 to 4 of 10 become 0 to 19 of the 40 wide window, so x = 8 is cut away and x = 32
    // stays.
    normal.SetRGB(wxRect(0, 0, 5, 10), kMagenta.Red(), kMagenta.Green(), kMagenta.Blue());
    normal.SetMaskColour(kMagenta.Red(), kMagenta.Green(), kMagenta.Blue());
    window->SetNormalImage(normal);
    // The detour over a height of 21 makes the size really change, and going back to 20 keeps the
    // probed points valid.
    window->SetSize(wxSize(40, 21));  // size events reshape
    window->SetSize(wxSize(40, 20));
    Repaint(window);
    EXPECT_TRUE(ShapeSettles(window, 8, 10, false)) << "the mask cuts the left half";
    EXPECT_TRUE(ShapeContains(window, 32, 10));
    wxImage shown = Grab(window);
    EXPECT_EQ(ColourText(shown, 8, 10), ColourText(skintest::kPanelGreen)) << "the parent shows through";
    EXPECT_EQ(ColourText(shown, 32, 10), ColourText(kRed));

    // A size of 0 x 5 leaves the shape alone (and scales no picture to nothing).
    window->SetSize(wxSize(0, 5));
    testsupport::Pump(50ms);
    // The shape made for 40 x 20 is still in force, so both points answer as before.
    EXPECT_FALSE(ShapeContains(window, 8, 10));
    EXPECT_TRUE(ShapeContains(window, 32, 10));

    // A normal picture without mask gives the whole rectangle back.
    window->SetNormalImage(Solid(10, 10, kRed));
    // Growing back from 0 x 5 is the size change that takes up the picture without mask.
    window->SetSize(wxSize(40, 20));
    EXPECT_TRUE(ShapeSettles(window, 8, 10, true));

    // The image form masks an alpha channel, also on the slot holding the image.
    wxImage alpha = Solid(10, 10, kBlue, 255);
    // Alpha 100 ends up masked and 255 stays visible. The shape is taken at the image's own 10 x
    // 10, not stretched, so the points probed below are x = 2 and x = 7; stretched to 40 columns,
    // x = 7 would be cut as well.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x)
            alpha.SetAlpha(x, y, 100);
    window->SetNormalImage(alpha);
    EXPECT_TRUE(window->SetWindowShape(alpha));
    EXPECT_TRUE(window->GetNormalImage().HasMask());
    EXPECT_FALSE(window->GetNormalImage().HasAlpha());
    EXPECT_TRUE(ShapeSettles(window, 2, 5, false));
    EXPECT_TRUE(ShapeContains(window, 7, 5));

    // An empty region removes the shape.
    EXPECT_TRUE(window->SetWindowShape(wxRegion()));
    EXPECT_TRUE(ShapeSettles(window, 2, 5, true));
}

// Our region of a masked picture is the toolkit's own, on pictures of every
// kind of mask: noise, a frame-like shape, alpha made into a mask, no mask.
TEST_F(SkinWindowTest, TheRegionOfAMaskIsTheToolkitsOwn)
{
    std::vector<std::pair<std::string, wxImage>> pictures;
    wxImage noise(61, 37);
    // A fixed start value gives the same noise on every run. The unsigned arithmetic wraps by
    // definition.
    unsigned state = 12345;
    for (int y = 0; y < noise.GetHeight(); ++y)
        for (int x = 0; x < noise.GetWidth(); ++x) {
            state = state * 1103515245u + 12345u;
            // The higher bits are used because the lowest bits of such a generator repeat after a
            // few steps. About one pixel in three is masked, which breaks the rows into many short
            // runs.
            const bool masked = (state >> 16) % 3 == 0;
            // Visible pixels have green 40, so none can match the mask colour by chance, whatever
            // its red is.
            noise.SetRGB(x, y, masked ? 255 : (state >> 8) & 0xFF, masked ? 0 : 40, masked ? 255 : 80);
        }
    noise.SetMaskColour(255, 0, 255);
    pictures.emplace_back("noise", noise);
    // Rows 0 to 3 lose 4, 3, 2 and 1 pixels at the left, like a rounded corner, and a 20 x 10 hole
    // is cut inside.
    wxImage frame = Solid(120, 90, kRed);
    for (int y = 0; y < 4; ++y)
        frame.SetRGB(wxRect(0, y, 4 - y, 1), kMagenta.Red(), kMagenta.Green(), kMagenta.Blue());
    frame.SetRGB(wxRect(30, 40, 20, 10), kMagenta.Red(), kMagenta.Green(), kMagenta.Blue());
    frame.SetMaskColour(kMagenta.Red(), kMagenta.Green(), kMagenta.Blue());
    pictures.emplace_back("frame", frame);
    wxImage alpha = Solid(16, 16, kBlue, 255);
    // One pixel a row, along the diagonal, falls below the threshold of 128, so the rows between
    // the first and the last split in two.
    for (int i = 0; i < 16; ++i)
        alpha.SetAlpha(i, i, 10);
    alpha.ConvertAlphaToMask(128);
    pictures.emplace_back("alpha made a mask", alpha);
    pictures.emplace_back("no mask", Solid(7, 5, kYellow));
    for (const auto& [what, picture] : pictures) {
        const wxRegion ours = skin::RegionOfMask(picture);
        const wxRegion toolkits{wxBitmap(picture)};
        EXPECT_TRUE(ours.IsEqual(toolkits)) << what;
        // Keeps two empty regions from passing as agreement.
        EXPECT_FALSE(ours.IsEmpty()) << what;
    }
    EXPECT_TRUE(skin::RegionOfMask(wxImage()).IsEmpty());
}

TEST_F(SkinWindowTest, ShapingBeforeTheWindowIsRealizedTakesEffectWhenShown)
{
    auto* hidden = new wxPanel(frame_->panel, wxID_ANY, wxPoint(100, 100), wxSize(60, 40));
    // Hidden before its child is made, so the child is not yet on screen when it gets its shape.
    hidden->Hide();
    new wxWindow(hidden, wxID_ANY, wxPoint(50, 30), wxSize(5, 5));
    auto* window = new TestSkinWindow(hidden, skin::kButton, wxPoint(0, 0), wxSize(20, 20));
    wxImage normal = Solid(20, 20, kRed);
    normal.SetRGB(wxRect(0, 0, 10, 20), kMagenta.Red(), kMagenta.Green(), kMagenta.Blue());
    normal.SetMaskColour(kMagenta.Red(), kMagenta.Green(), kMagenta.Blue());
    window->SetNormalImage(normal);  // the size events to come reshape from it
    // The bitmap is as large as the window, so the mask applies unscaled: x = 5 is cut and x = 15
    // stays.
    EXPECT_TRUE(window->SetWindowShape(wxBitmap(normal)));
    hidden->Show();
    ASSERT_TRUE(WaitForPaints(window, 1));
    EXPECT_TRUE(skintest::ShapeSettles(window, 5, 10, false));
    EXPECT_TRUE(skintest::ShapeContains(window, 15, 10));
    const wxImage shown = Grab(window);
    EXPECT_EQ(ColourText(shown, 5, 10), ColourText(skintest::kPanelGreen));
    EXPECT_EQ(ColourText(shown, 15, 10), ColourText(kRed));
}

}  // namespace
