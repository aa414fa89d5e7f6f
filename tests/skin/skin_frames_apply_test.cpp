// The registry applying "Frame" and "SimpleFrame" definitions to real
// frames: pieces, size, title-bar buttons, title bar, font, shown state.

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "skin/controls/skin_buttons.h"
#include "skin/skin_frame_windows.h"
#include "skin/skin_registry.h"
#include "support/gui_test.h"
#include "support/gui_windows.h"
#include "support/temp_files.h"

using namespace std::chrono_literals;
using testsupport::ColourText;
using testsupport::ShapeContains;
using testsupport::Solid;

namespace {

const wxColour kBlack(0, 0, 0);
const wxColour kGrey(90, 90, 90);

const char kSkin[] = R"(<skin>
  <Frame name="PlayerFrame" movable="yes">
    <top_left skin="f/tl.png"/><top skin="f/top.png"/><top_right skin="f/tr.png"/>
    <left skin="f/l.png"/><body skin="f/body.png"/><right skin="f/r.png"/>
    <bottom_left skin="f/bl.png"/><bottom skin="f/b.png"/><bottom_right skin="f/br.png"/>
    <titlebar height="18"/>
    <titleposition placement="Middle"/>
    <titlefont name="Sans" size="14" weight="bold"/>
    <closebox measure="150,3,99,99" normal="f/close.png" over="f/close_over.png" pressed="f/close_down.png" relate_to="top"/>
    <minimizebox measure="40,3" normal="f/missing.png"/>
    <maximizebox measure="60,4" normal="f/close.png"/>
  </Frame>
  <Frame name="HiddenFrame">
    <top_left skin="f/tl.png"/><top skin="f/top.png"/><top_right skin="f/tr.png"/>
    <left skin="f/l.png"/><body skin="f/body.png"/><right skin="f/r.png"/>
    <bottom_left skin="f/bl.png"/><bottom skin="f/b.png"/><bottom_right skin="f/br.png"/>
  </Frame>
  <Frame name="Incomplete" guibuilder="f/missing.txt">
    <top_left skin="f/tl.png"/><top skin="f/top.png"/>
  </Frame>
  <SimpleFrame name="Simple" skin="f/simple.png" guibuilder="f/layout.txt">
    <titlebar measure="5,5,100,20"/>
    <client_area measure="10,30,80,40"/>
    <titleposition placement="right"/>
    <closebox measure="90,5,1,1" normal="f/close.png" over="f/close_over.png"/>
  </SimpleFrame>
  <SimpleFrame name="Broken" skin="f/missing.png"/>
  <Frame name="Both"><top skin="f/top.png"/></Frame>
  <SimpleFrame name="Both" skin="f/simple.png"/>
</skin>)";

class SkinFramesApplyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxSkinRegistry::Destroy();
        const struct {
            const char* file;
            wxImage picture;
        } pictures[] = {
            {"f/tl.png", Solid(20, 20, frametest::kTopLeft)},
            {"f/top.png", Solid(120, 20, frametest::kTop)},
            {"f/tr.png", Solid(20, 20, frametest::kTopRight)},
            {"f/l.png", Solid(20, 10, frametest::kLeft)},
            {"f/body.png", Solid(10, 10, frametest::kBody)},
            {"f/r.png", Solid(20, 10, frametest::kRight)},
            {"f/bl.png", Solid(20, 20, frametest::kBottomLeft)},
            {"f/b.png", Solid(10, 20, frametest::kBottom)},
            {"f/br.png", Solid(20, 20, frametest::kBottomRight)},
            {"f/close.png", Solid(12, 10, kBlack)},
            {"f/close_over.png", Solid(12, 10, kGrey)},
            {"f/close_down.png", Solid(12, 10, kGrey)},
            {"f/simple.png", Simple()},
        };
        // Two registered buttons stacked in the client area, left-aligned
        // without borders, the second stretched across it below a 4-pixel
        // border.
        folder_.Write("skin/f/layout.txt", "V{ %w.0a< $btn_a $btn_b .4t+ }");  // makes the folders too
        for (const auto& p : pictures)
            ASSERT_TRUE(testsupport::WritePng(p.picture, folder_.File(std::string("skin/") + p.file))) << p.file;
        folder_.Write("skin/skin.xml", kSkin);
        ASSERT_TRUE(wxSkinRegistry::Get()->LoadSkin(wxString::FromUTF8(folder_.File("skin/skin.xml"))));
    }
    void TearDown() override
    {
        for (wxWindow* frame : frames_)
            if (frame)
                frame->Destroy();
        testsupport::Pump(50ms);
        wxSkinRegistry::Destroy();
    }

    // 100 x 80 body colour with a magenta right band (x 90 on).
    static wxImage Simple()
    {
        wxImage picture = Solid(100, 80, frametest::kBody);
        picture.SetRGB(wxRect(90, 0, 10, 80), 255, 0, 255);
        return picture;
    }

    template <typename Frame>
    Frame* Register(const char* name, const wxPoint& pos, bool show)
    {
        auto* frame = new Frame(nullptr, wxID_ANY, name, wxImage(), pos);
        frames_.push_back(frame);
        EXPECT_TRUE(wxSkinRegistry::Get()->RegisterWindow(name, frame));
        if (show) {
            frame->Show();
            EXPECT_TRUE(frametest::Settle(frame));
        }
        return frame;
    }

    testsupport::TempFolder folder_{"frames"};
    std::vector<wxWeakRef<wxWindow>> frames_;
};

TEST_F(SkinFramesApplyTest, FrameDefinitionDressesANinePieceFrame)
{
    auto* frame = Register<wxSkinFrame>("PlayerFrame", wxPoint(100, 100), true);
    auto* hidden = Register<wxSkinFrame>("HiddenFrame", wxPoint(400, 100), false);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return frame->GetPosition() == wxPoint(100, 100); }, 3s));
    wxSkinRegistry::Get()->ApplySkins();

    // W = top + top_left + top_right, H = top_left + bottom + left.
    EXPECT_EQ(frame->GetClientSize(), wxSize(160, 50));
    EXPECT_EQ(frame->GetComposedImage().GetSize(), wxSize(160, 50));
    EXPECT_TRUE(frame->IsShown());
    EXPECT_FALSE(hidden->IsShown());
    EXPECT_EQ(hidden->GetClientSize(), wxSize(160, 50));
    EXPECT_TRUE(frame->IsMovable());
    EXPECT_FALSE(hidden->IsMovable());
    EXPECT_EQ(frame->GetTitleBar(), wxRect(20, 0, 120, 18));
    EXPECT_EQ(hidden->GetTitleBar().height, kDefaultTitleBarHeight);
    EXPECT_EQ(frame->GetTitlePlacement(), skin::kTitleMiddle);
    EXPECT_EQ(frame->GetFont().GetPointSize(), 14);
    EXPECT_EQ(frame->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(hidden->GetFont(), wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT));

    // Buttons take their picture's size, not the measure's; the "top"
    // relation holds while the strip is as wide as the top picture.
    wxSkinButton* close = frame->GetCloseBox();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetRect(), wxRect(150, 3, 12, 10));
    EXPECT_EQ(ColourText(close->GetNormalImage(), 0, 0), ColourText(kBlack));
    EXPECT_EQ(ColourText(close->GetOverImage(), 0, 0), ColourText(kGrey));
    EXPECT_TRUE(close->GetPressedImage().IsOk());
    EXPECT_EQ(frame->GetMinimizeBox(), nullptr) << "its picture does not exist";
    ASSERT_NE(frame->GetMaximizeBox(), nullptr);
    EXPECT_EQ(frame->GetMaximizeBox()->GetRect(), wxRect(60, 4, 12, 10));
    EXPECT_FALSE(frame->GetMaximizeBox()->GetOverImage().IsOk());

    // Wider, the close button follows the right end of the top strip; the
    // absolute maximize button stays.
    frame->SetClientSize(200, 50);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return frame->GetComposedImage().GetWidth() == 200; }, 3s));
    EXPECT_EQ(close->GetPosition(), wxPoint(190, 3));
    EXPECT_EQ(frame->GetMaximizeBox()->GetPosition(), wxPoint(60, 4));
    EXPECT_TRUE(frametest::ShowsAt(frame, 100, 10, frametest::kTop));
    EXPECT_TRUE(frametest::ShowsAt(frame, 100, 25, frametest::kBody));
    EXPECT_TRUE(frametest::ShowsAt(frame, 190, 40, frametest::kBottomRight));
    EXPECT_EQ(frame->GetPosition(), wxPoint(100, 100));
}

TEST_F(SkinFramesApplyTest, SimpleFrameDefinitionDressesAOnePictureFrame)
{
    auto* frame = Register<wxSkinSimpleFrame>("Simple", wxPoint(100, 100), true);
    auto* broken = Register<wxSkinSimpleFrame>("Broken", wxPoint(300, 100), false);
    broken->SetClientSize(30, 20);
    testsupport::Pump(50ms);
    wxSkinRegistry::Get()->ApplySkins();

    EXPECT_EQ(frame->GetClientSize(), wxSize(100, 80));
    EXPECT_EQ(frame->GetCurrentImage().GetSize(), wxSize(100, 80));
    EXPECT_EQ(frame->GetSourceImage().GetSize(), wxSize(100, 80));
    EXPECT_EQ(frame->GetClientArea(), wxRect(10, 30, 80, 40));
    EXPECT_EQ(frame->GetTitleBar(), wxRect(5, 5, 100, 20));
    EXPECT_EQ(frame->GetTitlePlacement(), skin::kTitleRight);
    EXPECT_FALSE(frame->IsMovable());
    EXPECT_EQ(frame->GetFont(), wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT));
    ASSERT_NE(frame->GetCloseBox(), nullptr);
    EXPECT_EQ(frame->GetCloseBox()->GetRect(), wxRect(90, 5, 12, 10));
    EXPECT_TRUE(frame->GetCloseBox()->GetOverImage().IsOk());
    EXPECT_EQ(frame->GetMaximizeBox(), nullptr);
    EXPECT_TRUE(frame->IsShown());
    // The magenta band is cut out of the outline.
    EXPECT_TRUE(testsupport::ShapeSettles(frame, 95, 60, false));
    EXPECT_TRUE(ShapeContains(frame, 50, 60));
    EXPECT_TRUE(frametest::ShowsAt(frame, 50, 60, frametest::kBody));

    // A picture that cannot be loaded keeps the frame's size and outline.
    EXPECT_EQ(broken->GetClientSize(), wxSize(30, 20));
    EXPECT_FALSE(broken->IsShown()) << "restoring it does not show it";
}

// The layout text a definition names places the registered controls in the
// frame's client area, between its border spacers.
TEST_F(SkinFramesApplyTest, LayoutTextPlacesRegisteredControls)
{
    auto* frame = Register<wxSkinSimpleFrame>("Simple", wxPoint(100, 100), true);
    auto* a = new wxSkinButton(frame, 601, "", wxPoint(0, 0), wxSize(20, 10));
    auto* b = new wxSkinButton(frame, 602, "", wxPoint(0, 0), wxSize(30, 10));
    ASSERT_TRUE(wxSkinRegistry::Get()->RegisterWindow("btn_a", a));
    ASSERT_TRUE(wxSkinRegistry::Get()->RegisterWindow("btn_b", b));
    testsupport::ClearLog();
    wxSkinRegistry::Get()->ApplySkins();
    for (const std::string& message : testsupport::LoggedMessages())
        ADD_FAILURE() << "logged: " << message;

    ASSERT_NE(frame->GetSizer(), nullptr);
    wxSizerItem* itemA = frame->GetSizer()->GetItem(a, true);
    wxSizerItem* itemB = frame->GetSizer()->GetItem(b, true);
    ASSERT_NE(itemA, nullptr) << "btn_a is in the layout";
    ASSERT_NE(itemB, nullptr) << "btn_b is in the layout";
    EXPECT_EQ(itemB->GetBorder(), 4);
    EXPECT_TRUE(itemB->GetFlag() & wxTOP);
    EXPECT_TRUE(itemB->GetFlag() & wxEXPAND);
    EXPECT_EQ(a->GetParent(), frame);
    // Client area (10, 30, 80, 40): a at its top-left corner, b 4 pixels
    // below a and as wide as the area.
    EXPECT_EQ(a->GetPosition(), wxPoint(10, 30));
    EXPECT_EQ(b->GetPosition(), wxPoint(10, 30 + a->GetSize().y + 4));
    EXPECT_EQ(b->GetSize().x, 80);
}

// The first table that names a window decides; a frame of the other kind is
// left alone, and so is a frame whose pieces are incomplete (its layout
// reference names no file: skipped quietly).
TEST_F(SkinFramesApplyTest, AFrameOfTheWrongKindIsLeftAlone)
{
    auto* nine = Register<wxSkinFrame>("Both", wxPoint(100, 100), false);
    auto* incomplete = Register<wxSkinFrame>("Incomplete", wxPoint(200, 100), false);
    auto* simple = Register<wxSkinSimpleFrame>("PlayerFrame", wxPoint(300, 100), false);
    testsupport::ClearLog();
    wxSkinRegistry::Get()->ApplySkins();
    EXPECT_EQ(nine->GetClientSize(), wxSize(1, 1));
    EXPECT_EQ(nine->GetComposedImage().GetSize(), wxSize(1, 1));
    EXPECT_EQ(nine->GetTitleBar().width, 0);
    EXPECT_EQ(simple->GetClientSize(), wxSize(1, 1));
    EXPECT_EQ(simple->GetCloseBox(), nullptr);
    // Pieces missing: the size is that of what there is (top_left and top),
    // the picture stays.
    EXPECT_EQ(incomplete->GetClientSize(), wxSize(140, 20));
    EXPECT_EQ(incomplete->GetComposedImage().GetSize(), wxSize(1, 1));
    EXPECT_TRUE(testsupport::LoggedMessages().empty());
}

}  // namespace
