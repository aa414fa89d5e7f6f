// The generated map page against the expected text, line by line.

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "map/script_builder.h"

namespace {

// 39 characters of the unreserved set, like a real key: encoding leaves it.
const char kTestKey[] = "TEST-KEY_0123456789abcdefghijklmnopqrst";

// Binary mode keeps the line ends as stored, which a byte for byte comparison needs. A file that
// can't be opened gives an empty string and no error, so the caller has to check for that.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ExpectedPage()
{
    return ReadFile(std::string(ORVANA_SOURCE_DIR) + "/tests/map/fixtures/map_page_expected.html");
}

// Lines without their line feeds; the text must end in one.
std::vector<std::string> Lines(const std::string& page)
{
    // A last piece without a line feed is reported but not added. For "a", two line feeds and "b"
    // the result is "a" and an empty line; start stops at 3 while the size is 4, so the check
    // fails and "b" is not in the list.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = page.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(page.substr(start, end - start));
    EXPECT_EQ(start, page.size()) << "text after the last line feed";
    return lines;
}

// These values must match the ones in the fixture file, so that a test changing one setting can
// compare the rest of the page with it. Each call returns a new builder, so no setting carries
// over between tests or rows.
ScriptBuilder FixtureBuilder()
{
    ScriptBuilder builder;
    mapview::MapsSettings maps;
    maps.key = kTestKey;
    builder.SetMapsSettings(maps);
    builder.SetBasePath("C:\\Viewer");
    builder.SetZoom(13);
    builder.SetCenter(10.775, 106.6933333);
    return builder;
}

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" is found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(ScriptBuilder, GeneratesTheExpectedPageByteForByte)
{
    const std::string expected = ExpectedPage();
    // A missing fixture reads as empty text; stopping here tells that apart from a wrong page.
    ASSERT_FALSE(expected.empty()) << "fixture missing";
    ScriptBuilder builder = FixtureBuilder();
    EXPECT_TRUE(builder.GetPage().empty());
    builder.Build();
    const std::string& page = builder.GetPage();
    EXPECT_EQ(page, expected);

    const std::vector<std::string> lines = Lines(page);
    const std::vector<std::string> expectedLines = Lines(expected);
    // Both counts must hold before the loop, which uses one index for both lists and would
    // otherwise read past the end of the shorter one.
    ASSERT_EQ(lines.size(), 74u);
    ASSERT_EQ(expectedLines.size(), 74u);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expectedLines[i]) << "line " << i + 1;
    EXPECT_EQ(Count(page, "\n"), 74u);
    EXPECT_EQ(Count(page, "\r"), 0u);
    EXPECT_NE(page.front(), '\n');
}

TEST(ScriptBuilder, TheGooglePageStaysTheSameWhenTheViewerServesTiles)
{
    ScriptBuilder builder = FixtureBuilder();
    // The flag must leave no trace in the Google page, so the fixture made without it has to match
    // here too.
    builder.SetServesTiles(true);
    builder.Build();
    EXPECT_EQ(builder.GetPage(), ExpectedPage());
}

TEST(ScriptBuilder, AFreshBuilderUsesZoom13AndTheZeroCentre)
{
    ScriptBuilder builder;
    EXPECT_EQ(builder.GetZoom(), 13);
    builder.Build();
    const std::vector<std::string> lines = Lines(builder.GetPage());
    // Stops before a shorter page is indexed past its end.
    ASSERT_EQ(lines.size(), 74u);
    EXPECT_EQ(lines[56], "\t\t\tzoom: 13,");
    EXPECT_EQ(lines[57], "\t\t\tcenter: new google.maps.LatLng(0.000000, 0.000000),");
    EXPECT_EQ(lines[61], "icon_path = '/skin/car.png';");
    // No key set: the default server with an empty key.
    EXPECT_EQ(lines[9],
              "\t\t<script src=\"https://maps.googleapis.com/maps/api/js?key=&sensor=false\"></script>");
}

// Each row changes one value; only its line may differ from the fixture.
struct PlaceholderCase {
    const char* label;
    int zoom;
    double latitude;
    double longitude;
    const char* basePath;
    int line;  // 1-based
    const char* expected;
};

// A row repeats the fixture's values in the columns it doesn't test, or a second line would
// differ. Both 1.0000005 and -151.2092955 have a 5 as seventh decimal, and the stored binary value
// decides the direction: away from zero to 1.000001, but toward zero to -151.209295. NaN and
// infinity have no form as plain decimals, so both become 0.000000. A final backslash in the
// folder leaves two slashes before skin.
const PlaceholderCase kPlaceholderCases[] = {
    {"zoom 0", 0, 10.775, 106.6933333, "C:\\Viewer", 57, "\t\t\tzoom: 0,"},
    {"zoom 21", 21, 10.775, 106.6933333, "C:\\Viewer", 57, "\t\t\tzoom: 21,"},
    {"negative zoom", -3, 10.775, 106.6933333, "C:\\Viewer", 57, "\t\t\tzoom: -3,"},
    {"south and west", 13, -33.8688197, -151.2092955, "C:\\Viewer", 58,
     "\t\t\tcenter: new google.maps.LatLng(-33.868820, -151.209295),"},
    {"six decimals round", 13, 1.0000005, 0.0000004, "C:\\Viewer", 58,
     "\t\t\tcenter: new google.maps.LatLng(1.000001, 0.000000),"},
    {"whole degrees", 13, 45.0, 180.0, "C:\\Viewer", 58, "\t\t\tcenter: new google.maps.LatLng(45.000000, 180.000000),"},
    {"not a number", 13, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
     "C:\\Viewer", 58, "\t\t\tcenter: new google.maps.LatLng(0.000000, 0.000000),"},
    {"unix folder", 13, 10.775, 106.6933333, "/opt/orvana/bin", 62, "icon_path = '/opt/orvana/bin/skin/car.png';"},
    {"all backslashes", 13, 10.775, 106.6933333, "D:\\a\\b c\\", 62, "icon_path = 'D:/a/b c//skin/car.png';"},
    {"non-ASCII folder", 13, 10.775, 106.6933333, "/home/\xC3\xA9t\xC3\xA9", 62,
     "icon_path = '/home/\xC3\xA9t\xC3\xA9/skin/car.png';"},
    {"empty folder", 13, 10.775, 106.6933333, "", 62, "icon_path = '/skin/car.png';"},
};

TEST(ScriptBuilder, FillsEachPlaceholderAndNothingElse)
{
    const std::vector<std::string> expected = Lines(ExpectedPage());
    ASSERT_EQ(expected.size(), 74u);
    for (const PlaceholderCase& row : kPlaceholderCases) {
        SCOPED_TRACE(row.label);
        ScriptBuilder builder = FixtureBuilder();
        builder.SetZoom(row.zoom);
        builder.SetCenter(row.latitude, row.longitude);
        builder.SetBasePath(row.basePath);
        builder.Build();
        const std::vector<std::string> lines = Lines(builder.GetPage());
        ASSERT_EQ(lines.size(), 74u);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (static_cast<int>(i) + 1 == row.line)
                EXPECT_EQ(lines[i], row.expected);
            else
                EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
        }
    }
}

TEST(ScriptBuilder, BuildRegeneratesInsteadOfAppending)
{
    ScriptBuilder builder = FixtureBuilder();
    builder.Build();
    // The second Build must replace the first page; appending would give 148 lines and two html
    // elements.
    builder.Build();
    EXPECT_EQ(builder.GetPage(), ExpectedPage());
    builder.SetZoom(7);
    builder.Build();
    EXPECT_EQ(Lines(builder.GetPage()).at(56), "\t\t\tzoom: 7,");
    EXPECT_EQ(Count(builder.GetPage(), "<html"), 1u);
}

TEST(ScriptBuilder, TheMapsSettingsFormTheScriptAddress)
{
    ScriptBuilder builder = FixtureBuilder();
    mapview::MapsSettings maps;
    maps.server = "http://127.0.0.1:8080";
    // The key has to survive both an address and a quoted attribute: the space becomes %20, the
    // ampersand %26 so that it starts no new parameter, the double quote %22 so that it doesn't
    // end src, and the less-than sign %3C.
    maps.key = "a b&c\"<";
    builder.SetMapsSettings(maps);
    builder.Build();
    const std::vector<std::string> lines = Lines(builder.GetPage());
    ASSERT_EQ(lines.size(), 74u);
    EXPECT_EQ(lines[9], "\t\t<script src=\"http://127.0.0.1:8080/maps/api/js?key=a%20b%26c%22%3C&sensor=false\"></script>");

    // Something that is no origin, set by hand, still gives the default.
    maps.server = "javascript:alert(1)//\"></script><script>";
    // Only the server falls back; the key set above stays in the address.
    builder.SetMapsSettings(maps);
    builder.Build();
    EXPECT_EQ(Lines(builder.GetPage()).at(9),
              "\t\t<script src=\"https://maps.googleapis.com/maps/api/js?key=a%20b%26c%22%3C&sensor=false\"></script>");
}

// Folder names that would end the string or the script element unescaped.
struct HostileFolderCase {
    const char* folder;
    const char* line62;
};

// Backslashes turn into slashes before the escaping. C:\x\'y first becomes C:/x/'y and then has
// its quote escaped. The other way round, the escaping backslash would turn into a slash too and
// the quote would end the string.
const HostileFolderCase kHostileFolders[] = {
    {"/media/it's", "icon_path = '/media/it\\'s/skin/car.png';"},
    {"/media/say \"hi\"", "icon_path = '/media/say \\\"hi\\\"/skin/car.png';"},
    {"C:\\x\\'y", "icon_path = 'C:/x/\\'y/skin/car.png';"},
    {"/media/two\nlines", "icon_path = '/media/two\\nlines/skin/car.png';"},
    {"/media/cr\rhere", "icon_path = '/media/cr\\rhere/skin/car.png';"},
    {"/media/</script><script>alert(1)</script>",
     "icon_path = '/media/\\x3C/script>\\x3Cscript>alert(1)\\x3C/script>/skin/car.png';"},
    {"/media/<!--", "icon_path = '/media/\\x3C!--/skin/car.png';"},
    {"/media/sep\xE2\x80\xA8par\xE2\x80\xA9", "icon_path = '/media/sep\\u2028par\\u2029/skin/car.png';"},
};

TEST(ScriptBuilder, AHostileFolderNameStaysInsideItsString)
{
    for (const HostileFolderCase& row : kHostileFolders) {
        SCOPED_TRACE(row.folder);
        ScriptBuilder builder = FixtureBuilder();
        builder.SetBasePath(row.folder);
        builder.Build();
        const std::string& page = builder.GetPage();
        const std::vector<std::string> lines = Lines(page);
        ASSERT_EQ(lines.size(), 74u);
        EXPECT_EQ(lines[61], row.line62);
        // Only the page's own two script elements end.
        EXPECT_EQ(Count(page, "</script"), 2u);
    }
}

TEST(ScriptBuilder, SetBasePathReplacesBackslashesAndKeepsLongFolders)
{
    ScriptBuilder builder;
    builder.SetBasePath("C:\\Program Files\\Orvana");
    EXPECT_EQ(builder.GetBasePath(), "C:/Program Files/Orvana");
    // 1001 characters, to show that the folder is cut neither when it is stored nor when it is
    // written into the page.
    const std::string longFolder = "/" + std::string(1000, 'd');
    builder.SetBasePath(longFolder);
    EXPECT_EQ(builder.GetBasePath(), longFolder);
    builder.Build();
    EXPECT_EQ(Lines(builder.GetPage()).at(61), "icon_path = '" + longFolder + "/skin/car.png';");
}

}  // namespace
