// Descriptions read into definitions, without a display: the sections, the
// duplicate rules and their messages, and the two forms a skin comes in.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "skin/skin_description.h"
#include "support/base_toolkit.h"
#include "support/temp_files.h"

namespace {

// A reference, not a copy: clearing g_log empties the toolkit's own list, so messages from an
// earlier test are gone.
std::vector<std::string>& g_log = testsupport::BaseToolkit::Errors();

// The virtual file system reads skins from zip archives too.
class ToolkitWithArchives : public testsupport::BaseToolkit {
public:
    // The base class sets itself up before the handler is added. wxFileSystem takes ownership of
    // the handler, so nothing here deletes it.
    void SetUp() override
    {
        BaseToolkit::SetUp();
        wxFileSystem::AddHandler(new wxZipFSHandler);
    }
};
// The variable exists for its initializer, which registers the environment before main runs.
// GoogleTest owns the object and calls its SetUp ahead of the first test.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new ToolkitWithArchives);

// The stream reads straight from the string's memory, which has to stay alive for the whole call.
// Definitions are added to what the description already holds, so two calls on one object act like
// a skin split over two files.
bool Read(wxSkinDescription& into, const std::string& xml)
{
    wxMemoryInputStream stream(xml.data(), xml.size());
    return skin::ReadSkinDocument(into, stream);
}

// Each test gets a fresh description, but the message list is shared by the whole program and has
// to be emptied before each one.
class SkinDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    wxSkinDescription d;
};

// Mixes well-formed entries with odd ones: wrong letter case, missing numbers, unknown elements
// and attributes that do not belong to their group. All of it must be read without a single
// message.
const char kFull[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a comment before the root -->
<theme name="Blue" author="Ann" comment="a\nb" screenshot="shot.png" application="orvana" customInfo="x">
  some text
  <Unknown anything="1"/>
  <Buttons>
    <!-- comment among entries -->
    <btn_play normal="p.png" pressed="pp.png" over="po.png" disabled="pd.png" pos="12" size="10abc,x" shown="FALSE"/>
    <default normal="b.png" pos="1,2" size="3,4"/>
    <defaultButtonBig normal="big.png" pos="5,6" size="7,8"/>
  </Buttons>
  <Checkboxes><default normal="c.png" checked="cc.png" over="co.png" disabled="cd.png"/></Checkboxes>
  <Radiobuttons><rb_a normal="r.png" checked="rc.png" shown="false"/></Radiobuttons>
  <Gauges><g_a foreground="f.png" background="bg.png" over="ignored.png" disabled="gd.png"/></Gauges>
  <Sliders><sln_volume background="s.png" slider="t.png" over="so.png" disabled="sd.png" pos="" size="5,6"/></Sliders>
  <Panels><pnl normal="ignored.png" background="pb.png" disabled="pdis.png"/></Panels>
  <Widgets>
    <video pos="3,4" size="100,50" shown="TRUE"/>
    <hidden shown="no"/>
  </Widgets>
  <Transparency red="1" green="2" blue="300"/>
  <Frame name="PlayerFrame" movable="yes" guibuilder="layout.txt">
    <top_left skin="tl.png"/><top skin="t.png"/><top_right skin="tr.png"/>
    <left skin="l.png"/><body skin="b.png"/><right skin="r.png"/>
    <bottom_left skin="bl.png"/><bottom skin="bo.png"/><bottom_right skin="br.png"/>
    <titlebar height="25"/>
    <titleposition placement="Middle"/>
    <titlefont name="Sans" size="9" weight="bold" underline="true" italic="TRUE"/>
    <closebox measure="5,6,7,8" normal="cn.png" over="co.png" pressed="cp.png" relate_to="top"/>
    <minimizebox measure="1,2" normal="mn.png" relate_to="top_right"/>
    <maximizebox measure="9" normal="xn.png" relate_to="sideways"/>
  </Frame>
  <SimpleFrame name="PlayerFrame" movable="Yes" skin="whole.png">
    <titlebar measure="0,0,200,20" height="99"/>
    <client_area measure="4,20,192,170"/>
    <titleposition placement="right"/>
    <closebox measure="180,2" normal="sc.png" relate_to="top"/>
  </SimpleFrame>
</theme>
)";

TEST_F(SkinDescriptionTest, ReadsEverySection)
{
    ASSERT_TRUE(Read(d, kFull));
    EXPECT_TRUE(g_log.empty());

    EXPECT_EQ(d.header.name, "Blue");
    EXPECT_EQ(d.header.author, "Ann");
    // The description is a raw string, so the attribute holds a backslash and an "n". The reader
    // turns the pair into a line break.
    EXPECT_EQ(d.header.comment, "a\nb");
    EXPECT_EQ(d.header.screenshot, "shot.png");
    EXPECT_EQ(d.header.application, "orvana");
    EXPECT_EQ(d.header.customInfo, "x");

    const wxSkinWidgetDef& play = d.widgets.at("btn_play");
    EXPECT_EQ(play.kind, skin::kButton);
    EXPECT_TRUE(play.shown);  // only the exact "false" hides a group entry
    // "12" gives x 12 and y 0, and "10abc,x" gives 10 and 0: leading digits count, and a number
    // that is missing or unreadable is 0. This differs from an attribute that is absent or empty,
    // which leaves -1.
    EXPECT_EQ(play.x, 12);
    EXPECT_EQ(play.y, 0);
    EXPECT_EQ(play.width, 10);
    EXPECT_EQ(play.height, 0);
    EXPECT_EQ(play.normal, "p.png");
    EXPECT_EQ(play.pressed, "pp.png");
    EXPECT_EQ(play.over, "po.png");
    EXPECT_EQ(play.disabled, "pd.png");

    // Each group feeds the four slots from its own attributes.
    const struct {
        const char* label;
        int32_t kind;
        bool shown;
        const char* normal;
        const char* pressed;
        const char* over;
        const char* disabled;
    } slots[] = {
        {"defaultCHECKBOX", skin::kCheckBox, true, "c.png", "cc.png", "co.png", "cd.png"},
        {"rb_a", skin::kRadioButton, false, "r.png", "rc.png", "", ""},
        {"g_a", skin::kGauge, true, "f.png", "bg.png", "", "gd.png"},
        {"sln_volume", skin::kSlider, true, "s.png", "t.png", "so.png", "sd.png"},
        {"pnl", skin::kPanel, true, "pb.png", "", "", "pdis.png"},
    };
    for (const auto& s : slots) {
        // Checked first and fatally, because at() throws for a label that is not there.
        ASSERT_EQ(d.widgets.count(s.label), 1u) << s.label;
        const wxSkinWidgetDef& def = d.widgets.at(s.label);
        EXPECT_EQ(def.kind, s.kind) << s.label;
        EXPECT_EQ(def.shown, s.shown) << s.label;
        EXPECT_EQ(def.normal, s.normal) << s.label;
        EXPECT_EQ(def.pressed, s.pressed) << s.label;
        EXPECT_EQ(def.over, s.over) << s.label;
        EXPECT_EQ(def.disabled, s.disabled) << s.label;
    }
    EXPECT_EQ(d.widgets.at("sln_volume").x, -1);  // an empty "pos" is not given
    EXPECT_EQ(d.widgets.at("sln_volume").y, -1);
    EXPECT_EQ(d.widgets.at("sln_volume").width, 5);

    const wxSkinPlacement& video = d.placements.at("video");
    EXPECT_EQ(video.x, 3);
    EXPECT_EQ(video.y, 4);
    EXPECT_EQ(video.width, 100);
    EXPECT_EQ(video.height, 50);
    EXPECT_TRUE(video.shown);
    // Placements read "shown" differently from group entries: "no" hides here and "TRUE" shows,
    // while a button with "FALSE" stays visible.
    EXPECT_FALSE(d.placements.at("hidden").shown);
    EXPECT_EQ(d.placements.at("hidden").x, -1);

    EXPECT_EQ(d.red, 1u);
    EXPECT_EQ(d.green, 2u);
    // 300 does not fit in a byte. Only the low eight bits are compared, 300 - 256 = 44.
    EXPECT_EQ(d.blue & 0xFF, 44u);

    const wxSkinFrameDef& frame = d.frames.at("PlayerFrame");
    EXPECT_TRUE(frame.movable);
    EXPECT_EQ(frame.guibuilder, "layout.txt");
    EXPECT_EQ(frame.topLeft, "tl.png");
    EXPECT_EQ(frame.top, "t.png");
    EXPECT_EQ(frame.topRight, "tr.png");
    EXPECT_EQ(frame.left, "l.png");
    EXPECT_EQ(frame.body, "b.png");
    EXPECT_EQ(frame.right, "r.png");
    EXPECT_EQ(frame.bottomLeft, "bl.png");
    EXPECT_EQ(frame.bottom, "bo.png");
    EXPECT_EQ(frame.bottomRight, "br.png");
    EXPECT_EQ(frame.titleBarHeight, 25);
    // Written "Middle" in the description, so letter case does not matter for a placement, unlike
    // for "movable" or "italic".
    EXPECT_EQ(frame.titlePlacement, skin::kTitleMiddle);
    EXPECT_TRUE(frame.titleFont.set);
    EXPECT_EQ(frame.titleFont.face, "Sans");
    EXPECT_EQ(frame.titleFont.pointSize, 9);
    EXPECT_EQ(frame.titleFont.weight, wxSkinFontDef::WEIGHT_BOLD);
    EXPECT_TRUE(frame.titleFont.underline);
    EXPECT_FALSE(frame.titleFont.italic);  // "TRUE" is not exactly "true"
    EXPECT_EQ(frame.closeBox.x, 5);
    EXPECT_EQ(frame.closeBox.y, 6);
    EXPECT_EQ(frame.closeBox.width, 7);
    EXPECT_EQ(frame.closeBox.height, 8);
    EXPECT_EQ(frame.closeBox.normal, "cn.png");
    EXPECT_EQ(frame.closeBox.over, "co.png");
    EXPECT_EQ(frame.closeBox.pressed, "cp.png");
    EXPECT_EQ(frame.closeBox.relation, skin::kRelateTop);
    EXPECT_EQ(frame.minimizeBox.relation, skin::kRelateTopRight);
    EXPECT_EQ(frame.minimizeBox.x, 1);
    // "sideways" is no known relation, so the box keeps the value it started with. Its single
    // number fills x.
    EXPECT_EQ(frame.maximizeBox.relation, skin::kRelateAbsolute);
    EXPECT_EQ(frame.maximizeBox.x, 9);

    // A frame and a simple frame may share a name.
    const wxSkinSimpleFrameDef& simple = d.simpleFrames.at("PlayerFrame");
    EXPECT_FALSE(simple.movable);  // "Yes" is not "yes"
    EXPECT_EQ(simple.skin, "whole.png");
    EXPECT_EQ(simple.guibuilder, "");
    EXPECT_EQ(simple.titleBar.width, 200);
    // A simple frame takes the height from "measure"; the "height" of 99 on the same element has
    // no effect.
    EXPECT_EQ(simple.titleBar.height, 20);
    EXPECT_EQ(simple.clientArea.x, 4);
    EXPECT_EQ(simple.clientArea.y, 20);
    EXPECT_EQ(simple.clientArea.width, 192);
    EXPECT_EQ(simple.clientArea.height, 170);
    EXPECT_EQ(simple.titlePlacement, skin::kTitleRight);
    EXPECT_FALSE(simple.titleFont.set);
    EXPECT_EQ(simple.closeBox.x, 180);
    EXPECT_EQ(simple.closeBox.normal, "sc.png");
    EXPECT_EQ(simple.closeBox.relation, skin::kRelateAbsolute);  // no "relate_to" here
}

// The bare label "default" gets the name of its kind appended, which keeps the looks of different
// groups apart in one map. Position and size are dropped for every label that begins with
// "default", so they stay at -1 although the description gives them.
TEST_F(SkinDescriptionTest, DefaultLooksExpandAndIgnoreGeometry)
{
    ASSERT_TRUE(Read(d, kFull));
    // "default" in "Buttons" and in "Checkboxes" do not collide.
    ASSERT_EQ(d.widgets.count("defaultBUTTON"), 1u);
    EXPECT_EQ(d.widgets.count("default"), 0u);
    const wxSkinWidgetDef& look = d.widgets.at("defaultBUTTON");
    EXPECT_EQ(look.normal, "b.png");
    EXPECT_EQ(look.x, -1);
    EXPECT_EQ(look.width, -1);
    // Any label beginning with "default" is stored as it is, without geometry.
    const wxSkinWidgetDef& big = d.widgets.at("defaultButtonBig");
    EXPECT_EQ(big.normal, "big.png");
    EXPECT_EQ(big.x, -1);
    EXPECT_EQ(big.y, -1);
    EXPECT_EQ(big.width, -1);
    EXPECT_EQ(big.height, -1);
    EXPECT_EQ(skin::DefaultLookKey(skin::kButton), "defaultBUTTON");
    EXPECT_EQ(skin::DefaultLookKey(skin::kPanel), "defaultPANEL");
    // Kinds 5 and 7 have no name to append, so the key is the bare "default".
    EXPECT_EQ(skin::DefaultLookKey(5), "default");
    EXPECT_EQ(skin::DefaultLookKey(7), "default");
}

// Both documents go into the same description. The first definition of a label or frame name wins,
// and a later one is reported and skipped, whether it stands in the same document or in the next.
TEST_F(SkinDescriptionTest, DuplicatesAreReportedAndSkippedWithinAndAcrossDescriptions)
{
    ASSERT_TRUE(Read(d, R"(<skin>
      <Buttons><btn_play normal="first.png"/><default normal="a.png"/></Buttons>
      <Sliders><btn_play background="second.png"/></Sliders>
      <Frame name="PlayerFrame"><top skin="first.png"/></Frame>
      <Frame name="PlayerFrame"><top skin="second.png"/></Frame>
      <SimpleFrame name="S" skin="first.png"/>
      <Widgets><video pos="1,1"/><video pos="2,2"/></Widgets>
    </skin>)"));
    ASSERT_TRUE(Read(d, R"(<skin>
      <Frame name="PlayerFrame"><top skin="third.png"/></Frame>
      <SimpleFrame name="S" skin="second.png"/>
      <Panels><default background="x.png"/></Panels>
      <Buttons><default normal="b.png"/><btn_list normal="l.png"/></Buttons>
      <Widgets><video pos="3,3"/></Widgets>
    </skin>)"));
    // The first two messages come from the first document, the other three from the second, in
    // document order. The whole list is compared, so the repeated "video" and the default look for
    // panels must pass without a message.
    const std::vector<std::string> expected = {
        "Group Sliders: Label \"btn_play\" allready in use",
        "Frame named \"PlayerFrame\" allready in use",
        "Frame named \"PlayerFrame\" allready in use",
        "Frame named \"S\" allready in use",
        "Group Buttons: Label \"defaultBUTTON\" allready in use",
    };
    EXPECT_EQ(g_log, expected);
    EXPECT_EQ(d.widgets.at("btn_play").kind, skin::kButton);
    EXPECT_EQ(d.widgets.at("btn_play").normal, "first.png");
    EXPECT_EQ(d.widgets.at("defaultBUTTON").normal, "a.png");
    EXPECT_EQ(d.widgets.at("defaultPANEL").normal, "x.png");
    EXPECT_EQ(d.widgets.at("btn_list").normal, "l.png");  // the group goes on after a duplicate
    EXPECT_EQ(d.frames.at("PlayerFrame").top, "first.png");
    EXPECT_EQ(d.simpleFrames.at("S").skin, "first.png");
    EXPECT_EQ(d.placements.at("video").x, 3);  // placements replace silently
}

// Separates three cases: a child that is absent, one that is present without its attributes, and
// one that is repeated. When repeated, the later child writes over the earlier one.
TEST_F(SkinDescriptionTest, FrameDefaultsAndRepeatedChildren)
{
    ASSERT_TRUE(Read(d, R"(<skin>
      <Frame name="A"/>
      <Frame name="B"><titlebar/><titlefont weight="Bold" underline="yes"/></Frame>
      <Frame name="C">
        <closebox measure="1,2" normal="one.png" relate_to="top"/>
        <closebox measure="3,4" normal="two.png" relate_to="nonsense"/>
        <titleposition placement="right"/><titleposition placement="nowhere"/>
      </Frame>
      <Frame><top skin="unnamed.png"/></Frame>
    </skin>)"));
    const wxSkinFrameDef& a = d.frames.at("A");
    EXPECT_EQ(a.titleBarHeight, kDefaultTitleBarHeight);
    EXPECT_EQ(a.titlePlacement, skin::kTitleLeft);
    EXPECT_FALSE(a.titleFont.set);
    EXPECT_FALSE(a.movable);
    EXPECT_EQ(a.closeBox.relation, skin::kRelateAbsolute);
    EXPECT_EQ(a.guibuilder, "");
    const wxSkinFrameDef& b = d.frames.at("B");
    // A titlebar element without a height gives 10, while frame A, with no such element, keeps
    // kDefaultTitleBarHeight.
    EXPECT_EQ(b.titleBarHeight, 10);
    EXPECT_TRUE(b.titleFont.set);
    // "Bold" and "yes" are not the exact words "bold" and "true", so both fall back to the plain
    // setting, although the font still counts as given.
    EXPECT_EQ(b.titleFont.weight, wxSkinFontDef::WEIGHT_NORMAL);
    EXPECT_FALSE(b.titleFont.underline);
    const wxSkinFrameDef& c = d.frames.at("C");
    EXPECT_EQ(c.closeBox.x, 3);
    EXPECT_EQ(c.closeBox.normal, "two.png");
    EXPECT_EQ(c.closeBox.relation, skin::kRelateTop);  // an unknown value keeps the earlier one
    // An unknown placement goes back to left, even after "right". The relation above behaves the
    // other way and keeps its earlier value.
    EXPECT_EQ(c.titlePlacement, skin::kTitleLeft);
    // A frame without a name is stored under the empty string.
    EXPECT_EQ(d.frames.at("").top, "unnamed.png");
}

// Each Transparency element sets all three components. The second one therefore turns green from 7
// back to 0 instead of adding red to it.
TEST_F(SkinDescriptionTest, TransparencyMissingComponentsAreZeroAndTheLastWins)
{
    ASSERT_TRUE(Read(d, R"(<skin><Transparency red="0"/></skin>)"));
    EXPECT_EQ(d.red, 0u);
    EXPECT_EQ(d.green, 0u);
    EXPECT_EQ(d.blue, 0u);
    ASSERT_TRUE(Read(d, R"(<skin><Transparency green="7"/><Transparency red="9"/></skin>)"));
    EXPECT_EQ(d.red, 9u);
    EXPECT_EQ(d.green, 0u);
}

TEST_F(SkinDescriptionTest, ADocumentWithoutRootReadsNothing)
{
    ASSERT_TRUE(Read(d, "<skin><Buttons><a normal='x'/></Buttons></skin>"));
    // Empty input, plain text, a wrongly closed element and two roots. None of them yields a
    // usable root.
    const char* bad[] = {"", "not xml", "<skin><Buttons></skin>", "<a/><b/>"};
    for (const char* text : bad) {
        g_log.clear();
        EXPECT_FALSE(Read(d, text)) << text;
        ASSERT_FALSE(g_log.empty()) << text;
        // Only the last message is compared, since the XML parser may log its own complaint before
        // it.
        EXPECT_EQ(g_log.back(), "Couldn't get XML root.") << text;
    }
    // The one button read at the start is still there, so a failed read neither adds to the
    // description nor empties it.
    EXPECT_EQ(d.widgets.size(), 1u);
}

}  // namespace
