// The OpenStreetMap page's tiles served by the viewer: the map window makes
// the tile service through the web view module, and the page's
// orvana-tile:// requests are drawn from the loopback fake tile server
// (solid colours by z/x/y), read back from the screen. Then without the
// server: what the store kept is drawn, what is nowhere shows the map's
// background, and nothing is asked of the server after it stopped; a
// region file made by gdal_translate draws with no server at all, and a
// drive kept with the Keep button draws again offline.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/webview.h>

#include "app/player_window_fixture.h"
#include "map/map_frame.h"
#include "skin/controls/skin_buttons.h"
#include "support/fake_maps/fake_maps_page.h"
#include "support/fake_tiles/fake_tile_server.h"
#include "support/gui_test.h"
#include "support/gui_windows.h"
#include "support/run_command.h"
#include "support/temp_files.h"

using namespace std::chrono_literals;
using testsupport::FakeTileServer;
using testsupport::Pump;
using testsupport::PumpUntil;
using testsupport::RunCommand;
using testsupport::ShellQuoted;
using testsupport::TileColour;
using testsupport::TileRgb;

namespace {

constexpr auto kLoadTimeout = 30s;
constexpr auto kAnswerTimeout = 10s;

// The map canvas's own colour (#dddddd), under every tile that is nowhere.
const TileRgb kBackground{0xdd, 0xdd, 0xdd};

struct ShownTile {
    int z = 0, x = 0, y = 0;
    int px = 0, py = 0;  // a point of it in the view, away from its edges
    bool picture = false;  // drawn from bytes, not the error tile
};

// Leaflet's current tiles once all of them have loaded (or failed): each
// with a point in the middle of its part inside the view. The marker, the
// path and the controls are hidden first, so that only tiles show there.
const char kShownTiles[] = R"((function () {
    document.querySelectorAll('.leaflet-control-container, .leaflet-marker-pane, .leaflet-tooltip-pane, ' +
                              '.leaflet-overlay-pane, .leaflet-shadow-pane')
        .forEach(function (e) { e.style.visibility = 'hidden'; });
    var view = document.getElementById('map_canvas').getBoundingClientRect();
    var out = [], waiting = false;
    map.eachLayer(function (layer) {
        if (!layer._tiles) return;
        for (var key in layer._tiles) {
            var t = layer._tiles[key];
            if (!t.current) continue;
            if (!t.loaded) { waiting = true; continue; }
            var r = t.el.getBoundingClientRect();
            var left = Math.max(r.left, view.left), right = Math.min(r.right, view.right);
            var top = Math.max(r.top, view.top), bottom = Math.min(r.bottom, view.bottom);
            if (right - left < 24 || bottom - top < 24) continue;
            out.push([t.coords.z, t.coords.x, t.coords.y, Math.round((left + right) / 2),
                      Math.round((top + bottom) / 2), t.el.naturalWidth > 1 ? 1 : 0].join(','));
        }
    });
    return waiting ? 'waiting' : out.join(';');
})())";

std::string ColourText(const TileRgb& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// A region file as common tools make one: a solid image of `colour` in
// web Mercator over the tiles within `reach` of the one under `lat`, `lng`
// at zoom `z`, cut into PNG tiles by gdal_translate.
::testing::AssertionResult MakeRegion(const std::string& folder, double lat, double lng, int z, int reach,
                                      const TileRgb& colour, std::string* path)
{
    constexpr double kHalfWorld = 20037508.342789244;
    const double tileMetres = 2 * kHalfWorld / std::ldexp(1.0, z);
    const double x = lng * kHalfWorld / 180.0;
    const double y = std::log(std::tan(M_PI / 4 + lat * M_PI / 360.0)) * 6378137.0;
    const double column = std::floor((x + kHalfWorld) / tileMetres), row = std::floor((kHalfWorld - y) / tileMetres);
    const double west = -kHalfWorld + (column - reach) * tileMetres, north = kHalfWorld - (row - reach) * tileMetres;
    const int side = 2 * reach + 1;
    char bounds[160];
    std::snprintf(bounds, sizeof bounds, "%.6f %.6f %.6f %.6f", west, north, west + side * tileMetres,
                  north - side * tileMetres);
    const std::string image = folder + "/region.tif";
    *path = folder + "/region.mbtiles";
    const std::string command = "gdal_create -q -of GTiff -co COMPRESS=DEFLATE -outsize " +
                                std::to_string(side * 256) + " " + std::to_string(side * 256) +
                                " -bands 3 -ot Byte -burn " + std::to_string(colour.r) + " -burn " +
                                std::to_string(colour.g) + " -burn " + std::to_string(colour.b) +
                                " -a_srs EPSG:3857 -a_ullr " + bounds + " " + ShellQuoted(image) +
                                " && gdal_translate -q -of MBTILES " + ShellQuoted(image) + " " + ShellQuoted(*path) +
                                " 2>&1";
    std::string out;
    if (RunCommand(command, &out) != 0)
        return ::testing::AssertionFailure() << command << ": " << out;
    return ::testing::AssertionSuccess();
}

class MapTilesTest : public playertest::PlayerWindowTest {
protected:
    static void SetUpTestSuite()
    {
        server_ = new FakeTileServer;
        started_ = server_->Start();
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(started_) << "the fake tile server did not start";
        server_->SetDefaultAnswer(testsupport::TileAnswer::Png);
        server_->ClearRequests();
        // Each test keeps its tiles below a cache folder of its own.
        cache_ = std::make_unique<testsupport::TempFolder>("map-tiles-cache");
        ::setenv("XDG_CACHE_HOME", cache_->Path().c_str(), 1);
        ::setenv("ORVANA_MAPS_PROVIDER", "osm", 1);
        ::setenv("ORVANA_MAPS_TILE_SERVER", server_->TileTemplate().c_str(), 1);
        StartViewer();
    }

    void TearDown() override
    {
        PlayerWindowTest::TearDown();
        // No error box or error line on the way: missing tiles are the
        // map's background, nothing more.
        EXPECT_TRUE(testsupport::LoggedMessages().empty()) << testsupport::LoggedMessages().front();
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        ::unsetenv("XDG_CACHE_HOME");
    }

    // The window set made (again, after StopViewer), its map page ready.
    void StartViewer()
    {
        PlayerWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        map_ = dynamic_cast<wxMapFrame*>(hub_.mapWindow);
        ASSERT_NE(map_, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return map_->IsPageReady(); }, kLoadTimeout));
        ASSERT_TRUE(map_->ServesTiles()) << "the map window made no tile service";
        map_->Show();
        map_->Raise();
        ASSERT_TRUE(PumpUntil([&] { return map_->GetWebView()->IsShownOnScreen(); }, kAnswerTimeout));
        // What start-up logs is not the tiles' doing.
        testsupport::ClearLog();
    }
    void StopViewer()
    {
        PlayerWindowTest::TearDown();
        player_ = nullptr;
        map_ = nullptr;
    }

    // The page's current tiles once loaded, centred on `lat`, `lng`.
    std::vector<ShownTile> TilesAt(const std::string& lat, const std::string& lng)
    {
        map_->CallPage("move_pos", {lat, lng});
        std::vector<ShownTile> tiles;
        std::string text;
        const bool loaded = PumpUntil(
            [&] {
                text = testsupport::EvaluateScript(map_->GetWebView(), kShownTiles, kAnswerTimeout).value_or("waiting");
                return text != "waiting" && !text.empty();
            },
            kLoadTimeout);
        EXPECT_TRUE(loaded) << "the tiles never loaded: " << text;
        std::istringstream in(text);
        std::string item;
        while (std::getline(in, item, ';')) {
            ShownTile t;
            int picture = 0;
            if (std::sscanf(item.c_str(), "%d,%d,%d,%d,%d,%d", &t.z, &t.x, &t.y, &t.px, &t.py, &picture) == 6) {
                t.picture = picture == 1;
                tiles.push_back(t);
            }
        }
        EXPECT_FALSE(tiles.empty()) << text;
        // Drawn to the screen before it is read.
        Pump(300ms);
        return tiles;
    }

    TileRgb ScreenColour(const ShownTile& tile)
    {
        const wxImage screen = testsupport::Grab(map_->GetWebView());
        if (!screen.IsOk() || tile.px < 0 || tile.py < 0 || tile.px >= screen.GetWidth() ||
            tile.py >= screen.GetHeight())
            return {};
        return {screen.GetRed(tile.px, tile.py), screen.GetGreen(tile.px, tile.py), screen.GetBlue(tile.px, tile.py)};
    }

    // Every tile shown has its own colour on screen.
    void ExpectDrawnFromTheirBytes(const std::vector<ShownTile>& tiles)
    {
        for (const ShownTile& tile : tiles) {
            SCOPED_TRACE(std::to_string(tile.z) + "/" + std::to_string(tile.x) + "/" + std::to_string(tile.y));
            EXPECT_TRUE(tile.picture);
            EXPECT_EQ(ColourText(ScreenColour(tile)), ColourText(TileColour(tile.z, tile.x, tile.y)));
        }
    }

    static FakeTileServer* server_;
    static bool started_;
    std::unique_ptr<testsupport::TempFolder> cache_;
    wxMapFrame* map_ = nullptr;
};

FakeTileServer* MapTilesTest::server_ = nullptr;
bool MapTilesTest::started_ = false;

TEST_F(MapTilesTest, TilesAreDrawnFromTheServerThroughTheViewer)
{
    const std::vector<ShownTile> tiles = TilesAt("10.775000", "106.693300");
    ExpectDrawnFromTheirBytes(tiles);
    // Each through the viewer's own request, naming it.
    for (const testsupport::FakeTileRequest& request : server_->Requests())
        EXPECT_NE(request.userAgent.find("Orvana/"), std::string::npos) << request.userAgent;
    for (const ShownTile& tile : tiles)
        EXPECT_GE(server_->CountOf(tile.z, tile.x, tile.y), 1);
}

TEST_F(MapTilesTest, ATileNowhereShowsTheBackground)
{
    // The server refuses one tile of the view, and nothing has it stored.
    const std::vector<ShownTile> first = TilesAt("10.775000", "106.693300");
    ASSERT_FALSE(first.empty());
    StopViewer();
    cache_ = std::make_unique<testsupport::TempFolder>("map-tiles-cache");
    ::setenv("XDG_CACHE_HOME", cache_->Path().c_str(), 1);
    const ShownTile missing = first.front();
    server_->SetAnswer(missing.z, missing.x, missing.y, testsupport::TileAnswer::NotFound);
    StartViewer();
    ASSERT_FALSE(HasFatalFailure());
    bool seen = false;
    for (const ShownTile& tile : TilesAt("10.775000", "106.693300")) {
        SCOPED_TRACE(std::to_string(tile.z) + "/" + std::to_string(tile.x) + "/" + std::to_string(tile.y));
        const bool isMissing = tile.z == missing.z && tile.x == missing.x && tile.y == missing.y;
        seen = seen || isMissing;
        EXPECT_EQ(tile.picture, !isMissing);
        EXPECT_EQ(ColourText(ScreenColour(tile)),
                  ColourText(isMissing ? kBackground : TileColour(tile.z, tile.x, tile.y)));
    }
    EXPECT_TRUE(seen) << "the refused tile was not in view";
    server_->SetAnswer(missing.z, missing.x, missing.y, testsupport::TileAnswer::Png);
}

TEST_F(MapTilesTest, WithTheServerGoneTheStoredTilesAreDrawnAgain)
{
    const std::vector<ShownTile> online = TilesAt("10.775000", "106.693300");
    ExpectDrawnFromTheirBytes(online);
    StopViewer();
    // The network gone; the viewer made again on the same store.
    server_->Stop();
    server_->ClearRequests();
    StartViewer();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<ShownTile> offline = TilesAt("10.775000", "106.693300");
    ExpectDrawnFromTheirBytes(offline);
    EXPECT_EQ(server_->RequestCount(), 0u);
    ASSERT_TRUE(server_->Start());
}

TEST_F(MapTilesTest, ARegionFileDrawsWithNoServerAtAll)
{
    const TileRgb kRegion{40, 160, 90};
    testsupport::TempFolder folder("map-region");
    std::string region;
    ASSERT_TRUE(MakeRegion(folder.Path(), 10.775, 106.6933, 13, 4, kRegion, &region));
    StopViewer();
    server_->Stop();
    server_->ClearRequests();
    ::setenv("ORVANA_MAPS_REGIONS", region.c_str(), 1);
    StartViewer();
    ::unsetenv("ORVANA_MAPS_REGIONS");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(testsupport::EvaluateScript(map_->GetWebView(), "String(map.getZoom())", kAnswerTimeout).value_or(""),
              "13");
    for (const ShownTile& tile : TilesAt("10.775000", "106.693300")) {
        SCOPED_TRACE(std::to_string(tile.z) + "/" + std::to_string(tile.x) + "/" + std::to_string(tile.y));
        EXPECT_TRUE(tile.picture);
        EXPECT_EQ(ColourText(ScreenColour(tile)), ColourText(kRegion));
    }
    EXPECT_EQ(server_->RequestCount(), 0u);
    ASSERT_TRUE(server_->Start());
}

TEST_F(MapTilesTest, AKeptDriveIsDrawnAgainWithoutTheNetwork)
{
    // The drive's track comes with the folder's read.
    player_->SetFolder(ORVANA_FIXTURES_DIR);
    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(PumpUntil([&] { return map_->HasDriveToKeep(); }, 30s));
    Click(map_->GetKeepButton());
    ASSERT_TRUE(PumpUntil([&] { return !map_->IsKeeping() && !map_->GetKeepText().empty(); }, 60s))
        << map_->GetKeepText();
    EXPECT_EQ(map_->GetKeepText().rfind("Map kept: ", 0), 0u) << map_->GetKeepText();
    // Every zoom from 10 to 16, read by the sqlite3 program in the store.
    const std::string store = cache_->Path() + "/orvana/tiles.mbtiles";
    std::string zooms;
    ASSERT_EQ(RunCommand("sqlite3 " + ShellQuoted(store) +
                             " 'SELECT group_concat(z) FROM (SELECT DISTINCT zoom_level AS z FROM tiles ORDER BY z)'",
                         &zooms),
              0)
        << zooms;
    EXPECT_EQ(zooms, "10,11,12,13,14,15,16\n");

    StopViewer();
    server_->Stop();
    server_->ClearRequests();
    StartViewer();
    ASSERT_FALSE(HasFatalFailure());
    // Where the drive begins: the tile under it kept, and what shows is
    // each tile's own picture or the background.
    bool under = false;
    for (const ShownTile& tile : TilesAt("10.775000", "106.693333")) {
        SCOPED_TRACE(std::to_string(tile.z) + "/" + std::to_string(tile.x) + "/" + std::to_string(tile.y));
        EXPECT_EQ(ColourText(ScreenColour(tile)),
                  ColourText(tile.picture ? TileColour(tile.z, tile.x, tile.y) : kBackground));
        under = under || (tile.picture && tile.x == 6523 && tile.y == 3849);
    }
    EXPECT_TRUE(under) << "the tile under the drive was not drawn";
    EXPECT_EQ(server_->RequestCount(), 0u);
    ASSERT_TRUE(server_->Start());
}

}  // namespace
