// The OpenStreetMap page in the product's own browser engine, Leaflet loaded
// from the program folder and tiles from a loopback tile server: what it
// asks for, and what move_pos and resizeWindow do to its map, marker and
// line, read back from the page's script.

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include "map/osm_script_builder.h"
#include "map/page_call.h"
#include "map_page_path_cases.h"
#include "orvana_version.h"
#include "platform/platform_gui.h"
#include "support/fake_maps/fake_maps_page.h"
#include "support/fake_maps/fake_maps_server.h"
#include "support/gui_test.h"
#include "support/gui_windows.h"

using namespace std::chrono_literals;
using maptest::Move;
using maptest::PathCase;
using testsupport::FakeMapsServer;
using testsupport::PumpUntil;

namespace {

const std::string kBinDir = ORVANA_BIN_DIR;
constexpr auto kLoadTimeout = 30s;
constexpr auto kAnswerTimeout = 10s;

// The slippy-map tile that holds a position at a zoom, as "z/x/y".
std::string TileAt(double lat, double lng, int zoom)
{
    const double n = std::pow(2.0, zoom);
    const double rad = lat * M_PI / 180.0;
    const long x = static_cast<long>(std::floor((lng + 180.0) / 360.0 * n));
    const long y = static_cast<long>(std::floor((1.0 - std::log(std::tan(rad) + 1.0 / std::cos(rad)) / M_PI) / 2.0 * n));
    return std::to_string(zoom) + "/" + std::to_string(x) + "/" + std::to_string(y);
}

class OsmPageBrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::PrepareWebViewEnvironment();
        server_ = new FakeMapsServer;
        ASSERT_TRUE(server_->Start());
        view_ = testsupport::NewWebViewFrame("osm page test", &frame_);
        ASSERT_NE(view_, nullptr);
        platform::IdentifyWebViewApplication(view_, "Orvana", ORVANA_VERSION);
    }

    static void TearDownTestSuite()
    {
        if (frame_)
            frame_->Destroy();
        frame_ = nullptr;
        view_ = nullptr;
        testsupport::Pump(100ms);
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override { frame_->SetSize(490, 330); }

    static OsmScriptBuilder Builder(const std::string& tiles = {})
    {
        OsmScriptBuilder builder;
        mapview::MapsSettings maps;
        maps.tileServer = tiles.empty() ? server_->TileTemplate() : tiles;
        builder.SetMapsSettings(maps);
        builder.SetBasePath(kBinDir);
        builder.SetZoom(13);
        builder.SetCenter(10.775, 106.6933333);
        return builder;
    }

    // Loads the built page with the program folder as its base; false when
    // its load handler has not made the map, marker and line in time.
    bool Load(OsmScriptBuilder builder)
    {
        builder.Build();
        // A page of the previous test may still answer; it must not count.
        view_->SetPage("<html><body></body></html>", "about:blank");
        PumpUntil([&] { return Ask("typeof map") == "undefined"; }, kLoadTimeout);
        server_->ClearReports();
        view_->SetPage(wxString::FromUTF8(builder.GetPage()), wxString::FromUTF8("file://" + kBinDir + "/"));
        return PumpUntil([&] { return Ask("!!(window.map && window.marker && window.poly)") == "true"; },
                         kLoadTimeout);
    }

    // The expression's value; "<error>" when it threw or did not answer.
    std::string Ask(const std::string& expression)
    {
        return testsupport::EvaluateScript(view_, expression, kAnswerTimeout).value_or("<error>");
    }

    std::string Eval(const std::string& expression)
    {
        std::string error;
        const auto value = testsupport::EvaluateScript(view_, expression, kAnswerTimeout, &error);
        EXPECT_TRUE(value.has_value()) << expression << ": " << error;
        return value.value_or("<none>");
    }

    std::string Path() { return Eval("JSON.stringify(poly.getLatLngs().map(function (p) { return [p.lat, p.lng]; }))"); }
    std::string Marker() { return Eval("JSON.stringify([marker.getLatLng().lat, marker.getLatLng().lng])"); }
    // The centre once a pan has come to rest.
    std::string Centre()
    {
        PumpUntil([&] { return Ask("!map._panAnim || !map._panAnim._inProgress") == "true"; }, kAnswerTimeout);
        return Eval("JSON.stringify([+map.getCenter().lat.toFixed(6), +map.getCenter().lng.toFixed(6)])");
    }

    // Whether the position is in the middle of the map once a pan has come
    // to rest; a short pan moves by whole pixels, so to within one.
    bool CentredOn(const std::string& lat, const std::string& lng)
    {
        Centre();
        return Eval("map.latLngToContainerPoint(L.latLng(" + lat + ", " + lng +
                    ")).distanceTo(map.getSize().divideBy(2)) <= 1") == "true";
    }

    void MovePos(const Move& move) { ASSERT_TRUE(mapview::CallPageFunction(view_, "move_pos", {move.lat, move.lng})); }

    static FakeMapsServer* server_;
    static wxFrame* frame_;
    static wxWebView* view_;
};

FakeMapsServer* OsmPageBrowserTest::server_ = nullptr;
wxFrame* OsmPageBrowserTest::frame_ = nullptr;
wxWebView* OsmPageBrowserTest::view_ = nullptr;

TEST_F(OsmPageBrowserTest, StartsAtTheCentreAndAsksForTheTilesAroundIt)
{
    const std::size_t before = server_->Requests().size();
    ASSERT_TRUE(Load(Builder()));
    EXPECT_EQ(Eval("typeof L === 'object' && L.version"), "1.6.0") << "Leaflet from the program folder";
    EXPECT_EQ(Eval("map.getZoom()"), "13");
    EXPECT_EQ(Centre(), "[10.775,106.693333]");
    EXPECT_EQ(Marker(), "[10.775,106.693333]");
    EXPECT_EQ(Path(), "[]");
    EXPECT_EQ(Eval("JSON.stringify([poly.options.color, poly.options.opacity, poly.options.weight])"),
              R"(["#0000FF",0.5,4])");

    const std::string centre = TileAt(10.775, 106.693333, 13);
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (const std::string& tile : server_->TileRequests())
                if (tile == centre)
                    return true;
            return false;
        },
        kLoadTimeout))
        << "no request for the centre tile " << centre;
    const std::vector<testsupport::FakeMapsRequest> requests = server_->Requests();
    std::size_t tiles = 0;
    for (std::size_t i = before; i < requests.size(); ++i) {
        if (requests[i].target.rfind("/tiles/", 0) != 0)
            continue;
        ++tiles;
        EXPECT_EQ(requests[i].target.rfind("/tiles/13/", 0), 0u) << requests[i].target;
        // The tile servers' usage rules ask that the program says who it is.
        EXPECT_NE(requests[i].userAgent.find(std::string("Orvana/") + ORVANA_VERSION), std::string::npos)
            << requests[i].userAgent;
    }
    // A 468-pixel map needs a few tiles, not a prefetch of the area.
    EXPECT_GE(tiles, 2u);
    EXPECT_LE(tiles, 30u);

    // The tiles are drawn, and the data's attribution is on the map.
    ASSERT_TRUE(PumpUntil([&] { return Ask("document.querySelectorAll('img.leaflet-tile-loaded').length > 0") == "true"; },
                          kLoadTimeout));
    EXPECT_EQ(Eval("document.querySelector('.leaflet-control-attribution').textContent.indexOf('OpenStreetMap "
                   "contributors') >= 0"),
              "true");
    EXPECT_EQ(Eval("document.querySelector('.leaflet-control-attribution a[href=\"https://www.openstreetmap.org/"
                   "copyright\"]') !== null"),
              "true");
    // The car icon comes from the skin folder.
    ASSERT_TRUE(PumpUntil([&] { return Ask("document.querySelector('.car img').naturalWidth > 0") == "true"; },
                          kAnswerTimeout));
    EXPECT_EQ(Eval("document.querySelector('.car img').src"), "file://" + kBinDir + "/skin/car.png");
}

TEST_F(OsmPageBrowserTest, MovePosWithAZeroArgumentChangesNothing)
{
    ASSERT_TRUE(Load(Builder()));
    for (const Move& move : maptest::ZeroMoves())
        MovePos(move);
    EXPECT_EQ(Centre(), "[10.775,106.693333]");
    EXPECT_EQ(Marker(), "[10.775,106.693333]");
    EXPECT_EQ(Path(), "[]");
}


// The same rows as the Google page's: both pages draw the same line.
TEST_F(OsmPageBrowserTest, TheLineKeepsRecentPointsAndClearsOnAJump)
{
    for (const PathCase& row : maptest::PathCases()) {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(Load(Builder()));
        for (const Move& move : row.moves)
            MovePos(move);
        EXPECT_EQ(Path(), row.path);
        // The marker on the line's last point.
        EXPECT_EQ(Eval("marker.getLatLng().equals(poly.getLatLngs()[poly.getLatLngs().length - 1])"), "true")
            << Marker();
        EXPECT_TRUE(CentredOn(row.moves.back().lat, row.moves.back().lng)) << Centre();
    }
}

TEST_F(OsmPageBrowserTest, MarkerCentreAndHoverTextFollowThePosition)
{
    ASSERT_TRUE(Load(Builder()));
    MovePos({"10.123456", "106.654321"});
    EXPECT_TRUE(CentredOn("10.1235", "106.6543")) << Centre();
    EXPECT_EQ(Marker(), "[10.1235,106.6543]");

    MovePos({"-33.868820", "151.209296"});
    EXPECT_TRUE(CentredOn("-33.8688", "151.2093")) << Centre();
    EXPECT_EQ(Marker(), "[-33.8688,151.2093]");

    // The real pointer over the car shows its position, and leaving hides it.
    ASSERT_TRUE(PumpUntil([&] { return Ask("document.querySelector('.car img').naturalWidth > 0") == "true"; },
                          kAnswerTimeout));
    const int x = std::stoi(Eval("Math.round(document.querySelector('.car img').getBoundingClientRect().left + "
                                 "document.querySelector('.car img').getBoundingClientRect().width / 2)"));
    const int y = std::stoi(Eval("Math.round(document.querySelector('.car img').getBoundingClientRect().top + "
                                 "document.querySelector('.car img').getBoundingClientRect().height / 2)"));
    testsupport::Mouse mouse;
    mouse.MoveTo(testsupport::Mouse::At(view_, x - 40, y - 40));
    mouse.MoveTo(testsupport::Mouse::At(view_, x, y));
    ASSERT_TRUE(PumpUntil([&] { return Ask("!!document.querySelector('.leaflet-tooltip')") == "true"; },
                          kAnswerTimeout))
        << "no text over the car at " << x << "," << y;
    EXPECT_EQ(Eval("document.querySelector('.leaflet-tooltip').textContent"), "gps: -33.8688,151.2093");
    // Above the car, not over it.
    EXPECT_EQ(Eval("document.querySelector('.leaflet-tooltip').getBoundingClientRect().bottom <= "
                   "document.querySelector('.car img').getBoundingClientRect().top + 1"),
              "true");
    mouse.MoveTo(testsupport::Mouse::At(view_, 5, 5));
    EXPECT_TRUE(PumpUntil([&] { return Ask("!!document.querySelector('.leaflet-tooltip')") == "false"; },
                          kAnswerTimeout));
}

TEST_F(OsmPageBrowserTest, ResizeWindowMakesTheMapFitItsNewSize)
{
    ASSERT_TRUE(Load(Builder()));
    MovePos({"10.800000", "106.700000"});
    EXPECT_TRUE(CentredOn("10.8", "106.7")) << Centre();
    frame_->SetSize(700, 520);
    ASSERT_TRUE(PumpUntil([&] { return view_->GetSize().y > 400; }, 5s));
    ASSERT_TRUE(PumpUntil([&] { return Ask("document.getElementById('map_canvas').clientHeight > 400") == "true"; },
                          kAnswerTimeout));
    ASSERT_TRUE(mapview::CallPageFunction(view_, "resizeWindow", {"655", "425"}));
    const std::string fits = "map.getSize().x === document.getElementById('map_canvas').clientWidth && "
                             "map.getSize().y === document.getElementById('map_canvas').clientHeight";
    EXPECT_TRUE(PumpUntil([&] { return Ask(fits) == "true"; }, kAnswerTimeout)) << Eval("JSON.stringify(map.getSize())");
    // The view keeps its place, and the line is unchanged.
    EXPECT_TRUE(CentredOn("10.8", "106.7")) << Centre();
    EXPECT_EQ(Path(), "[[10.8,106.7]]");
    EXPECT_EQ(Eval("map.getZoom()"), "13");
}

TEST_F(OsmPageBrowserTest, WithoutTilesTheCarAndTheLineStillMove)
{
    // Nothing listens there: every tile fails.
    ASSERT_TRUE(Load(Builder("http://127.0.0.1:9/tiles/{z}/{x}/{y}.png")));
    for (const Move& move : {Move{"10.800000", "106.700000"}, Move{"10.803000", "106.700000"}})
        MovePos(move);
    EXPECT_EQ(Path(), "[[10.8,106.7],[10.803,106.7]]");
    EXPECT_EQ(Marker(), "[10.803,106.7]");
    // The failed tiles show nothing (no broken-picture sign): an empty picture.
    ASSERT_TRUE(PumpUntil([&] { return Ask("document.querySelectorAll('img.leaflet-tile').length > 0") == "true"; },
                          kLoadTimeout));
    EXPECT_TRUE(PumpUntil(
        [&] {
            return Ask("Array.prototype.every.call(document.querySelectorAll('img.leaflet-tile'), function (t) { "
                       "return t.src.indexOf('data:image/gif') === 0; })") == "true";
        },
        kLoadTimeout))
        << Eval("Array.prototype.map.call(document.querySelectorAll('img.leaflet-tile'), function (t) { return "
                "t.src; }).join(' ')");
}

TEST_F(OsmPageBrowserTest, TheMouseStillPansAndZoomsTheMap)
{
    ASSERT_TRUE(Load(Builder()));
    testsupport::Mouse mouse;
    const wxPoint middle = testsupport::Mouse::Centre(view_);
    mouse.Drag(middle, middle + wxPoint(-120, -60), 8);
    EXPECT_TRUE(PumpUntil([&] { return Centre() != "[10.775,106.693333]"; }, kAnswerTimeout))
        << "a drag did not pan the map";
    const std::string panned = Centre();
    // East and south of the start: the map was pulled up and left.
    EXPECT_EQ(Eval("map.getCenter().lng > 106.693333 && map.getCenter().lat < 10.775"), "true") << panned;

    mouse.Click(middle);
    mouse.Click(middle);
    EXPECT_TRUE(PumpUntil([&] { return Ask("map.getZoom()") == "14"; }, kAnswerTimeout))
        << "a double click did not zoom in: " << Ask("map.getZoom()");
}

TEST_F(OsmPageBrowserTest, OutsideTextStaysInItsStrings)
{
    OsmScriptBuilder builder = Builder(server_->TileTemplate() + "?k='a'");
    builder.SetBasePath(kBinDir + "/it's \"x\"\n</script><script>window.injected=1</script>\\y\xE2\x80\xA8z");
    // The icon cannot load from there; the page must still run.
    ASSERT_TRUE(Load(builder));
    EXPECT_EQ(Eval("typeof window.injected"), "undefined");
    EXPECT_EQ(Eval("icon_path"), kBinDir + "/it's \"x\"\n</script><script>window.injected=1</script>/y\xE2\x80\xA8z/skin/car.png");
    // A tile server holding quotes reaches Leaflet as written.
    EXPECT_EQ(Eval("tile_server"), server_->TileTemplate() + "?k='a'");
    EXPECT_EQ(Marker(), "[10.775,106.693333]");
}

}  // namespace
