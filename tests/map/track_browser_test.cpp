// The drive's track on both map pages in the product's own browser engine:
// show_track draws it (runs of one speed colour, under the driven path),
// clear_track removes it, a click on it sends the nearest point's address
// through the same navigation guard the map window uses, and the page's
// own move_pos and resizeWindow work on as before.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include "map/drive_track.h"
#include "map/navigation_rules.h"
#include "map/osm_script_builder.h"
#include "map/page_call.h"
#include "map/script_builder.h"
#include "map/script_text.h"
#include "platform/platform_gui.h"
#include "support/fake_maps/fake_maps_page.h"
#include "support/fake_maps/fake_maps_server.h"
#include "support/gui_test.h"
#include "support/gui_windows.h"

using namespace std::chrono_literals;
using mapview::DriveTrackPoint;
using testsupport::FakeMapsServer;
using testsupport::PumpUntil;

namespace {

const std::string kBinDir = ORVANA_BIN_DIR;
const std::string kBase = "file://" + kBinDir + "/";
constexpr auto kLoadTimeout = 30s;
constexpr auto kAnswerTimeout = 10s;

// Six fixes about 110 m apart in a zig-zag, over two recordings: speeds
// that make four runs, the last without a speed.
std::vector<DriveTrackPoint> KnownTrack()
{
    const double kmh[] = {20, 20, 50, 50, 100, -1};
    std::vector<DriveTrackPoint> points;
    for (int i = 0; i < 6; ++i)
        points.push_back({10.775 + i * 0.001, 106.690 + (i % 2) * 0.001, kmh[i], i < 3 ? 0 : 1, (i % 3) * 1000LL});
    return points;
}

enum class Page { Google, Osm };

class TrackBrowserTest : public ::testing::TestWithParam<Page> {
protected:
    static void SetUpTestSuite()
    {
        testsupport::PrepareWebViewEnvironment();
        server_ = new FakeMapsServer;
        ASSERT_TRUE(server_->Start());
        view_ = testsupport::NewWebViewFrame("track test", &frame_);
        ASSERT_NE(view_, nullptr);
        // As the map window decides: a pick is taken and the page stays.
        platform::GuardWebViewNavigation(view_, alive_, [](const platform::WebNavigation& navigation) {
            if (!navigation.newWindow) {
                if (const auto pick = mapview::ParseTrackPick(navigation.url)) {
                    picks_.push_back(*pick);
                    return false;
                }
            }
            return mapview::ChooseNavigation(navigation.url, kBase, navigation.newWindow, navigation.userAction) ==
                   mapview::NavigationChoice::Stay;
        });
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

    void SetUp() override
    {
        frame_->SetSize(490, 330);
        picks_.clear();
        ASSERT_TRUE(Load());
    }

    std::unique_ptr<ScriptBuilder> Builder()
    {
        std::unique_ptr<ScriptBuilder> builder;
        mapview::MapsSettings maps;
        if (GetParam() == Page::Google) {
            builder = std::make_unique<ScriptBuilder>();
            maps.server = server_->Origin();
            maps.key = "test-key";
        } else {
            builder = std::make_unique<OsmScriptBuilder>();
            maps.tileServer = server_->TileTemplate();
        }
        builder->SetMapsSettings(maps);
        builder->SetBasePath(kBinDir);
        // Street zoom: the points lie tens of pixels apart.
        builder->SetZoom(16);
        builder->SetCenter(10.7775, 106.6905);
        return builder;
    }

    // The page as the map window shows it: its text, then the track
    // functions once it is ready.
    bool Load()
    {
        const std::unique_ptr<ScriptBuilder> builder = Builder();
        builder->Build();
        view_->SetPage("<html><body></body></html>", "about:blank");
        PumpUntil([&] { return Ask("typeof map") == "undefined"; }, kLoadTimeout);
        view_->SetPage(wxString::FromUTF8(builder->GetPage()), wxString::FromUTF8(kBase));
        if (!PumpUntil([&] { return Ask("!!(window.map && window.marker && window.poly)") == "true"; }, kLoadTimeout))
            return false;
        platform::RunPageScript(view_, builder->TrackScript());
        return PumpUntil([&] { return Ask("typeof show_track + typeof clear_track") == "functionfunction"; },
                         kAnswerTimeout);
    }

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

    void Call(const std::string& function, const std::vector<std::string>& args)
    {
        ASSERT_TRUE(mapview::CallPageFunction(view_, function, args));
    }

    // Each drawn line as [points, colour, opacity, width] in drawing order.
    std::string Lines()
    {
        if (GetParam() == Page::Google)
            return Eval("JSON.stringify(track_lines.map(function (l) { return [l.getPath().getLength(), "
                        "l._options.strokeColor, l._options.strokeOpacity, l._options.strokeWeight, "
                        "l.getMap() === map]; }))");
        return Eval("JSON.stringify(track_lines.map(function (l) { return [l.getLatLngs().length, l.options.color, "
                    "l.options.opacity, l.options.weight, map.hasLayer(l)]; }))");
    }

    // The driven path's points, as move_pos made them.
    std::string Path()
    {
        if (GetParam() == Page::Google)
            return Eval("JSON.stringify(poly.getPath().getArray().map(function (p) { return [p.lat(), p.lng()]; }))");
        return Eval("JSON.stringify(poly.getLatLngs().map(function (p) { return [p.lat, p.lng]; }))");
    }

    // A click on the track `dx`, `dy` pixels off the point: a real one on
    // the OpenStreetMap page; on the Google page (the fake draws no line)
    // the maps API's click event at that place.
    void ClickNear(int point, int dx, int dy)
    {
        const DriveTrackPoint p = KnownTrack()[static_cast<std::size_t>(point)];
        const std::string at = mapview::FixedDegrees(p.latitude) + ", " + mapview::FixedDegrees(p.longitude);
        if (GetParam() == Page::Google) {
            // 110 m are some 45 pixels at zoom 16: a pixel is 2.4 m.
            const double metresPerDegree = 111320.0;
            Eval("(google.maps.event.trigger(track_hit, 'click', {latLng: new google.maps.LatLng(" +
                 mapview::FixedDegrees(p.latitude - dy * 2.4 / metresPerDegree) + ", " +
                 mapview::FixedDegrees(p.longitude + dx * 2.4 / (metresPerDegree * 0.982)) + ")}), 1)");
            return;
        }
        Eval("(map.setView([10.7775, 106.6905], 16, {animate: false}), 1)");
        const int x = std::stoi(Eval("Math.round(map.latLngToContainerPoint(L.latLng(" + at + ")).x)"));
        const int y = std::stoi(Eval("Math.round(map.latLngToContainerPoint(L.latLng(" + at + ")).y)"));
        testsupport::Mouse mouse;
        mouse.Click(testsupport::Mouse::At(view_, x + dx, y + dy));
    }

    static FakeMapsServer* server_;
    static wxFrame* frame_;
    static wxWebView* view_;
    static std::shared_ptr<int> alive_;
    static std::vector<mapview::TrackPick> picks_;
};

FakeMapsServer* TrackBrowserTest::server_ = nullptr;
wxFrame* TrackBrowserTest::frame_ = nullptr;
wxWebView* TrackBrowserTest::view_ = nullptr;
std::shared_ptr<int> TrackBrowserTest::alive_ = std::make_shared<int>(0);
std::vector<mapview::TrackPick> TrackBrowserTest::picks_;

TEST_P(TrackBrowserTest, ShowTrackDrawsRunsOfOneSpeedColourUnderThePath)
{
    Call("show_track", {mapview::TrackJson(KnownTrack(), true)});
    // Runs share their end points: 2 + 3 + 2 + 2 points for 6 fixes.
    EXPECT_EQ(Lines(), R"([[2,"#2b83ba",0.45,3,true],[3,"#1a9641",0.45,3,true],[2,"#d7191c",0.45,3,true],)"
                       R"([2,"#808080",0.45,3,true]])");
    EXPECT_EQ(Eval("track_points.length"), "6");
    // Quieter than the driven path, which stays as it was.
    if (GetParam() == Page::Google)
        EXPECT_EQ(Eval("JSON.stringify([poly._options.strokeOpacity, poly._options.strokeWeight])"), "[0.5,4]");
    else
        EXPECT_EQ(Eval("JSON.stringify([poly.options.opacity, poly.options.weight])"), "[0.5,4]");
    EXPECT_EQ(Eval("document.getElementById('track_legend').textContent"),
              "0\xE2\x80\x93" "30 km/h30\xE2\x80\x93" "60 km/h60\xE2\x80\x93" "90 km/h\xE2\x89\xA5 90 km/h");
    if (GetParam() == Page::Osm) {
        // Drawn for real: one SVG path per run in its colour, the driven
        // path after them.
        EXPECT_EQ(Eval("document.querySelectorAll('path[stroke=\"#1a9641\"]').length"), "1");
        EXPECT_EQ(Eval("document.querySelectorAll('path[stroke=\"#d7191c\"]').length"), "1");
        EXPECT_EQ(Eval("(function () { var all = Array.from(document.querySelectorAll('path')); "
                       "return all.indexOf(poly.getElement()) > all.indexOf(track_lines[3].getElement()); })()"),
                  "true");
    }

    // ORVANA_TRACK_SCREENSHOT=FILE keeps a picture of the drawn track.
    if (const char* shot = std::getenv("ORVANA_TRACK_SCREENSHOT")) {
        Call("move_pos", {"10.775000", "106.690000"});
        Call("move_pos", {"10.776000", "106.691000"});
        testsupport::Pump(1500ms);
        const std::string command = "ffmpeg -loglevel error -y -f x11grab -video_size 640x420 -i \"$DISPLAY\" "
                                    "-frames:v 1 '" + std::string(shot) + "-" +
                                    (GetParam() == Page::Google ? "google" : "osm") + ".png'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Not by speed: one line in the plain colour, and no legend.
    Call("show_track", {mapview::TrackJson(KnownTrack(), false)});
    EXPECT_EQ(Lines(), R"([[6,"#5050a0",0.45,3,true]])");
    EXPECT_EQ(Eval("document.getElementById('track_legend') === null"), "true");
}

TEST_P(TrackBrowserTest, ClearTrackRemovesItAndThePageFunctionsWorkOn)
{
    Call("move_pos", {"10.775000", "106.690000"});
    Call("show_track", {mapview::TrackJson(KnownTrack(), true)});
    ASSERT_EQ(Eval("track_lines.length"), "4");
    Eval("(window.shown = track_lines.concat([track_hit]), 1)");
    Call("clear_track", {});
    EXPECT_EQ(Lines(), "[]");
    EXPECT_EQ(Eval("track_hit === null && track_points.length === 0"), "true");
    EXPECT_EQ(Eval("document.getElementById('track_legend') === null"), "true");
    if (GetParam() == Page::Google)
        EXPECT_EQ(Eval("shown.every(function (l) { return l.getMap() === null; })"), "true");
    else
        EXPECT_EQ(Eval("shown.every(function (l) { return !map.hasLayer(l); }) && "
                       "document.querySelectorAll('path').length === 1"),
                  "true");
    // A second clear is harmless.
    Call("clear_track", {});

    Call("move_pos", {"10.775500", "106.690000"});
    EXPECT_EQ(Path(), "[[10.775,106.69],[10.7755,106.69]]");
    Call("resizeWindow", {"445", "235"});
    Call("move_pos", {"10.776000", "106.690000"});
    EXPECT_EQ(Path(), "[[10.775,106.69],[10.776,106.69]]");
    EXPECT_EQ(Eval("typeof move_pos + typeof resizeWindow"), "functionfunction");
}

TEST_P(TrackBrowserTest, AClickNearTheTrackReportsTheNearestPoint)
{
    Call("show_track", {mapview::TrackJson(KnownTrack(), true)});
    // A few pixels beside the fourth fix (recording 1, its start), then
    // beside the fifth.
    ClickNear(3, 4, 3);
    ASSERT_TRUE(PumpUntil([&] { return picks_.size() >= 1; }, kAnswerTimeout)) << "no pick reported";
    EXPECT_EQ(picks_[0], (mapview::TrackPick{1, 0}));
    ClickNear(4, -3, 4);
    ASSERT_TRUE(PumpUntil([&] { return picks_.size() >= 2; }, kAnswerTimeout));
    EXPECT_EQ(picks_[1], (mapview::TrackPick{1, 1000}));
    ClickNear(1, 2, -2);
    ASSERT_TRUE(PumpUntil([&] { return picks_.size() >= 3; }, kAnswerTimeout));
    EXPECT_EQ(picks_[2], (mapview::TrackPick{0, 1000}));

    // The page stayed: its track and its functions are there.
    EXPECT_EQ(Eval("track_points.length"), "6");
    Call("move_pos", {"10.780000", "106.690000"});
    EXPECT_EQ(Path(), "[[10.78,106.69]]");
}

TEST_P(TrackBrowserTest, TextThatIsNoTrackDrawsNothing)
{
    Call("show_track", {mapview::TrackJson(KnownTrack(), true)});
    const std::string good = mapview::TrackJson(KnownTrack(), true);
    std::string badColour = good;
    badColour.replace(badColour.find("#808080"), 7, "red;background:url(x)");
    const std::vector<std::string> bad = {
        "", "not json", "</script><script>window.injected=1</script>", "null", "[]", "{\"points\":5}", badColour,
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        Call("show_track", {text});
        EXPECT_EQ(Lines(), "[]");
        EXPECT_EQ(Eval("document.getElementById('track_legend') === null"), "true");
    }
    EXPECT_EQ(Eval("typeof window.injected"), "undefined");
    // Points that are no place are left out; the rest draw.
    Call("show_track", {R"({"bySpeed":false,"bands":[],"none":"#808080","plain":"#5050a0","points":[)"
                        R"([10.775,106.69,1,0,0],["x",1,1,0,0],[91,1,1,0,0],[10.776,106.69,1,0,5]]})"});
    EXPECT_EQ(Lines(), R"([[2,"#5050a0",0.45,3,true]])");
}

INSTANTIATE_TEST_SUITE_P(BothPages, TrackBrowserTest, ::testing::Values(Page::Google, Page::Osm),
                         [](const ::testing::TestParamInfo<Page>& row) {
                             return row.param == Page::Google ? "Google" : "OpenStreetMap";
                         });

}  // namespace
