// The registry with real pictures and windows: picture loading and masks,
// default looks, applying definitions to registered windows, log silencing.

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/settings.h>

#include "skin/skin_registry.h"
#include "support/temp_files.h"
#include "skin/skin_test_windows.h"
#include "support/gui_test.h"

using namespace std::chrono_literals;
using skintest::ColourText;
using skintest::Solid;
using testsupport::PngBytes;
using skintest::TestSkinWindow;

namespace {

// Drives the one shared wxSkinRegistry with real PNG files and live windows. The fixture drops the
// registry around each test and fills a temporary folder with small pictures whose sizes later
// tell which file a window ended up with. Tests of default looks load a description first and
// create windows afterwards, because a skinned window takes its default look while it is
// constructed. For entries with a name the order is load, register, then ApplySkins, and the
// result is read back from the windows.
const wxColour kRed(255, 0, 0);
const wxColour kMagenta(255, 0, 255);

// 4 x 2: the left column magenta, the rest red.
wxImage WithMagenta()
{
    wxImage image = Solid(4, 2, kRed);
    // The rectangle is x, y, width, height: one column, both rows. So pixel (0, 0) is magenta and
    // (3, 1) is red, the two pixels the mask tests look at.
    image.SetRGB(wxRect(0, 0, 1, 2), 255, 0, 255);
    return image;
}

// 4 x 2 red with alpha: left half 100 (transparent), right half 200.
wxImage WithAlpha()
{
    // All pixels start with alpha 200 and the loop lowers columns 0 and 1 to 100. The two values
    // lie on either side of the level at which the registry makes a pixel transparent, so one
    // picture covers both outcomes.
    wxImage image = Solid(4, 2, kRed, 200);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            image.SetAlpha(x, y, 100);
    return image;
}

// The registry is shared by the whole process, so a skin loaded in one test would still be there
// in the next. Destroying it in SetUp covers whatever ran before; destroying it in TearDown leaves
// nothing for later suites.
class SkinRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxSkinRegistry::Destroy();
        folder_.Write("skin/main/magenta.png", PngBytes(WithMagenta()));
        folder_.Write("skin/main/alpha.png", PngBytes(WithAlpha()));
        // 20 x 10 differs from the 4 x 2 pictures and from the 1 x 1 picture of a window without a
        // look, so comparing sizes is enough to identify the source.
        folder_.Write("skin/main/big.png", PngBytes(Solid(20, 10, kRed)));
        // This file exists but holds text, so loading fails in decoding. main/missing.png is never
        // written and covers the other failure.
        folder_.Write("skin/main/broken.png", "not a picture");
    }
    void TearDown() override { wxSkinRegistry::Destroy(); }

    wxString Location(const std::string& relative) const { return wxString::FromUTF8(folder_.File(relative)); }

    // Collects messages during the whole test. A check on exact messages needs Clear() first, or
    // it also sees those of earlier loads.
    skintest::LogCapture log_;
    testsupport::TempFolder folder_{"registry"};
};

TEST_F(SkinRegistryTest, PicturesGetMasksOnlyWhenAsked)
{
    folder_.Write("skin/skin.xml", "<skin/>");
    wxSkinRegistry* registry = wxSkinRegistry::Get();
    ASSERT_TRUE(registry->LoadSkin(Location("skin/skin.xml")));
    // The prefix ends with a slash, so a relative picture name can be appended to it directly.
    const wxString base = registry->GetBasePrefix();

    wxImage magenta = registry->LoadPicture(base + "main/magenta.png");
    ASSERT_TRUE(magenta.IsOk());
    ASSERT_TRUE(magenta.HasMask());
    // The description has no Transparency element, so the mask colour is the registry's default,
    // magenta.
    EXPECT_EQ(ColourText(wxColour(magenta.GetMaskRed(), magenta.GetMaskGreen(), magenta.GetMaskBlue())),
              ColourText(kMagenta));

    wxImage alpha = registry->LoadPicture(base + "main/alpha.png");
    ASSERT_TRUE(alpha.IsOk());
    // The alpha channel is turned into a mask, not kept beside it: after loading, a pixel is
    // either fully transparent or fully opaque.
    EXPECT_FALSE(alpha.HasAlpha());
    ASSERT_TRUE(alpha.HasMask());
    EXPECT_TRUE(alpha.IsTransparent(0, 0));   // alpha 100
    EXPECT_FALSE(alpha.IsTransparent(3, 1));  // alpha 200

    // The same two files are loaded again with masks off. The pictures must come back as stored,
    // so a result kept from the masked loads above would fail here.
    registry->SetMaskPictures(false);
    magenta = registry->LoadPicture(base + "main/magenta.png");
    EXPECT_FALSE(magenta.HasMask());
    EXPECT_EQ(ColourText(magenta, 0, 0), ColourText(kMagenta));
    alpha = registry->LoadPicture(base + "main/alpha.png");
    EXPECT_FALSE(alpha.HasMask());
    ASSERT_TRUE(alpha.HasAlpha());
    EXPECT_EQ(alpha.GetAlpha(0, 0), 100);
    EXPECT_EQ(alpha.GetAlpha(3, 1), 200);

    {
        // The decoder may report the broken file itself.
        EXPECT_FALSE(registry->LoadPicture(base + "main/broken.png").IsOk());
    }
    EXPECT_FALSE(registry->LoadPicture(base + "main/missing.png").IsOk());
    // The bare prefix names a folder, not a picture; it must give an invalid image like the
    // missing file.
    EXPECT_FALSE(registry->LoadPicture(base).IsOk());
}

TEST_F(SkinRegistryTest, TheTransparencyColourIsTheMaskColour)
{
    // 511 is 0x1FF; its low 8 bits are 0xFF, so red becomes 255 and the colour (255, 0, 0).
    folder_.Write("skin/skin.xml", R"(<skin><Transparency red="511" green="0" blue="0"/></skin>)");
    wxSkinRegistry* registry = wxSkinRegistry::Get();
    // Read before loading to show the default, so the change to red below must come from the
    // description.
    EXPECT_EQ(ColourText(registry->GetTransparencyColour()), ColourText(kMagenta));
    ASSERT_TRUE(registry->LoadSkin(Location("skin/skin.xml")));
    EXPECT_EQ(ColourText(registry->GetTransparencyColour()), ColourText(kRed));  // low 8 bits of 511
    const wxImage picture = registry->LoadPicture(registry->GetBasePrefix() + "main/magenta.png");
    ASSERT_TRUE(picture.HasMask());
    // The outcome is the reverse of the default: red pixels such as (3, 1) are now masked, and the
    // magenta column is ordinary picture content.
    EXPECT_TRUE(picture.IsTransparent(3, 1));
    EXPECT_FALSE(picture.IsTransparent(0, 0));
}

TEST_F(SkinRegistryTest, AnArchiveSkinLoadsPicturesLikeItsFolderTwin)
{
    // One text serves both skins, so a difference between the results can only come from how the
    // archive or the folder is read.
    const std::string description =
        R"(<skin><Buttons><default normal="main/big.png" over="main/magenta.png"/></Buttons></skin>)";
    ASSERT_TRUE(testsupport::WriteZip(folder_.File("blue.zip"),
                                   {{"skin.xml", description},
                                    {"main/big.png", PngBytes(Solid(20, 10, kRed))},
                                    {"main/magenta.png", PngBytes(WithMagenta())}}));
    folder_.Write("skin/skin.xml", description);

    skintest::TestFrame frame;
    wxSize sizes[2][2];
    int i = 0;
    for (const char* location : {"blue.zip", "skin/skin.xml"}) {
        // Starts each pass with an empty registry, so the folder skin cannot profit from what the
        // archive left. The window of the first pass is still alive at this point; it belongs to
        // the frame.
        wxSkinRegistry::Destroy();
        ASSERT_TRUE(wxSkinRegistry::Get()->LoadSkin(Location(location))) << location;
        auto* window = new TestSkinWindow(frame.panel, skin::kButton);
        sizes[i][0] = window->GetNormalImage().GetSize();
        sizes[i][1] = window->GetOverImage().GetSize();
        EXPECT_TRUE(window->GetOverImage().HasMask()) << location;
        ++i;
    }
    // The sizes are checked against fixed numbers before the two skins are compared, since two
    // equally wrong results would also be equal.
    EXPECT_EQ(sizes[0][0], wxSize(20, 10));
    EXPECT_EQ(sizes[0][1], wxSize(4, 2));
    EXPECT_EQ(sizes[0][0], sizes[1][0]);
    EXPECT_EQ(sizes[0][1], sizes[1][1]);
}

TEST_F(SkinRegistryTest, DefaultLooksByKind)
{
    // The pressed picture names a file that does not exist and "over" is not given at all; both
    // must leave an invalid image. For panels it is "background" that fills the normal picture.
    folder_.Write("skin/skin.xml", R"(<skin>
      <Buttons><default normal="main/big.png" pressed="main/missing.png" disabled="main/magenta.png"/></Buttons>
      <Panels><default background="main/magenta.png"/></Panels>
    </skin>)");
    ASSERT_TRUE(wxSkinRegistry::Get()->LoadSkin(Location("skin/skin.xml")));
    skintest::TestFrame frame;
    const struct {
        int32_t kind;
        wxSize normal;
        bool pressed, over, disabled;
    } cases[] = {
        {skin::kButton, wxSize(20, 10), false, false, true},
        {skin::kPanel, wxSize(4, 2), false, false, false},
        {skin::kCheckBox, wxSize(1, 1), false, false, false},  // the kind has no default look
        {7, wxSize(1, 1), false, false, false},                // no kind name at all
    };
    for (const auto& c : cases) {
        auto* window = new TestSkinWindow(frame.panel, c.kind);
        // The normal picture is valid even for a kind without a look: it is then 1 x 1, so drawing
        // and sizing code has an image to work with.
        ASSERT_TRUE(window->GetNormalImage().IsOk()) << c.kind;
        EXPECT_EQ(window->GetNormalImage().GetSize(), c.normal) << c.kind;
        EXPECT_EQ(window->GetPressedImage().IsOk(), c.pressed) << c.kind;
        EXPECT_EQ(window->GetOverImage().IsOk(), c.over) << c.kind;
        EXPECT_EQ(window->GetDisabledImage().IsOk(), c.disabled) << c.kind;
    }
}

TEST_F(SkinRegistryTest, RegisteringANameTwiceKeepsTheFirstWindow)
{
    skintest::TestFrame frame;
    auto* first = new wxWindow(frame.panel, wxID_ANY);
    auto* second = new wxWindow(frame.panel, wxID_ANY);
    wxSkinRegistry* registry = wxSkinRegistry::Get();
    EXPECT_TRUE(registry->RegisterWindow("btn_play", first));
    EXPECT_FALSE(registry->RegisterWindow("btn_play", second));
    EXPECT_EQ(registry->FindWindow("btn_play"), first);
    // The refused call left the second window unregistered, so it can still be registered under
    // another name.
    EXPECT_TRUE(registry->RegisterWindow("btn_Play", second));  // names compare case-sensitively
}

TEST_F(SkinRegistryTest, ApplySkinsMovesSizesShowsAndHidesByTable)
{
    // Buttons entries are for skinned windows and bring pictures, Widgets entries only place a
    // window. Their "shown" values are read differently: under Buttons "FALSE" does not hide,
    // under Widgets "no" does.
    folder_.Write("skin/skin.xml", R"(<skin>
      <Buttons>
        <btn_play normal="main/big.png" over="main/magenta.png" pos="12"/>
        <btn_hidden normal="main/big.png" pos="5,6" size="7,8" shown="false"/>
        <btn_upper normal="main/big.png" shown="FALSE" pos="30,40" size="11,12"/>
        <btn_plain normal="main/big.png" pos="1,1" size="9,9"/>
        <btn_both normal="main/big.png" pos="50,60" size="13,14"/>
      </Buttons>
      <Widgets>
        <video pos="100,110" size="120,130"/>
        <video_hidden pos="-1,70" size="25,-1" shown="no"/>
        <btn_both pos="1,2" size="3,4" shown="false"/>
        <FrameName pos="1,2" size="3,4"/>
        <skinned_placed pos="140,150" size="16,17"/>
      </Widgets>
      <Frame name="FrameName"/>
      <SimpleFrame name="SimpleName"/>
    </skin>)");
    wxSkinRegistry* registry = wxSkinRegistry::Get();
    ASSERT_TRUE(registry->LoadSkin(Location("skin/skin.xml")));

    skintest::TestFrame frame;
    wxWindow* parent = frame.panel;
    // Every window starts at (3, 4) with size 5 x 5, a rectangle no entry asks for, so a window
    // that was left alone can be told from one that was moved.
    auto* play = new TestSkinWindow(parent, skin::kButton, wxPoint(3, 4), wxSize(5, 5));
    auto* hidden = new TestSkinWindow(parent, skin::kButton, wxPoint(3, 4), wxSize(5, 5));
    auto* upper = new TestSkinWindow(parent, skin::kButton, wxPoint(3, 4), wxSize(5, 5));
    auto* plain = new wxWindow(parent, wxID_ANY, wxPoint(3, 4), wxSize(5, 5));
    auto* both = new TestSkinWindow(parent, skin::kButton, wxPoint(3, 4), wxSize(5, 5));
    auto* video = new wxWindow(parent, wxID_ANY, wxPoint(3, 4), wxSize(5, 5));
    auto* videoHidden = new wxWindow(parent, wxID_ANY, wxPoint(3, 4), wxSize(5, 5));
    auto* framed = new TestSkinWindow(parent, skin::kButton, wxPoint(3, 4), wxSize(5, 5));
    auto* simple = new wxWindow(parent, wxID_ANY, wxPoint(3, 4), wxSize(5, 5));
    auto* placed = new TestSkinWindow(parent, skin::kButton, wxPoint(3, 4), wxSize(5, 5));
    auto* unnamed = new wxWindow(parent, wxID_ANY, wxPoint(3, 4), wxSize(5, 5));
    const struct {
        const char* name;
        wxWindow* window;
    } registered[] = {
        {"btn_play", play},     {"btn_hidden", hidden},         {"btn_upper", upper},
        {"btn_plain", plain},   {"btn_both", both},             {"video", video},
        {"video_hidden", videoHidden}, {"FrameName", framed},   {"SimpleName", simple},
        {"skinned_placed", placed},    {"nothing_defines_me", unnamed},
    };
    for (const auto& r : registered)
        ASSERT_TRUE(registry->RegisterWindow(r.name, r.window)) << r.name;
    // Called once after all windows are registered; it works on the names known at that moment.
    registry->ApplySkins();
    testsupport::Pump(50ms);

    // For btn_both the whole Widgets entry loses, its shown="false" included, so the window stays
    // visible. video_hidden mixes sources: x stays 3, y is 70, the width is 25 and the height is
    // the window's own best size.
    const struct {
        const char* name;
        wxWindow* window;
        wxRect rect;
        bool shown;
    } expected[] = {
        // no "size": the best size (the normal picture's); y of "12" is 0
        {"btn_play", play, wxRect(12, 0, 20, 10), true},
        {"btn_hidden", hidden, wxRect(5, 6, 7, 8), false},
        {"btn_upper", upper, wxRect(30, 40, 11, 12), true},  // only the exact "false" hides
        // a plain window under a group label is left alone
        {"btn_plain", plain, wxRect(3, 4, 5, 5), true},
        // the group entry wins over the placement of the same name
        {"btn_both", both, wxRect(50, 60, 13, 14), true},
        {"video", video, wxRect(100, 110, 120, 130), true},
        // -1 keeps x; a -1 height takes the best size; "no" hides
        {"video_hidden", videoHidden, wxRect(3, 70, 25, videoHidden->GetBestSize().y), false},
        // frame definitions are for frames: a control under such a name is left alone
        {"FrameName", framed, wxRect(3, 4, 5, 5), true},
        {"SimpleName", simple, wxRect(3, 4, 5, 5), true},
        {"skinned_placed", placed, wxRect(140, 150, 16, 17), true},
        {"nothing_defines_me", unnamed, wxRect(3, 4, 5, 5), true},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(e.window->GetRect(), e.rect) << e.name;
        EXPECT_EQ(e.window->IsShown(), e.shown) << e.name;
    }
    EXPECT_EQ(play->GetNormalImage().GetSize(), wxSize(20, 10));
    EXPECT_EQ(play->GetOverImage().GetSize(), wxSize(4, 2));
    EXPECT_FALSE(play->GetPressedImage().IsOk());  // an empty reference gives an empty picture
    EXPECT_EQ(framed->GetNormalImage().GetSize(), wxSize(1, 1));  // still its default look
}

TEST_F(SkinRegistryTest, LoadingReportsProblemsAndRestoresTheLogSwitch)
{
    folder_.Write("skin/skin.xml", "<skin/>");
    folder_.Write("skin/bad.xml", "<skin>");
    wxSkinRegistry* registry = wxSkinRegistry::Get();
    // Both a load that succeeds and one that fails must put the switch back, whether logging was
    // on or off before.
    for (const bool enabled : {true, false}) {
        wxLog::EnableLogging(enabled);
        registry->LoadSkin(Location("skin/skin.xml"));
        registry->LoadSkin(Location("skin/missing.xml"));
        EXPECT_EQ(wxLog::IsEnabled(), enabled);
    }
    // The last pass left logging off; without this line no message below would be captured.
    wxLog::EnableLogging(true);

    log_.Clear();
    EXPECT_FALSE(registry->LoadSkin(Location("skin/missing.xml")));
    // The whole list is compared, so a second message from the attempt to open the file as an
    // archive would fail the test.
    EXPECT_EQ(log_.Messages(), std::vector<std::string>{"Couldn't open the specified skin file."});
    EXPECT_TRUE(registry->GetBasePrefix().EndsWith("/skin/"));
    log_.Clear();
    EXPECT_FALSE(registry->LoadSkin(Location("skin/bad.xml")));
    EXPECT_TRUE(log_.HasMessage("Couldn't get XML root."));
    log_.Clear();
    EXPECT_TRUE(registry->LoadSkin(Location("skin/skin.xml")));
    EXPECT_TRUE(log_.Messages().empty()) << "the failed archive attempt stays silent";

    // Duplicates across descriptions, through the registry.
    folder_.Write("skin/list.xml", R"(<skin><Frame name="PlayerFrame"/><Frame name="PlayerFrame"/></skin>)");
    // The first load reports its second Frame, one message. The second load finds the name taken
    // for both of its Frames, two more, which makes 3. Names thus persist from one load to the
    // next, and a duplicate is reported without failing the load.
    log_.Clear();
    EXPECT_TRUE(registry->LoadSkin(Location("skin/list.xml")));
    EXPECT_TRUE(registry->LoadSkin(Location("skin/list.xml")));
    EXPECT_EQ(log_.Messages().size(), 3u);
    EXPECT_TRUE(log_.HasMessage("Frame named \"PlayerFrame\" allready in use"));
}

TEST_F(SkinRegistryTest, TitleFonts)
{
    wxSkinFontDef def;
    // While "set" is false the other fields do not count and the system font is returned.
    EXPECT_EQ(wxSkinRegistry::MakeFont(def), wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT));
    def.set = true;
    // The resulting face is not compared below, as it depends on the fonts installed on the
    // machine.
    def.face = "Sans";
    def.pointSize = 11;
    def.weight = wxSkinFontDef::WEIGHT_BOLD;
    def.underline = true;
    def.italic = true;
    const wxFont font = wxSkinRegistry::MakeFont(def);
    ASSERT_TRUE(font.IsOk());
    EXPECT_EQ(font.GetPointSize(), 11);
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(font.GetUnderlined());
    EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_ITALIC);
}

}  // namespace
