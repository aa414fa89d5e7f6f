// The skin picture loader and the passive skinned controls (picture, text,
// panel) in a real frame under Xvfb: masks, archive locations, what is drawn
// and the shapes the window system applies.

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "skin/controls/skin_static.h"
#include "skin/skin_registry.h"
#include "skin/skin_test_windows.h"
#include "support/gui_test.h"

using namespace std::chrono_literals;
using skintest::ColourText;
using skintest::Grab;
using skintest::Solid;
using testsupport::PngBytes;

namespace {

// Pixels are compared as ColourText strings, not as wxColour objects, so a failed check prints
// readable values. White doubles as the default mask colour, so where a mask may apply a white
// pixel can mean a hole.
const wxColour kRed(255, 0, 0);
const wxColour kBlue(0, 0, 255);
const wxColour kWhite(255, 255, 255);
const wxColour kYellow(255, 255, 0);
const wxColour kMagenta(255, 0, 255);

// 3 x 1 without alpha: red, white, blue.
wxImage RedWhiteBlue()
{
    wxImage image = Solid(3, 1, kRed);
    // The middle pixel is pure white, exactly the default mask colour, while its neighbours differ
    // from it. One load therefore shows both what is cut out and what must stay.
    image.SetRGB(1, 0, 255, 255, 255);
    image.SetRGB(2, 0, 0, 0, 255);
    return image;
}

// 4 x 1 red with alpha 0, 127, 128, 255.
wxImage AlphaSteps()
{
    wxImage image = Solid(4, 1, kRed, 0);
    // 127 and 128 sit on either side of the cut at half opacity; 0 and 255 are the extremes.
    const unsigned char alphas[] = {0, 127, 128, 255};
    for (int x = 0; x < 4; ++x)
        image.SetAlpha(x, 0, alphas[x]);
    return image;
}

bool Transparent(const wxImage& image, int x, int y)
{
    // wxImage counts a pixel as transparent if it has the mask colour or if its alpha is below
    // 128, so this helper answers the same for a masked picture and for one that still has alpha.
    // Tests that care which of the two applies must also check HasMask or HasAlpha.
    return image.IsTransparent(x, y);
}

// The prefix and the default mask colour are static settings of wxSkinTool and outlive a test.
// SetUp points the prefix at a fresh folder, and TearDown puts both back so that the next test
// starts from an empty prefix and a white mask.
class SkinToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called for its side effect, before any picture is loaded; the returned registry is not
        // needed here.
        wxSkinRegistry::Get();  // image handlers and the archive handler
        folder_.Write("app/skin/rwb.png", PngBytes(RedWhiteBlue()));
        folder_.Write("app/skin/alpha.png", PngBytes(AlphaSteps()));
        // The file exists and has a picture's extension but no PNG data, so decoding fails rather
        // than opening. The missing file is a separate case.
        folder_.Write("app/skin/broken.png", "not a picture");
        testsupport::WriteZip(folder_.File("app/skin.zip"), {{"pics/rwb.png", PngBytes(RedWhiteBlue())}});
        // As the program sets it: its folder, without a final "/".
        wxSkinTool::SetImagePrefix(wxString::FromUTF8(folder_.File("app")));
    }
    void TearDown() override
    {
        wxSkinTool::SetImagePrefix("");
        wxSkinTool::SetDefaultMaskColour(255, 255, 255);
        wxSkinRegistry::Destroy();
    }

    // Members are built before SetUp runs, so messages logged while the folder is being filled are
    // captured too.
    skintest::LogCapture log_;
    // A "#" in the folder: native paths must not be read as archive syntax.
    testsupport::TempFolder folder_{"tool#x"};
};

TEST_F(SkinToolTest, WhiteIsTheMaskOfPicturesWithoutAlpha)
{
    // Skin paths start with "/" because the prefix has no final one: ".../app" plus
    // "/skin/rwb.png" names the file written in SetUp.
    const wxImage masked = wxSkinTool::LoadSkinImage("/skin/rwb.png");
    ASSERT_TRUE(masked.IsOk());
    EXPECT_FALSE(Transparent(masked, 0, 0));
    EXPECT_TRUE(Transparent(masked, 1, 0));
    EXPECT_FALSE(Transparent(masked, 2, 0));

    const wxImage plain = wxSkinTool::LoadSkinImagePlain("/skin/rwb.png");
    ASSERT_TRUE(plain.IsOk());
    EXPECT_FALSE(plain.HasMask());
    EXPECT_FALSE(Transparent(plain, 1, 0));

    // The setter changes which colour is cut out.
    wxSkinTool::SetDefaultMaskColour(255, 0, 0);
    // The same path is loaded again after the setter. Red is now cut out and white is solid, so
    // the mask colour in force at the time of the load decides.
    const wxImage redMasked = wxSkinTool::LoadSkinImage("/skin/rwb.png");
    EXPECT_TRUE(Transparent(redMasked, 0, 0));
    EXPECT_FALSE(Transparent(redMasked, 1, 0));
}

TEST_F(SkinToolTest, AlphaBelowHalfIsCutOutAndTheRestIsOpaque)
{
    const wxImage image = wxSkinTool::LoadSkinImage("/skin/alpha.png");
    ASSERT_TRUE(image.IsOk());
    // Needed besides the pixel checks below: Transparent would give the same four answers if the
    // alpha channel had simply been left in place.
    EXPECT_FALSE(image.HasAlpha()) << "no partial transparency is left";
    const bool expected[] = {true, true, false, false};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(Transparent(image, x, 0), expected[x]) << "pixel " << x;

    const wxImage plain = wxSkinTool::LoadSkinImagePlain("/skin/alpha.png");
    ASSERT_TRUE(plain.IsOk());
    EXPECT_TRUE(plain.HasAlpha());
    EXPECT_EQ(plain.GetAlpha(1, 0), 127);
}

TEST_F(SkinToolTest, WhereThePicturesComeFrom)
{
    const std::string absolute = folder_.File("app/skin/rwb.png");
    // Every load runs while this table is initialised, before the loop and before the log check at
    // the end. The checks after the loop use fixed indexes, 0 for the archive and 4 for the
    // absolute path, so new rows must not shift those two.
    const struct {
        const char* row;
        wxImage image;
        bool ok;
    } rows[] = {
        {"inside a zip archive", wxSkinTool::LoadSkinImage("/skin.zip#zip:pics/rwb.png"), true},
        {"missing file", wxSkinTool::LoadSkinImage("/skin/missing.png"), false},
        {"not a picture", wxSkinTool::LoadSkinImage("/skin/broken.png"), false},
        {"plain: not a picture", wxSkinTool::LoadSkinImagePlain("/skin/broken.png"), false},
        {"image file: absolute path, no prefix", wxSkinTool::LoadImageFile(wxString::FromUTF8(absolute)), true},
        {"image file: relative to the prefix is not used", wxSkinTool::LoadImageFile("skin/rwb.png"), false},
        {"image file: not a picture", wxSkinTool::LoadImageFile(wxString::FromUTF8(folder_.File("app/skin/broken.png"))),
         false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.image.IsOk(), row.ok) << row.row;
        // Size and pixels are read just for rows expected to load, since an invalid wxImage has
        // none. The blue pixel at x = 2 is not the mask colour, so it must survive with or without
        // a mask.
        if (row.ok) {
            EXPECT_EQ(row.image.GetSize(), wxSize(3, 1)) << row.row;
            EXPECT_EQ(ColourText(row.image, 2, 0), ColourText(kBlue)) << row.row;
        }
    }
    EXPECT_TRUE(rows[0].image.HasMask());
    EXPECT_FALSE(rows[4].image.HasMask()) << "files outside the skin keep every pixel";
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log_.Messages().empty()) << "failures show no message: " << log_.Messages().front();
}

// Each test gets a new frame and starts with no skin loaded. Controls are created with plain new
// and belong to their parent panel, which deletes them along with the frame; tests must not delete
// them.
class SkinStaticTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxSkinRegistry::Destroy();
        frame_ = std::make_unique<skintest::TestFrame>();
        panel_ = frame_->panel;
    }
    void TearDown() override
    {
        // The frame goes first, so that the controls are gone before the registry is destroyed.
        frame_.reset();
        wxSkinRegistry::Destroy();
    }

    // Waits until the window shows `colour` at (x, y).
    bool Shows(wxWindow* window, int x, int y, const wxColour& colour)
    {
        // Painting and shape changes arrive asynchronously, so one grab could be too early. Each
        // round repaints and grabs again, until the colour matches or three seconds have passed,
        // and the result says which.
        return testsupport::PumpUntil(
            [&] {
                // Refresh only marks the window as dirty; Update then paints it at once, so the
                // grab that follows sees the new content.
                window->Refresh();
                window->Update();
                const wxImage shot = Grab(window);
                return shot.IsOk() && ColourText(shot, x, y) == ColourText(colour);
            },
            3s);
    }

    std::unique_ptr<skintest::TestFrame> frame_;
    // Not owned: it points into frame_ and is valid only as long as the frame lives.
    wxPanel* panel_ = nullptr;
};

// 2 x 2: red, yellow / blue, white.
wxImage Quadrants()
{
    wxImage image(2, 2);
    image.SetRGB(0, 0, 255, 0, 0);
    image.SetRGB(1, 0, 255, 255, 0);
    image.SetRGB(0, 1, 0, 0, 255);
    image.SetRGB(1, 1, 255, 255, 255);
    return image;
}

TEST_F(SkinStaticTest, ImageIsStretchedOverItsWindowNeverTiled)
{
    // Sized after construction: a size given to the constructor would also
    // become the toolkit's minimum, and so the best size.
    auto* image = new wxSkinImage(panel_, wxID_ANY, "&Logo", wxPoint(20, 20), wxDefaultSize, wxNO_BORDER,
                                  "wxSkinCheckBox");
    // Each of the 2 x 2 source pixels should cover a 20 x 20 block, with the borders at 20. Tiling
    // would repeat the colours every two pixels, and (38, 38) would then be red instead of white.
    image->SetSize(40, 40);
    EXPECT_EQ(image->GetLabel(), "Logo");
    EXPECT_EQ(image->GetKind(), 0);
    image->SetNormalImage(Quadrants());
    // wxWindow caches its best size, so it must be invalidated after the picture changes, or an
    // older value could be returned.
    image->InvalidateBestSize();
    EXPECT_EQ(image->GetBestSize(), wxSize(2, 2));
    ASSERT_TRUE(frame_->Settle());
    // Waits for the first correct paint, so that the single grab below can serve for all eight
    // points.
    ASSERT_TRUE(Shows(image, 39, 39, kWhite));
    const wxImage shot = Grab(image);
    const struct {
        int x, y;
        wxColour colour;
    } points[] = {{1, 1, kRed},    {18, 18, kRed},  {21, 1, kYellow}, {38, 18, kYellow},
                  {1, 21, kBlue}, {18, 38, kBlue}, {21, 21, kWhite},  {38, 38, kWhite}};
    for (const auto& p : points)
        EXPECT_EQ(ColourText(shot, p.x, p.y), ColourText(p.colour)) << p.x << "," << p.y;
}

TEST_F(SkinStaticTest, ImageIsDrawnOnTopWhenDisabled)
{
    auto* image = new wxSkinImage(panel_, wxID_ANY, "", wxPoint(20, 20));
    image->SetSize(30, 30);
    image->SetNormalImage(Solid(3, 3, kYellow));
    image->SetDisabledImage(Solid(3, 3, kBlue));
    image->Disable();
    ASSERT_TRUE(frame_->Settle());
    // Both pictures are set and each is one solid colour, so any pixel tells which was drawn last.
    EXPECT_TRUE(Shows(image, 15, 15, kYellow));

    // Without a picture it draws nothing of its own: the base's disabled
    // picture shows.
    image->SetNormalImage(wxImage());
    image->InvalidateBestSize();
    EXPECT_TRUE(Shows(image, 15, 15, kBlue));
    // The best size follows the normal picture: it is zero although the 3 x 3 disabled picture is
    // still set and visible.
    EXPECT_EQ(image->GetBestSize(), wxSize(0, 0));
}

TEST_F(SkinStaticTest, EmptyTextIsAnEmptyWindow)
{
    auto* text = new wxSkinStaticText(panel_, wxID_ANY, "", wxPoint(30, 40));
    EXPECT_EQ(text->GetSize(), wxSize(0, 0));
    EXPECT_EQ(text->GetBestSize(), wxSize(0, 0));
    EXPECT_FALSE(text->GetNormalImage().IsOk());
    EXPECT_EQ(text->GetPosition(), wxPoint(30, 40));

    text->SetLabel("Speed");
    // Sizes are checked before the event loop runs, so SetLabel must resize the window itself,
    // both when growing and when shrinking back to nothing.
    EXPECT_GT(text->GetSize().x, 0);
    text->SetLabel("");
    EXPECT_EQ(text->GetSize(), wxSize(0, 0));
    EXPECT_EQ(text->GetPosition(), wxPoint(30, 40));
    ASSERT_TRUE(frame_->Settle());
}

TEST_F(SkinStaticTest, TextTakesTheSizeOfItsLabelAndTheShapeOfItsGlyphs)
{
    wxFont font = panel_->GetFont();
    // Large and bold, so that the strokes are several pixels wide and contain pixels of the pure
    // text colour, not just blended edges.
    font.SetPointSize(28);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    // The font and colour apply from the next label on.
    auto* text = new wxSkinStaticText(panel_, wxID_ANY, "", wxPoint(30, 40));
    text->SetFont(font);
    text->SetForegroundColour(kBlue);
    text->SetLabel("&H");
    EXPECT_EQ(text->GetLabel(), "&H") << "ampersands stay";

    wxMemoryDC measure;
    measure.SetFont(font);
    // The ampersand is measured as well, because it is drawn as an ordinary character here.
    const wxSize extent = measure.GetTextExtent("&H");
    EXPECT_EQ(text->GetSize(), extent);
    EXPECT_EQ(text->GetBestSize(), extent);
    EXPECT_EQ(text->GetPosition(), wxPoint(30, 40));

    // The picture: magenta where no glyph is, and that colour is its mask.
    const wxImage& picture = text->GetNormalImage();
    ASSERT_TRUE(picture.IsOk());
    EXPECT_TRUE(picture.HasMask());
    EXPECT_EQ(ColourText(wxColour(picture.GetMaskRed(), picture.GetMaskGreen(), picture.GetMaskBlue())),
              ColourText(kMagenta));
    EXPECT_EQ(ColourText(picture, 0, 0), ColourText(kMagenta));
    // A solid blue pixel inside the H's left stem.
    int stemX = -1;
    const int midY = extent.y / 2;
    // The scan goes from the right edge leftwards and stops at the first match, so the H is
    // reached before the ampersand. Requiring pure blue in two rows four pixels apart picks a
    // vertical stroke and passes over blended edge pixels.
    for (int x = extent.x - 1; x >= 0 && stemX < 0; --x)
        if (ColourText(picture, x, midY) == ColourText(kBlue) &&
            ColourText(picture, x, midY - 4) == ColourText(kBlue))
            stemX = x;
    // An assertion rather than an expectation, because the shape and colour checks below use stemX
    // as a coordinate.
    ASSERT_GE(stemX, 0) << "no glyph pixel drawn in the foreground colour";

    ASSERT_TRUE(frame_->Settle());
    EXPECT_TRUE(skintest::ShapeSettles(text, stemX, midY - 4, true)) << "glyphs are part of the window";
    EXPECT_TRUE(skintest::ShapeSettles(text, 0, 0, false)) << "the background around them is not";
    EXPECT_TRUE(Shows(text, stemX, midY - 4, kBlue));
    EXPECT_TRUE(Shows(text, 0, 0, skintest::kPanelGreen)) << "the parent shows around the glyphs";
}

TEST_F(SkinStaticTest, TextUsesTheSkinsTransparencyColour)
{
    testsupport::TempFolder folder("static");
    folder.Write("skin/skin.xml", "<skin><Transparency red=\"0\" green=\"255\" blue=\"255\"/></skin>");
    // The skin must be loaded before the control is created: the label is passed to the
    // constructor, so the text picture is built there with the transparency colour known at that
    // moment.
    ASSERT_TRUE(wxSkinRegistry::Get()->LoadSkin(wxString::FromUTF8(folder.File("skin/skin.xml"))));
    const wxColour cyan = wxSkinRegistry::Get()->GetTransparencyColour();
    ASSERT_EQ(ColourText(cyan), ColourText(wxColour(0, 255, 255))) << "the description names the colour";
    auto* text = new wxSkinStaticText(panel_, wxID_ANY, "x", wxPoint(30, 40));
    const wxImage& picture = text->GetNormalImage();
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(ColourText(picture, 0, 0), ColourText(cyan));
    EXPECT_EQ(picture.GetMaskBlue(), 255);
    // Red is the channel that separates cyan from the magenta used without a skin; blue is 255 in
    // both.
    EXPECT_EQ(picture.GetMaskRed(), 0);
}

TEST_F(SkinStaticTest, PanelTakesItsPicturesSizeAndShape)
{
    // No skin: the 1 x 1 default look.
    auto* panel = new wxSkinPanel(panel_, wxID_ANY, wxPoint(20, 30), wxSize(200, 200));
    EXPECT_EQ(panel->GetKind(), 6);
    // The 200 x 200 passed to the constructor is overridden by the size of the picture.
    EXPECT_EQ(panel->GetSize(), wxSize(1, 1));
    EXPECT_EQ(panel->GetPosition(), wxPoint(20, 30));

    // The return value reports the rejected picture, and the size check shows that the previous
    // look stays in place.
    EXPECT_FALSE(panel->SetPanelImage(wxImage()));
    EXPECT_EQ(panel->GetSize(), wxSize(1, 1)) << "an invalid picture changes no size";

    // 40 x 20 red with a see-through left quarter.
    wxImage picture = Solid(40, 20, kRed, 255);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            picture.SetAlpha(x, y, 0);
    EXPECT_TRUE(panel->SetPanelImage(picture));
    EXPECT_EQ(panel->GetSize(), wxSize(40, 20));
    panel->SetMinSize(wxDefaultSize);  // the toolkit took the size asked at construction as minimum
    panel->InvalidateBestSize();
    EXPECT_EQ(panel->GetBestSize(), wxSize(40, 20));
    EXPECT_EQ(panel->GetPosition(), wxPoint(20, 30));
    ASSERT_TRUE(frame_->Settle());
    // (5, 10) lies in the cut-out columns 0 to 9 and (30, 10) in the opaque rest. Waiting for the
    // first point means the new shape has been applied by the time the second is asked for without
    // waiting.
    EXPECT_TRUE(skintest::ShapeSettles(panel, 5, 10, false));
    EXPECT_TRUE(skintest::ShapeContains(panel, 30, 10));
    EXPECT_TRUE(Shows(panel, 30, 10, kRed));
    EXPECT_TRUE(Shows(panel, 5, 10, skintest::kPanelGreen));
}

TEST_F(SkinStaticTest, PanelTakesTheSkinsDefaultBackground)
{
    testsupport::TempFolder folder("static");
    folder.Write("skin/bg.png", PngBytes(Solid(24, 12, kYellow)));
    // The background is named relative to the folder of skin.xml, where bg.png was written.
    folder.Write("skin/skin.xml", "<skin><Panels><default background=\"bg.png\"/></Panels></skin>");
    ASSERT_TRUE(wxSkinRegistry::Get()->LoadSkin(wxString::FromUTF8(folder.File("skin/skin.xml"))));
    auto* panel = new wxSkinPanel(panel_, wxID_ANY, wxPoint(20, 30));
    // No size is passed and no picture is set by the test, so 24 x 12 can only come from the
    // skin's background.
    EXPECT_EQ(panel->GetSize(), wxSize(24, 12));
    ASSERT_TRUE(frame_->Settle());
    EXPECT_TRUE(Shows(panel, 12, 6, kYellow));
}

}  // namespace
