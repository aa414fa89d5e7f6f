// The skin as the build makes it (bin/skin): the three descriptions read
// together, every picture they name and every picture the windows load by
// fixed path decodes, with the alpha the engine needs (controls opaque, frame
// corners cut hard), sizes that fit together, and frames that compose
// without holes. Reads files only; no display.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/image.h>

#include "skin/frames/frame_geometry.h"
#include "skin/skin_description.h"
#include "support/base_toolkit.h"

namespace {

// A reference, not a copy: clearing it here empties the toolkit's own list, and whatever the
// toolkit records later shows up through it. The list outlives single tests, so a test that judges
// it clears it first.
std::vector<std::string>& g_log = testsupport::BaseToolkit::Errors();

// Prepares wxWidgets once for the whole program, before any suite loads a picture. The base set-up
// runs first, then the handlers are registered; wxWidgets takes ownership of both handler objects,
// so they are not deleted here. Without the zip handler, locations inside an archive would not
// open, and without the PNG handler no PNG would decode.
class SkinToolkit : public testsupport::BaseToolkit {
public:
    void SetUp() override
    {
        BaseToolkit::SetUp();
        wxFileSystem::AddHandler(new wxZipFSHandler);
        wxImage::AddHandler(new wxPNGHandler);
    }
};
// The variable exists for its initialiser: it registers the environment during static
// initialisation, before the tests are run. GoogleTest owns the object and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new SkinToolkit);

// Ends in a slash, so a description's file name can be appended directly. The literals are joined
// by the compiler, so ORVANA_BIN_DIR has to be a string literal.
const wxString kSkinDir = wxString::FromUTF8(ORVANA_BIN_DIR "/skin/");

// A picture the engine would load: through the virtual file system, the
// format found from the content.
wxImage LoadThroughSkin(const wxString& location)
{
    // OpenFile hands the file object to the caller, and that object owns the stream. It has to
    // live until the image has been read from the stream, which the unique_ptr ensures. Any
    // failure gives an invalid image, so callers test IsOk().
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file(fs.OpenFile(location));
    if (!file || !file->GetStream())
        return wxImage();
    return wxImage(*file->GetStream(), wxBITMAP_TYPE_ANY);
}

// A picture a window loads by fixed path below the program folder.
wxImage LoadFixed(const std::string& path)
{
    // The path brings its own leading slash, unlike the names appended to kSkinDir.
    const wxString file = wxString::FromUTF8(ORVANA_BIN_DIR) + wxString::FromUTF8(path);
    // A missing file is answered here with an invalid image, before wxImage tries to open it and
    // logs an error of its own.
    if (!wxFileName::FileExists(file))
        return wxImage();
    // The type is fixed to PNG, so a file of another format under a .png name comes back invalid,
    // where LoadThroughSkin would accept it.
    return wxImage(file, wxBITMAP_TYPE_PNG);
}

// A picture without an alpha channel counts as opaque. HardAlpha answers the opposite way for the
// same picture, because there a missing channel means that no outline was cut.
bool FullyOpaque(const wxImage& image)
{
    if (!image.HasAlpha())
        return true;
    const unsigned char* alpha = image.GetAlpha();
    // wxImage keeps alpha apart from the colours, one byte per pixel, so width times height is the
    // length of the whole array.
    const size_t n = size_t(image.GetWidth()) * size_t(image.GetHeight());
    return std::all_of(alpha, alpha + n, [](unsigned char a) { return a == 255; });
}

// Alpha only 0 or 255: a mask at 128 keeps the outline as drawn.
bool HardAlpha(const wxImage& image)
{
    if (!image.HasAlpha())
        return false;
    const unsigned char* alpha = image.GetAlpha();
    const size_t n = size_t(image.GetWidth()) * size_t(image.GetHeight());
    return std::all_of(alpha, alpha + n, [](unsigned char a) { return a == 0 || a == 255; });
}

// Applies the mask threshold to one pixel: alpha 127 is hidden, 128 is shown. The coordinates must
// lie inside the picture.
bool Shown(const wxImage& image, int x, int y)
{
    return !image.HasAlpha() || image.GetAlpha(x, y) >= 128;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
// Lets GoogleTest print a colour in a failed comparison instead of its raw bytes. It has to stay
// in the namespace of Rgb to be found.
std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}
Rgb At(const wxImage& image, int x, int y)
{
    return Rgb{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// Gives UTF-8 text that can go into failure messages and serve as a std::map key.
std::string Str(const wxString& s)
{
    return s.utf8_string();
}

// The three descriptions as the program reads them: one after the other into
// one set of definitions.
class SkinArtworkTest : public ::testing::Test {
protected:
    // GoogleTest runs this once per suite. SkinFrameTest inherits it, so its suite reads the
    // descriptions again into the same static members after the earlier suite has freed its own.
    static void SetUpTestSuite()
    {
        g_log.clear();
        // In the loop below, the load call stands left of the && on purpose: after one description
        // fails, the others are still read and their messages collected. The other way round, the
        // first failure would skip the rest.
        d_ = new wxSkinDescription;
        for (const char* name : {"skin_main.xml", "skin_list.xml", "skin_map.xml"})
            loaded_ = skin::LoadSkinDescription(*d_, kSkinDir + name) && loaded_;
        // Kept as a copy, because SetUp clears the shared log before each test and the messages
        // from loading would be lost.
        messages_ = g_log;
    }
    static void TearDownTestSuite()
    {
        delete d_;
        d_ = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use d_
        // without checking that loading worked.
        ASSERT_TRUE(loaded_) << "the build has no skin in " << ORVANA_BIN_DIR "/skin";
        g_log.clear();
    }

    // References in the descriptions are relative; the prefix that loading left in d_ turns them
    // into locations for the virtual file system. One prefix serves the pictures of all three
    // descriptions.
    static wxImage Picture(const wxString& reference) { return LoadThroughSkin(d_->basePrefix + reference); }

    static const wxSkinFrameDef& Frame(const char* name) { return d_->frames.at(name); }

    static wxSkinDescription* d_;
    static bool loaded_;
    static std::vector<std::string> messages_;
};
wxSkinDescription* SkinArtworkTest::d_ = nullptr;
// Starts as true because each load result is combined into it with &&; one failure leaves it false
// for good.
bool SkinArtworkTest::loaded_ = true;
std::vector<std::string> SkinArtworkTest::messages_;

TEST_F(SkinArtworkTest, DescriptionsReadTogetherWithoutAMessage)
{
    // The streamed text is evaluated only when the check fails, that is when there is at least one
    // message, so front() is not called on an empty list.
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_EQ(d_->red, 255u);
    EXPECT_EQ(d_->green, 0u);
    EXPECT_EQ(d_->blue, 255u);
    // The frame tests look in d_->frames, so a frame that landed in simpleFrames would escape
    // them.
    EXPECT_TRUE(d_->simpleFrames.empty());
}

// --- Frames -----------------------------------------------------------------

struct FrameCase {
    const char* name;
    bool minimize;
    bool maximize;
    // Rows below the frame's lower edge that are see-through on purpose.
    int clearBelow;
};
// Names the frame in test output; GoogleTest would otherwise dump the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FrameCase& c)
{
    return out << c.name;
}

const FrameCase kFrames[] = {
    {"PlayerFrame", true, true, 0},
    {"CaptureFrame", false, false, 0},
    // The map window's title strip sits under the list's lowest 30 rows.
    {"ListFrame", true, true, 30},
    {"MapFrame", true, true, 0},
};

// Runs each frame test once per entry of kFrames. SetUp loads all nine pieces anew for every test,
// so a body can rely on each piece being present and decoded.
class SkinFrameTest : public SkinArtworkTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    void SetUp() override
    {
        SkinArtworkTest::SetUp();
        // Checked before Frame() is called, because its lookup with at() needs the name to exist.
        ASSERT_EQ(d_->frames.count(GetParam().name), 1u) << "no frame " << GetParam().name;
        const wxSkinFrameDef& f = Frame(GetParam().name);
        // The pointers refer to strings inside the description, which stays loaded until the suite
        // is torn down. The names on the left become the keys that P() takes.
        const std::pair<const char*, const wxString*> refs[] = {
            {"top_left", &f.topLeft},       {"top", &f.top},       {"top_right", &f.topRight},
            {"left", &f.left},              {"body", &f.body},     {"right", &f.right},
            {"bottom_left", &f.bottomLeft}, {"bottom", &f.bottom}, {"bottom_right", &f.bottomRight},
        };
        for (const auto& [piece, ref] : refs) {
            ASSERT_FALSE(ref->empty()) << piece;
            pieces_[piece] = Picture(*ref);
            ASSERT_TRUE(pieces_[piece].IsOk()) << piece << ": " << Str(*ref) << " is missing or does not decode";
        }
    }

    // A misspelt piece name throws from at() and fails the test, where operator[] would quietly
    // insert an empty image.
    const wxImage& P(const char* piece) { return pieces_.at(piece); }

    skin::BorderPieces Sizes()
    {
        auto size = [this](const char* piece) { return skin::PieceSize{P(piece).GetWidth(), P(piece).GetHeight()}; };
        // Filled by position, so the order must follow the fields of BorderPieces: top row, bottom
        // row, then the sides. The body is left out, since its own size plays no part in the
        // layout's input.
        return skin::BorderPieces{size("top"),    size("top_left"),    size("top_right"),
                                  size("bottom"), size("bottom_left"), size("bottom_right"),
                                  size("left"),   size("right")};
    }

    std::map<std::string, wxImage> pieces_;
};

TEST_P(SkinFrameTest, CornersAreCutHardAtTheirOuterCorner)
{
    struct Corner {
        const char* piece;
        bool right, bottom;
    };
    for (const Corner& c : {Corner{"top_left", false, false}, Corner{"top_right", true, false},
                            Corner{"bottom_left", false, true}, Corner{"bottom_right", true, true}}) {
        SCOPED_TRACE(c.piece);
        const wxImage& image = P(c.piece);
        ASSERT_TRUE(image.HasAlpha());
        EXPECT_TRUE(HardAlpha(image));
        // Height is counted without the see-through rows, so h - 1 is the lowest row of the
        // visible edge. With clearBelow 30, a bottom corner 40 pixels high would give h = 10 and
        // its outer corner in row 9, not 39.
        const int w = image.GetWidth(), h = image.GetHeight() - (c.bottom ? GetParam().clearBelow : 0);
        // The outer corner is the one that points away from the frame's middle. Subtracting it
        // from w - 1 and h - 1 gives the opposite, inner corner: for top_right, outer (w - 1, 0)
        // and inner (0, h - 1).
        const int outerX = c.right ? w - 1 : 0, outerY = c.bottom ? h - 1 : 0;
        if (c.bottom && GetParam().clearBelow > 0) {
            // This one uses the full picture height, to reach the last of the see-through rows
            // that h leaves out.
            EXPECT_FALSE(Shown(image, w / 2, image.GetHeight() - 1)) << "the rows below the edge show";
        }
        EXPECT_FALSE(Shown(image, outerX, outerY)) << "the outer corner is not rounded off";
        EXPECT_TRUE(Shown(image, w - 1 - outerX, h - 1 - outerY)) << "the inner corner is cut";
        // The rounding stays in the corner: the far edges run straight.
        EXPECT_TRUE(Shown(image, c.right ? 0 : w - 1, outerY));
        EXPECT_TRUE(Shown(image, outerX, c.bottom ? 0 : h - 1));
    }
}

TEST_P(SkinFrameTest, EdgesAndBodyAreOpaque)
{
    for (const char* piece : {"top", "left", "right", "body"})
        EXPECT_TRUE(FullyOpaque(P(piece))) << piece;
    const wxImage& bottom = P("bottom");
    // Only the rows above the see-through part have to be opaque. The assertion that follows keeps
    // the cut-out rectangle from being empty or negative.
    const int edge = bottom.GetHeight() - GetParam().clearBelow;
    ASSERT_GT(edge, 0);
    EXPECT_TRUE(FullyOpaque(bottom.GetSubImage(wxRect(0, 0, bottom.GetWidth(), edge)))) << "bottom";
}

TEST_P(SkinFrameTest, PiecesLineUp)
{
    EXPECT_EQ(P("top_left").GetHeight(), P("top").GetHeight());
    EXPECT_EQ(P("top_right").GetHeight(), P("top").GetHeight());
    EXPECT_EQ(P("bottom_left").GetHeight(), P("bottom").GetHeight());
    EXPECT_EQ(P("bottom_right").GetHeight(), P("bottom").GetHeight());
    // The button test bounds the boxes by titleBarHeight but compares their colours with rows of
    // the top piece, so the two heights have to agree.
    EXPECT_EQ(Frame(GetParam().name).titleBarHeight, P("top").GetHeight());
}

// The frame's picture at several sizes, modelled on its composition: pieces
// drawn in its order, stretched by nearest pixel, each covering where it is
// not transparent. Only the corner pieces' own cut may stay uncovered.
TEST_P(SkinFrameTest, ComposesWithoutHoles)
{
    const skin::BorderPieces sizes = Sizes();
    // The natural size is the one at which the top row and the left column fit with their pictures
    // unstretched. The two fixed sizes make the same layout cope with other proportions.
    const int naturalW = sizes.top.width + sizes.topLeft.width + sizes.topRight.width;
    const int naturalH = sizes.topLeft.height + sizes.bottom.height + sizes.left.height;
    for (const auto& [w, h] : {std::pair{naturalW, naturalH}, std::pair{490, 303}, std::pair{1280, 800}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const skin::NinePieceLayout l = skin::LayOutNinePieces(sizes, w, h);
        // One flag per pixel, row after row: pixel (x, y) is at y * w + x. Flags are set and not
        // reset, so the order of the draw calls does not change the result.
        std::vector<char> covered(size_t(w) * size_t(h), 0);
        auto draw = [&](const wxImage& image, const skin::Rect& at) {
            for (int y = 0; y < at.height; ++y)
                for (int x = 0; x < at.width; ++x) {
                    const int px = at.x + x, py = at.y + y;
                    // Parts of a piece outside the frame are dropped, which also keeps the index
                    // inside the vector.
                    if (px < 0 || py < 0 || px >= w || py >= h)
                        continue;
                    // Integer division picks the source pixel. A picture 4 wide stretched to 10
                    // maps x = 5 to 20 / 10 = 2 and x = 9 to 36 / 10 = 3, the last column. An
                    // empty target skips the loops, so there is no division by zero.
                    const int sx = x * image.GetWidth() / at.width, sy = y * image.GetHeight() / at.height;
                    if (Shown(image, sx, sy))
                        covered[size_t(py) * size_t(w) + size_t(px)] = 1;
                }
        };
        draw(P("body"), l.body);
        draw(P("top_left"), l.topLeft);
        draw(P("top"), l.top);
        draw(P("top_right"), l.topRight);
        draw(P("bottom_left"), l.bottomLeft);
        draw(P("bottom"), l.bottom);
        draw(P("bottom_right"), l.bottomRight);
        draw(P("left"), l.left);
        draw(P("right"), l.right);

        const skin::Rect corners[] = {l.topLeft, l.topRight, l.bottomLeft, l.bottomRight};
        int holes = 0;
        std::string first;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (covered[size_t(y) * size_t(w) + size_t(x)])
                    continue;
                // An uncovered pixel is accepted inside a corner piece's rectangle or in the
                // see-through rows at the bottom. For the list frame at height 303 those rows
                // start at y = 273.
                const bool inCorner = std::any_of(std::begin(corners), std::end(corners),
                                                  [&](const skin::Rect& r) { return skin::Contains(r, x, y); }) ||
                                      y >= h - GetParam().clearBelow;
                // The count goes up only for a real hole, because && stops before holes++
                // otherwise. The first one in reading order is kept for the message.
                if (!inCorner && holes++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
            }
        EXPECT_EQ(holes, 0) << "first uncovered pixel at " << first;
        // Guards the opposite mistake: a body or edge reaching under the corner would leave no
        // holes, yet fill in the rounding.
        EXPECT_FALSE(covered[0]) << "the upper left corner is not rounded off";
        // For the list frame at height 303 this is row 272, the last one above its 30 see-through
        // rows.
        const int lowest = h - 1 - GetParam().clearBelow;
        EXPECT_FALSE(covered[size_t(lowest) * size_t(w) + size_t(w - 1)]) << "the lower right corner is not rounded off";
    }
}

TEST_P(SkinFrameTest, TitleFontIsDejaVuSansBold)
{
    const wxSkinFontDef& font = Frame(GetParam().name).titleFont;
    EXPECT_TRUE(font.set);
    EXPECT_EQ(Str(font.face), "DejaVu Sans");
    EXPECT_EQ(font.pointSize, 9);
    EXPECT_EQ(font.weight, wxSkinFontDef::WEIGHT_BOLD);
}

// Each box the frame has: three looks of one size, opaque, on the title
// strip's colour, inside the stretched top piece, following its right end,
// not on another box.
TEST_P(SkinFrameTest, TitleBarButtonsSitInTheTitleStrip)
{
    const wxSkinFrameDef& f = Frame(GetParam().name);
    struct Box {
        const char* name;
        const wxSkinBoxDef* def;
        bool wanted;
    };
    const Box boxes[] = {{"closebox", &f.closeBox, true},
                         {"minimizebox", &f.minimizeBox, GetParam().minimize},
                         {"maximizebox", &f.maximizeBox, GetParam().maximize}};
    // Collects the boxes already checked, so that each new one is compared with those before it.
    std::vector<skin::Rect> placed;
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        const wxSkinBoxDef& b = *box.def;
        if (!box.wanted) {
            // A box without a normal picture counts as absent, so a frame that must not offer the
            // button must leave this empty.
            EXPECT_TRUE(b.normal.empty()) << "this frame has no such box";
            continue;
        }
        ASSERT_FALSE(b.normal.empty());
        const wxImage normal = Picture(b.normal);
        ASSERT_TRUE(normal.IsOk()) << Str(b.normal);
        for (const wxString& ref : {b.normal, b.over, b.pressed}) {
            const wxImage look = Picture(ref);
            ASSERT_TRUE(look.IsOk()) << Str(ref);
            EXPECT_EQ(look.GetSize(), normal.GetSize()) << Str(ref);
            EXPECT_TRUE(FullyOpaque(look)) << Str(ref);
            // Column 0 of the top piece stands for the whole row, so the strip's colour may change
            // from row to row but not along it. The box's first and last rows are each compared
            // with the strip row they cover: a box 16 high at y 4 is held against rows 4 and 19.
            EXPECT_EQ(At(look, 0, 0), At(P("top"), 0, b.y)) << Str(ref) << " is not on the strip's colour";
            EXPECT_EQ(At(look, look.GetWidth() - 1, look.GetHeight() - 1), At(P("top"), 0, b.y + look.GetHeight() - 1))
                << Str(ref);
        }
        EXPECT_EQ(b.relation, skin::kRelateTop);
        EXPECT_GE(b.y, 0);
        EXPECT_LE(b.y + normal.GetHeight(), f.titleBarHeight);
        // Positions are measured with the top piece at its natural width, so the valid range runs
        // from the end of the top left corner to the start of the top right one.
        EXPECT_GE(b.x, P("top_left").GetWidth());
        EXPECT_LE(b.x + normal.GetWidth(), P("top_left").GetWidth() + P("top").GetWidth());
        const skin::Rect r{b.x, b.y, normal.GetWidth(), normal.GetHeight()};
        for (const skin::Rect& o : placed)
            EXPECT_TRUE(r.x + r.width <= o.x || o.x + o.width <= r.x) << "overlaps another box";
        placed.push_back(r);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, SkinFrameTest, ::testing::ValuesIn(kFrames));

// --- Controls ---------------------------------------------------------------

TEST_F(SkinArtworkTest, EveryGroupEntryHasItsPicturesOpaqueAndMatched)
{
    // Without this, an empty group would let the loop pass without checking a single picture.
    ASSERT_FALSE(d_->widgets.empty());
    for (const auto& [label, def] : d_->widgets) {
        SCOPED_TRACE(Str(label));
        ASSERT_TRUE(def.kind == skin::kButton || def.kind == skin::kSlider || def.kind == skin::kGauge)
            << "kind " << def.kind;
        // Buttons: normal, over, pressed of one size. Sliders: groove in the
        // normal slot, thumb in the pressed slot, hovered thumb in the over.
        // Gauges: the whole gauge and its done part, of one size.
        const bool gauge = def.kind == skin::kGauge;
        // The slots are told apart by address and not by text, because two slots may name the same
        // picture. Only a gauge may leave its over slot empty.
        for (const wxString* ref : {&def.normal, &def.pressed, &def.over}) {
            if (!(gauge && ref == &def.over)) {
                ASSERT_FALSE(ref->empty());
            }
        }
        // The speed graph's marker is drawn over its line: see-through
        // beside its stroke. Its ink is a swatch.
        const bool graph = label == "sln_speed_graph";
        // Keyed by the reference text, so slots that share a picture share an entry.
        std::map<std::string, wxImage> looks;
        // The disabled picture is optional: it is checked when named and skipped when empty.
        for (const wxString* ref : {&def.normal, &def.pressed, &def.over, &def.disabled}) {
            if (ref->empty())
                continue;
            const wxImage image = Picture(*ref);
            ASSERT_TRUE(image.IsOk()) << Str(*ref) << " is missing or does not decode";
            if (!(graph && ref == &def.pressed)) {
                EXPECT_TRUE(FullyOpaque(image)) << Str(*ref);
            }
            looks[Str(*ref)] = image;
        }
        const wxImage& normal = looks.at(Str(def.normal));
        const wxImage& pressed = looks.at(Str(def.pressed));
        // Gauges finish here, before the over picture is looked up: theirs may be empty, and at()
        // would then throw.
        if (gauge) {
            EXPECT_EQ(pressed.GetSize(), normal.GetSize());
            continue;
        }
        const wxImage& over = looks.at(Str(def.over));
        // Tested ahead of the kind, so the graph's entry is held to the marker's rules and not to
        // those for a thumb.
        if (graph) {
            // The marker spans the graph from top to bottom.
            EXPECT_EQ(pressed.GetHeight(), normal.GetHeight());
            EXPECT_FALSE(FullyOpaque(pressed));
        } else if (def.kind == skin::kButton) {
            EXPECT_EQ(pressed.GetSize(), normal.GetSize());
            EXPECT_EQ(over.GetSize(), normal.GetSize());
        } else {
            EXPECT_EQ(over.GetSize(), pressed.GetSize());
            // The thumb spans the groove across: as tall as a horizontal
            // groove, as wide as a vertical one.
            const bool vertical = normal.GetHeight() > normal.GetWidth();
            if (vertical)
                EXPECT_EQ(pressed.GetWidth(), normal.GetWidth());
            else
                EXPECT_EQ(pressed.GetHeight(), normal.GetHeight());
        }
    }
}

// Tells which section of the description has to define a name: a group entry of the given kind, or
// a placement alone.
enum class Def { Button, Slider, Placement };

struct LabelCase {
    const char* label;
    Def def;
};

// Every name the three windows register for skinning, and what must define
// it: skinned buttons and sliders need a group entry for their pictures; the
// pictures and plain windows need a placement and must not be in a group (a
// group entry would replace the pictures the windows set).
const LabelCase kLabels[] = {
    {"btn_capture", Def::Button},       {"btn_expand", Def::Button},          {"btn_play", Def::Button},
    {"btn_pause", Def::Button},         {"btn_next", Def::Button},            {"btn_re", Def::Button},
    {"btn_list_off", Def::Button},      {"btn_list_on", Def::Button},         {"btn_map_off", Def::Button},
    {"btn_map_on", Def::Button},        {"btn_mode_play", Def::Button},       {"btn_speed_minus", Def::Button},
    {"btn_speed_plus", Def::Button},    {"sln_main_loading", Def::Slider},    {"sln_volume", Def::Slider},
    {"img_volume", Def::Placement},     {"img_filename", Def::Placement},     {"img_title", Def::Placement},
    {"txt_filename", Def::Placement},   {"btxt_play_hour", Def::Placement},   {"btxt_tot_hour", Def::Placement},
    {"btxt_volume", Def::Placement},    {"videoplayer", Def::Placement},      {"btn_file_open", Def::Button},
    {"btn_sln_up", Def::Button},        {"btn_sln_down", Def::Button},        {"btn_sln_left", Def::Button},
    {"btn_sln_right", Def::Button},     {"sln_file_list", Def::Slider},       {"sln_file_list_horiz", Def::Slider},
    {"img_list_title", Def::Placement}, {"img_list_topbar", Def::Placement},  {"img_list_title_listctrl", Def::Placement},
    {"img_list_listctrl", Def::Placement}, {"img_map_title", Def::Placement}, {"webbrowser", Def::Placement},
};

TEST_F(SkinArtworkTest, EveryRegisteredNameIsDefinedByTheRightSection)
{
    for (const LabelCase& c : kLabels) {
        SCOPED_TRACE(c.label);
        const auto widget = d_->widgets.find(c.label);
        switch (c.def) {
        case Def::Button:
            // Has to be a fatal check, because the next line dereferences the iterator. It also
            // ends the test, so later names go unchecked until this one is defined.
            ASSERT_NE(widget, d_->widgets.end());
            EXPECT_EQ(widget->second.kind, skin::kButton);
            break;
        case Def::Slider:
            ASSERT_NE(widget, d_->widgets.end());
            EXPECT_EQ(widget->second.kind, skin::kSlider);
            break;
        case Def::Placement:
            // Both halves matter: the name must be missing from the group and present among the
            // placements.
            EXPECT_EQ(widget, d_->widgets.end());
            EXPECT_EQ(d_->placements.count(c.label), 1u);
            break;
        }
    }
}

// Where a control sits, so that its baked-in ground matches the surface.
enum class Ground { Console, TitleStrip, ListBar };

struct GroundCase {
    const char* picture;  // below bin/skin
    Ground ground;
};

const GroundCase kGrounds[] = {
    {"main/btn_play.png", Ground::Console},
    {"main/btn_pause.png", Ground::Console},
    {"main/btn_next.png", Ground::Console},
    {"main/btn_re.png", Ground::Console},
    {"main/btn_list_off.png", Ground::Console},
    {"main/btn_list_on.png", Ground::Console},
    {"main/btn_map_off.png", Ground::Console},
    {"main/btn_map_on.png", Ground::Console},
    {"main/btn_mode_play.png", Ground::Console},
    {"main/btn_speed_plus.png", Ground::Console},
    {"main/btn_speed_minus.png", Ground::Console},
    {"main/btn_capture.png", Ground::Console},
    {"main/btn_expand.png", Ground::Console},
    {"main/sln_thumb.png", Ground::Console},
    {"main/viewer_main_pause_off.png", Ground::Console},
    {"main/viewer_main_pause_on.png", Ground::Console},
    {"main/viewer_main_mode_playplay_click.png", Ground::Console},
    {"main/viewer_main_low_vol_text.png", Ground::Console},
    {"main/viewer_main_low_speed_text.png", Ground::Console},
    {"main/viewer_main_top_filename_icon.png", Ground::Console},
    {"main/viewer_main_windows_size_icon.png", Ground::Console},
    {"list/btn_sln_up.png", Ground::Console},
    {"list/btn_sln_down.png", Ground::Console},
    {"list/btn_sln_left.png", Ground::Console},
    {"list/btn_sln_right.png", Ground::Console},
    {"main/viewer_main_top_title.png", Ground::TitleStrip},
    {"list/viewer_list_top_title.png", Ground::TitleStrip},
    {"map/viewer_map_top_title.png", Ground::TitleStrip},
    {"list/btn_file_open.png", Ground::ListBar},
};

TEST_F(SkinArtworkTest, ControlsCarryTheColourOfWhereTheySit)
{
    const wxSkinFrameDef& frame = Frame("PlayerFrame");
    const wxImage body = Picture(frame.body);
    const wxImage top = Picture(frame.top);
    // Loaded by fixed path, since the bar is a picture the window sets itself and not a piece of a
    // frame.
    const wxImage bar = LoadFixed("/skin/list/list_main_bar.png");
    ASSERT_TRUE(body.IsOk() && top.IsOk() && bar.IsOk());
    // The title pictures sit at y 5 of the strip; the open button inside the
    // tool bar's border.
    const int titleY = 5;
    for (const GroundCase& c : kGrounds) {
        SCOPED_TRACE(c.picture);
        const wxImage image = LoadFixed(std::string("/skin/") + c.picture);
        ASSERT_TRUE(image.IsOk());
        const int w = image.GetWidth(), h = image.GetHeight();
        // The four corner pixels stand for the picture's ground; what is drawn further in is not
        // compared.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}}) {
            switch (c.ground) {
            case Ground::Console:
                // A single body pixel serves as the colour of the whole console, so this holds
                // only for a body of one colour.
                EXPECT_EQ(At(image, x, y), At(body, 0, 0));
                break;
            case Ground::TitleStrip:
                // The strip is compared row by row: a title picture 20 high at y 5 has its corners
                // on strip rows 5 and 24.
                EXPECT_EQ(At(image, x, y), At(top, 0, titleY + y));
                break;
            case Ground::ListBar:
                // The middle of the bar is taken to stay clear of its border; for a bar of 468 x
                // 24 that is pixel (234, 12).
                EXPECT_EQ(At(image, x, y), At(bar, bar.GetWidth() / 2, bar.GetHeight() / 2));
                break;
            }
        }
    }
}

// --- Pictures loaded by fixed path ------------------------------------------

struct FixedCase {
    const char* path;
    int width, height;
    bool transparentGround;  // only the map's car marker
};
std::ostream& operator<<(std::ostream& out, const FixedCase& c)
{
    return out << c.path;
}

// Sizes are exact, in pixels. A picture redrawn at another size needs its entry changed here along
// with the file.
const FixedCase kFixed[] = {
    {"/skin/main/viewer_main_pause_off.png", 36, 36, false},
    {"/skin/main/viewer_main_pause_on.png", 36, 36, false},
    {"/skin/main/viewer_main_mode_playplay_click.png", 28, 22, false},
    {"/skin/main/viewer_main_top_title.png", 150, 20, false},
    {"/skin/main/viewer_main_low_vol_text.png", 40, 43, false},
    {"/skin/main/viewer_main_top_filename_icon.png", 16, 16, false},
    {"/skin/main/viewer_main_windows_size_icon.png", 14, 22, false},
    {"/skin/main/viewer_main_low_speed_text.png", 44, 22, false},
    {"/skin/list/viewer_list_top_title.png", 150, 20, false},
    {"/skin/list/list_main_bar.png", 468, 24, false},
    {"/skin/map/viewer_map_top_title.png", 150, 20, false},
    {"/skin/car.png", 32, 32, true},
};

// Does not derive from SkinArtworkTest, so these pictures are still checked when the descriptions
// fail to load.
class SkinFixedPictureTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(SkinFixedPictureTest, ExistsDecodesAndHasItsSizeAndAlpha)
{
    // Emptied first, so that the check after loading sees only what this picture caused. A picture
    // that decodes but makes the toolkit record an error fails too.
    g_log.clear();
    const FixedCase& c = GetParam();
    const wxImage image = LoadFixed(c.path);
    ASSERT_TRUE(image.IsOk()) << "missing or not decodable";
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    if (c.transparentGround) {
        ASSERT_TRUE(image.HasAlpha());
        // Two opposite corners must be fully clear and the centre fully solid. For the 32 x 32
        // marker these are (0, 0), (31, 31) and (16, 16).
        EXPECT_EQ(image.GetAlpha(0, 0), 0);
        EXPECT_EQ(image.GetAlpha(c.width - 1, c.height - 1), 0);
        EXPECT_EQ(image.GetAlpha(c.width / 2, c.height / 2), 255);
    } else {
        EXPECT_TRUE(FullyOpaque(image));
    }
}

INSTANTIATE_TEST_SUITE_P(Fixed, SkinFixedPictureTest, ::testing::ValuesIn(kFixed));

// Pictures that the window swaps in place of another take its size.
TEST_F(SkinArtworkTest, SwappedPicturesMatchTheButtonTheyReplace)
{
    struct Swap {
        const char* picture;  // below bin/skin
        const char* label;    // the button whose place it takes
    };
    // The list and map pairs compare the on picture with the off button, which is the one whose
    // group entry sets the size.
    for (const Swap& s : {Swap{"main/viewer_main_pause_off.png", "btn_play"},
                          Swap{"main/viewer_main_pause_on.png", "btn_play"},
                          Swap{"main/viewer_main_mode_playplay_click.png", "btn_mode_play"},
                          Swap{"main/btn_list_on.png", "btn_list_off"}, Swap{"main/btn_map_on.png", "btn_map_off"}}) {
        SCOPED_TRACE(s.picture);
        const wxImage swapped = LoadFixed(std::string("/skin/") + s.picture);
        // Fatal, because at() on the next line needs the entry to exist.
        ASSERT_EQ(d_->widgets.count(s.label), 1u);
        const wxImage button = Picture(d_->widgets.at(s.label).normal);
        ASSERT_TRUE(swapped.IsOk() && button.IsOk());
        // Together with the fixed sizes in kFixed this also pins the button: the pause pictures
        // are 36 x 36, so btn_play's normal picture has to be as well.
        EXPECT_EQ(swapped.GetSize(), button.GetSize());
    }
}

}  // namespace
