// The OpenStreetMap page's text: its values, where it loads from, and
// outside text kept inside its strings.

#include <clocale>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "map/osm_script_builder.h"

namespace {

// Matches may overlap, since the search resumes one character after each hit. The tests compare
// with exactly 1 where a text must be unique, so a repeated piece fails as well as a missing one.
std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Sets the values but does not build, so a test can still change a setting before it calls Build.
// The backslash in the base path and the seventh decimal of the longitude are deliberate input:
// the page must show C:/Viewer and 106.693333.
OsmScriptBuilder Builder(const std::string& tiles = "http://127.0.0.1:8123/tiles/{z}/{x}/{y}.png")
{
    OsmScriptBuilder builder;
    mapview::MapsSettings maps;
    maps.tileServer = tiles;
    builder.SetMapsSettings(maps);
    builder.SetBasePath("C:\\Viewer");
    builder.SetZoom(13);
    builder.SetCenter(10.775, 106.6933333);
    return builder;
}

TEST(OsmScriptBuilder, CarriesTheValuesAndLoadsOnlyTilesFromOutside)
{
    OsmScriptBuilder builder = Builder();
    // Setters alone produce no text; the page exists only after Build.
    EXPECT_TRUE(builder.GetPage().empty());
    builder.Build();
    const std::string& page = builder.GetPage();
    EXPECT_EQ(Count(page, "map = L.map(\"map_canvas\", {center: [10.775000, 106.693333], zoom: 13});\n"), 1u);
    EXPECT_EQ(Count(page, "icon_path = 'C:/Viewer/skin/car.png';\n"), 1u);
    EXPECT_EQ(Count(page, "tile_server = 'http://127.0.0.1:8123/tiles/{z}/{x}/{y}.png';\n"), 1u);
    // The library from the program folder, relative to the page's base.
    EXPECT_EQ(Count(page, "<script src=\"leaflet/leaflet.js\"></script>"), 1u);
    EXPECT_EQ(Count(page, "<link rel=\"stylesheet\" href=\"leaflet/leaflet.css\">"), 1u);
    // The bare openings are counted too: with the exact tags found once above, a total of one each
    // rules out a further script with a leading src, or another link element.
    EXPECT_EQ(Count(page, "<script src="), 1u);
    EXPECT_EQ(Count(page, "<link "), 1u);
    // The tile servers' terms: the data's attribution on the map.
    EXPECT_EQ(Count(page, "&copy; <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap</a> contributors"),
              1u);
    EXPECT_EQ(Count(page, "function move_pos(lat, lng)"), 1u);
    EXPECT_EQ(Count(page, "function resizeWindow(x, y)"), 1u);
    EXPECT_EQ(Count(page, "<html oncontextmenu=\"return false\" onselectstart=\"return false\" "
                          "ondragstart=\"return false\" >"),
              1u);
    EXPECT_EQ(page.back(), '\n');

    builder.SetZoom(7);
    builder.SetCenter(-33.86882, 151.209296);
    builder.Build();
    EXPECT_EQ(Count(builder.GetPage(), "{center: [-33.868820, 151.209296], zoom: 7}"), 1u);
    // A second Build replaces the page instead of appending to it.
    EXPECT_EQ(Count(builder.GetPage(), "<html"), 1u);
}

TEST(OsmScriptBuilder, NumbersKeepTheirPointAndNonNumbersBecomeZero)
{
    // Copied into a string because a later setlocale call may overwrite the buffer it returns.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // Null means the locale is not installed and the current one stays in force; the test then
    // still checks the NaN, and the failure text tells which case ran. With a decimal comma, 10.5
    // would print as 10,500000, which a script array reads as two elements.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    OsmScriptBuilder builder = Builder();
    builder.SetCenter(10.5, std::numeric_limits<double>::quiet_NaN());
    builder.Build();
    // The locale is process-wide, so it is put back before the check and does not leak into later
    // tests.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(Count(builder.GetPage(), "{center: [10.500000, 0.000000], zoom: 13}"), 1u)
        << (comma ? "under de_DE.UTF-8" : "in the C locale");
}

TEST(OsmScriptBuilder, AStoredTileServerThatIsNoAddressGivesTheDefault)
{
    // The first row has all three placeholders but the wrong scheme; the second starts like a web
    // address but carries a quote and markup.
    for (const char* tiles : {"javascript:alert(1)//{z}{x}{y}", "http://x/{z}/{x}/{y}'</script><script>alert(1)//",
                              ""}) {
        SCOPED_TRACE(tiles);
        OsmScriptBuilder builder = Builder(tiles);
        builder.Build();
        EXPECT_EQ(Count(builder.GetPage(), "tile_server = 'https://tile.openstreetmap.org/{z}/{x}/{y}.png';\n"), 1u);
        // A rejected setting is dropped whole, not escaped and kept.
        EXPECT_EQ(Count(builder.GetPage(), "alert"), 0u);
    }
}

TEST(OsmScriptBuilder, ServedTilesComeFromTheViewerWhateverTheTileServerSetting)
{
    struct Case {
        const char* tiles;
        bool served;
        const char* layer;
    };
    // The first and fifth rows share a tile server and differ only in the flag, which alone
    // decides between the viewer's own scheme and the setting.
    const Case cases[] = {
        {"http://127.0.0.1:8123/tiles/{z}/{x}/{y}.png", true, "orvana-tile://{z}/{x}/{y}"},
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", true, "orvana-tile://{z}/{x}/{y}"},
        {"javascript:alert(1)//{z}{x}{y}", true, "orvana-tile://{z}/{x}/{y}"},
        {"", true, "orvana-tile://{z}/{x}/{y}"},
        {"http://127.0.0.1:8123/tiles/{z}/{x}/{y}.png", false, "http://127.0.0.1:8123/tiles/{z}/{x}/{y}.png"},
        {"", false, "https://tile.openstreetmap.org/{z}/{x}/{y}.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tiles) + (c.served ? " served" : " not served"));
        OsmScriptBuilder builder = Builder(c.tiles);
        builder.SetServesTiles(c.served);
        builder.Build();
        const std::string& page = builder.GetPage();
        EXPECT_EQ(Count(page, std::string("tile_server = '") + c.layer + "';\n"), 1u);
        EXPECT_EQ(Count(page, "tile_server = "), 1u);
        EXPECT_EQ(Count(page, "orvana-tile:"), c.served ? 1u : 0u);
        EXPECT_EQ(Count(page, "alert"), 0u);
        // The data's attribution and the empty picture for a missing tile
        // stay, wherever the tiles come from.
        EXPECT_EQ(
            Count(page, "&copy; <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap</a> contributors"),
            1u);
        EXPECT_EQ(Count(page, "errorTileUrl: 'data:image/gif;base64,"), 1u);
    }
    // Only the layer's address differs.
    OsmScriptBuilder served = Builder();
    served.SetServesTiles(true);
    served.Build();
    OsmScriptBuilder plain = Builder();
    plain.Build();
    std::string expected = plain.GetPage();
    const std::string from = "http://127.0.0.1:8123/tiles/{z}/{x}/{y}.png";
    // Only the first occurrence is replaced, so a second use of the address would make the
    // comparison fail. If the address were absent, replace would throw on npos.
    expected.replace(expected.find(from), from.size(), "orvana-tile://{z}/{x}/{y}");
    EXPECT_EQ(served.GetPage(), expected);
}

TEST(OsmScriptBuilder, AHostileProgramFolderStaysInItsString)
{
    OsmScriptBuilder builder = Builder();
    builder.SetBasePath("/tmp/it's \"x\"\n</script><!--<script>window.injected=1</script>\\y");
    builder.Build();
    const std::string& page = builder.GetPage();
    // Escaping quotes is not enough: an HTML parser ends a script at its closing tag even inside a
    // string. Each < is therefore written as \x3C, which the script reads back as <, while the
    // newline becomes \n and the folder's backslash a slash, giving /y.
    EXPECT_EQ(Count(page, "icon_path = '/tmp/it\\'s \\\"x\\\"\\n\\x3C/script>\\x3C!--\\x3Cscript>window.injected=1"
                          "\\x3C/script>/y/skin/car.png';\n"),
              1u);
    // Only the page's own elements open and close.
    EXPECT_EQ(Count(page, "</script>"), 2u);
    // An open comment followed by a script tag would make the parser skip the next closing tag, so
    // this opening must not appear either.
    EXPECT_EQ(Count(page, "<!--"), 0u);
}

}  // namespace
