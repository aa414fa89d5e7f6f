// The two forms of a skin (a folder and a zip archive) and the base prefix
// each gives, with folder names that look like location syntax.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/filesys.h>

#include "skin/skin_description.h"
#include "support/temp_files.h"

namespace {

// Loads one skin description from a folder and from a zip archive and checks that both yield the
// same definitions, and that the base prefix of each leads to the same picture. The prefix is the
// link between the two halves: loading sets it, and a picture's relative name is appended to it to
// form a location that the toolkit's file system can open. Further tests cover locations already
// in URL form, failed loads, and several descriptions loaded into one object.
const char kDescription[] = R"(<skin name="Twin" comment="one\ntwo">
  <Buttons><btn_play normal="main/play.png" pos="4,5"/><default normal="main/b.png"/></Buttons>
  <Widgets><video size="10,20" shown="false"/></Widgets>
  <Frame name="PlayerFrame"><top skin="main/top.png"/><titlebar height="22"/></Frame>
  <Transparency red="1" green="2" blue="3"/>
</skin>)";

// The native folder a "file:" base prefix names.
std::string PrefixFolder(const wxString& prefix)
{
    // Converting back to a native path undoes the URL escaping, so the result can be compared with
    // the temporary folder's path even when its name holds special characters.
    return wxFileSystem::URLToFileName(prefix).GetFullPath().utf8_string();
}

// Opens a location the way a picture would be opened and returns its bytes. A failure comes back
// as a text of its own, so the comparison in the test fails with a readable message.
std::string ReadThrough(const wxString& location)
{
    wxFileSystem fs;
    // The opened file belongs to the caller, hence the owning pointer.
    std::unique_ptr<wxFSFile> file(fs.OpenFile(location));
    if (!file || !file->GetStream())
        return "<cannot open>";
    std::string text;
    char buffer[256];
    while (true) {
        file->GetStream()->Read(buffer, sizeof buffer);
        // A read may deliver fewer bytes than the buffer holds, so only the reported number is
        // appended, and 0 ends the loop.
        const size_t got = file->GetStream()->LastRead();
        if (got == 0)
            break;
        text.append(buffer, got);
    }
    return text;
}

// Leaves out the base prefix, which has to differ between the two forms.
void ExpectSameDefinitions(const wxSkinDescription& a, const wxSkinDescription& b)
{
    EXPECT_EQ(a.header.name, b.header.name);
    EXPECT_EQ(a.header.comment, b.header.comment);
    // With equal sizes, finding each label of the first in the second proves that the label sets
    // are the same; the loop alone would miss extra entries in the second.
    ASSERT_EQ(a.widgets.size(), b.widgets.size());
    for (const auto& [label, def] : a.widgets) {
        ASSERT_EQ(b.widgets.count(label), 1u) << label;
        const wxSkinWidgetDef& other = b.widgets.at(label);
        EXPECT_EQ(def.normal, other.normal) << label;
        EXPECT_EQ(def.x, other.x) << label;
        EXPECT_EQ(def.y, other.y) << label;
    }
    ASSERT_EQ(a.placements.size(), b.placements.size());
    EXPECT_EQ(a.placements.at("video").height, b.placements.at("video").height);
    EXPECT_EQ(a.placements.at("video").shown, b.placements.at("video").shown);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    EXPECT_EQ(a.frames.at("PlayerFrame").top, b.frames.at("PlayerFrame").top);
    EXPECT_EQ(a.frames.at("PlayerFrame").titleBarHeight, b.frames.at("PlayerFrame").titleBarHeight);
    EXPECT_EQ(a.red, b.red);
    EXPECT_EQ(a.blue, b.blue);
}

// Folder names with "#", "%" and ":" must not be read as location syntax.
class SkinLocationTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SkinLocationTest, FolderAndArchiveLoadTheSame)
{
    testsupport::TempFolder folder(GetParam());
    ASSERT_FALSE(folder.Path().empty());
    // The folder's description has a name of its own and is passed to the loader directly, while
    // the archive is passed as a whole and its description is found under the name skin.xml.
    folder.Write("skin/skin_main.xml", kDescription);
    folder.Write("skin/main/play.png", "picture bytes");
    ASSERT_TRUE(testsupport::WriteZip(folder.File("blue.zip"),
                                   {{"skin.xml", kDescription}, {"main/play.png", "picture bytes"}}));

    wxSkinDescription fromFolder;
    ASSERT_TRUE(skin::LoadSkinDescription(fromFolder, wxString::FromUTF8(folder.File("skin/skin_main.xml"))));
    // The folder of the description, then a slash.
    EXPECT_EQ(PrefixFolder(fromFolder.basePrefix), folder.File("skin/"));
    EXPECT_TRUE(fromFolder.basePrefix.EndsWith("/skin/"));
    // The relative name is simply appended, which works only because the prefix ends with a slash.
    EXPECT_EQ(ReadThrough(fromFolder.basePrefix + fromFolder.widgets.at("btn_play").normal), "picture bytes");

    wxSkinDescription fromArchive;
    ASSERT_TRUE(skin::LoadSkinDescription(fromArchive, wxString::FromUTF8(folder.File("blue.zip"))));
    EXPECT_TRUE(fromArchive.basePrefix.StartsWith("file:")) << fromArchive.basePrefix;
    // The archive prefix ends right after the zip marker, so a member's name can follow without a
    // slash.
    EXPECT_TRUE(fromArchive.basePrefix.EndsWith("/blue.zip#zip:")) << fromArchive.basePrefix;
    EXPECT_EQ(ReadThrough(fromArchive.basePrefix + "main/play.png"), "picture bytes");

    ExpectSameDefinitions(fromFolder, fromArchive);
}

// Each name breaks a different careless conversion: "#" would start an inner location, "%25" would
// be decoded and name the folder per%cent, and ":" would look like the end of a protocol.
INSTANTIATE_TEST_SUITE_P(FolderNames, SkinLocationTest, ::testing::Values("plain", "with#hash", "per%25cent", "co:lon"));

TEST(SkinLocation, ALocationInFileSystemSyntaxIsUsedAsItIs)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(testsupport::WriteZip(folder.File("blue.zip"), {{"skin.xml", kDescription}}));
    const wxString url = wxFileSystem::FileNameToURL(wxFileName(wxString::FromUTF8(folder.File("blue.zip"))));
    wxSkinDescription d;
    ASSERT_TRUE(skin::LoadSkinDescription(d, url));
    // The given URL is kept character for character and only the zip marker is added; escaping it
    // a second time would change it.
    EXPECT_EQ(d.basePrefix, url + "#zip:");
    EXPECT_EQ(d.frames.count("PlayerFrame"), 1u);
}

TEST(SkinLocation, AnArchiveWithoutSkinXmlIsNotASkin)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(testsupport::WriteZip(folder.File("other.zip"), {{"readme.txt", "hello"}}));
    wxSkinDescription d;
    // The archive itself is then read as the description, which is not XML.
    EXPECT_FALSE(skin::LoadSkinDescription(d, wxString::FromUTF8(folder.File("other.zip"))));
    // Since the archive was treated as a plain description file, the prefix names the folder that
    // holds it, and it is set although the load failed.
    EXPECT_EQ(PrefixFolder(d.basePrefix), folder.Path() + "/");
}

TEST(SkinLocation, AMissingDescriptionStillSetsTheBasePrefix)
{
    wxSkinDescription d;
    // A value from an earlier load, to show that a failed one replaces it.
    d.basePrefix = "earlier/";
    EXPECT_FALSE(skin::LoadSkinDescription(d, "/nonexistent/skin dir/skin_main.xml"));
    // For this missing file the prefix is a plain path: the space is not escaped, so it is
    // compared directly.
    EXPECT_EQ(d.basePrefix, "/nonexistent/skin dir/");
    EXPECT_FALSE(skin::LoadSkinDescription(d, "skin_main.xml"));
    // A name without a folder gives an empty folder part followed by the usual slash.
    EXPECT_EQ(d.basePrefix, "/");
}

TEST(SkinLocation, TheLastDescriptionGivesHeaderAndPrefixWhileDefinitionsAccumulate)
{
    testsupport::TempFolder first("first");
    testsupport::TempFolder second("second");
    first.Write("a.xml", R"(<skin name="A"><Buttons><btn_a normal="a.png"/></Buttons></skin>)");
    second.Write("b.xml", R"(<skin name="B"><Buttons><btn_b normal="b.png"/></Buttons></skin>)");
    wxSkinDescription d;
    ASSERT_TRUE(skin::LoadSkinDescription(d, wxString::FromUTF8(first.File("a.xml"))));
    ASSERT_TRUE(skin::LoadSkinDescription(d, wxString::FromUTF8(second.File("b.xml"))));
    EXPECT_EQ(d.header.name, "B");
    EXPECT_EQ(PrefixFolder(d.basePrefix), second.Path() + "/");
    // Both btn_a and btn_b are present: the second load added to the map and did not clear it,
    // while the header and prefix were replaced.
    EXPECT_EQ(d.widgets.size(), 2u);
}

}  // namespace
