// The generated map page running in the product's own browser engine, with
// the maps API replaced by the fake served from a loopback server.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include "map/page_call.h"
#include "map_page_path_cases.h"
#include "map/script_builder.h"
#include "map/script_text.h"
#include "support/fake_maps/fake_maps_page.h"
#include "support/fake_maps/fake_maps_server.h"
#include "support/gui_test.h"

using namespace std::chrono_literals;
using maptest::Move;
using maptest::PathCase;
using testsupport::FakeMapsServer;

namespace {

// Serves both as the page's base and as the start of the expected icon path, so the two cannot
// drift apart.
const std::string kBinDir = ORVANA_BIN_DIR;
constexpr auto kLoadTimeout = 30s;
constexpr auto kAnswerTimeout = 10s;

// The server and the web view are shared by the whole suite, while each test loads its own page.
// Reports of earlier pages stay on the server, so lookups must be narrowed by page_ or by a count
// taken before the load.
class MapPageBrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Comes before the first web view is made. The server must also be running before
        // Builder() asks for its origin.
        testsupport::PrepareWebViewEnvironment();
        server_ = new FakeMapsServer;
        ASSERT_TRUE(server_->Start());
        view_ = testsupport::NewWebViewFrame("map page test", &frame_);
        ASSERT_NE(view_, nullptr);
    }

    static void TearDownTestSuite()
    {
        // Null when the set-up stopped before the frame was made.
        if (frame_)
            frame_->Destroy();
        frame_ = nullptr;
        view_ = nullptr;
        // A wxWidgets frame is deleted later, from the event loop. Pumping lets that happen while
        // the server that its page talks to still exists.
        testsupport::Pump(100ms);
        delete server_;
        server_ = nullptr;
    }

    // The page as the map window makes it, with the maps server set to the fake.
    static ScriptBuilder Builder(const std::string& key = "test-key")
    {
        // Returned by value, so a test can change one setting before Load(), as the hostile folder
        // test does with the base path.
        ScriptBuilder builder;
        mapview::MapsSettings maps;
        maps.server = server_->Origin();
        maps.key = key;
        builder.SetMapsSettings(maps);
        builder.SetBasePath(kBinDir);
        builder.SetZoom(13);
        // The page holds six decimals: 106.6933333 is read back as 106.693333.
        builder.SetCenter(10.775, 106.6933333);
        return builder;
    }

    // Loads the built page with the program folder as its base; false when
    // it does not finish its load handler in time.
    bool Load(ScriptBuilder builder)
    {
        builder.Build();
        // Counted before SetPage(), so that a "loaded" report left by an earlier test is not taken
        // for this page's.
        const std::size_t before = server_->ReportsOf("loaded").size();
        // The closing slash makes the folder itself the base, so relative addresses resolve inside
        // it and not beside it.
        view_->SetPage(wxString::FromUTF8(builder.GetPage()), "file://" + kBinDir + "/");
        page_ = testsupport::WaitForLoadedPage(*server_, before, kLoadTimeout);
        return !page_.empty();
    }

    std::string Eval(const std::string& expression)
    {
        std::string error;
        const auto value = testsupport::EvaluateInPage(view_, *server_, page_, expression, kAnswerTimeout, &error);
        EXPECT_TRUE(value.has_value()) << expression << ": " << error;
        return value.value_or("<none>");
    }

    // The part is pasted into the expression, so a dotted path such as "map.pans" works too. The
    // answer is JSON text: an empty list compares as "[]".
    std::string State(const std::string& part) { return Eval("JSON.stringify(fakeMaps.state()." + part + ")"); }

    // The assertion leaves only this helper when it fails; the calling test is marked as failed
    // but runs on.
    void MovePos(const Move& move) { ASSERT_TRUE(mapview::CallPageFunction(view_, "move_pos", {move.lat, move.lng})); }

    static FakeMapsServer* server_;
    static wxFrame* frame_;
    static wxWebView* view_;
    std::string page_;
};

FakeMapsServer* MapPageBrowserTest::server_ = nullptr;
wxFrame* MapPageBrowserTest::frame_ = nullptr;
wxWebView* MapPageBrowserTest::view_ = nullptr;

TEST_F(MapPageBrowserTest, LoadBuildsTheMapMarkerLineAndInfoWindow)
{
    ASSERT_TRUE(Load(Builder("k e&y/+")));
    // The script address: the configured server, the encoded key.
    bool requested = false;
    // The requests of earlier tests are in the list as well, so it is searched. The unusual key
    // marks this load: "k e&y/+" becomes "k%20e%26y%2F%2B", and a bare "&" would have begun a new
    // parameter.
    for (const testsupport::FakeMapsRequest& request : server_->Requests())
        requested |= request.method == "GET" && request.target == "/maps/api/js?key=k%20e%26y%2F%2B&sensor=false";
    EXPECT_TRUE(requested);

    EXPECT_EQ(State("map"),
              R"({"div":"map_canvas","zoom":13,"center":[10.775,106.693333],"mapTypeId":"roadmap","pans":0})");
    EXPECT_EQ(Eval("JSON.stringify(fakeMaps.state().marker.position)"), "[10.775,106.693333]");
    EXPECT_EQ(Eval("fakeMaps.state().marker.onMap"), "true");
    EXPECT_EQ(Eval("fakeMaps.state().marker.icon"), kBinDir + "/skin/car.png");
    EXPECT_EQ(Eval("fakeMaps.state().marker.animation === google.maps.Animation.DROP"), "true");
    EXPECT_EQ(State("polyline"),
              R"({"strokeColor":"#0000FF","strokeOpacity":0.5,"strokeWeight":4,"onMap":true,"path":[]})");
    EXPECT_EQ(State("infoWindow"), R"({"maxWidth":300,"content":null,"position":null,"open":false,"anchor":null})");
    EXPECT_EQ(State("listeners"), R"(["marker:mouseover","marker:mouseout"])");
    EXPECT_EQ(State("counts"), R"({"maps":1,"markers":1,"polylines":1,"infoWindows":1})");
    EXPECT_EQ(State("errors"), "[]");

    // The icon's plain path resolves against the program folder's address.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !server_->ReportsOf("icon", page_).empty(); }, kAnswerTimeout));
    // The icon's outcome arrives in a report of its own, possibly after the page's load report,
    // hence the wait before it is read.
    EXPECT_EQ(server_->ReportsOf("icon", page_).front().tag, "loaded");
}

TEST_F(MapPageBrowserTest, MovePosWithAZeroArgumentChangesNothing)
{
    ASSERT_TRUE(Load(Builder()));
    // The moves run one after another on the same page, so a single one taking effect would show
    // in the pans, the positions or the line below.
    for (const Move& move : maptest::ZeroMoves())
        MovePos(move);
    EXPECT_EQ(State("map.pans"), "0");
    EXPECT_EQ(State("map.center"), "[10.775,106.693333]");
    EXPECT_EQ(State("marker.position"), "[10.775,106.693333]");
    EXPECT_EQ(State("polyline.path"), "[]");
    EXPECT_EQ(State("errors"), "[]");
}


TEST_F(MapPageBrowserTest, TheLineKeepsRecentPointsAndClearsOnAJump)
{
    for (const PathCase& row : maptest::PathCases()) {
        SCOPED_TRACE(row.label);
        // A fresh page for each row: points left from the row before would take part in the
        // distance check and change the line.
        ASSERT_TRUE(Load(Builder()));
        for (const Move& move : row.moves)
            MovePos(move);
        EXPECT_EQ(State("polyline.path"), row.path);
        // Every move pans the map once, also the jump that clears the line, so the pans equal the
        // moves and not the points left in the path.
        EXPECT_EQ(State("map.pans"), std::to_string(row.moves.size()));
        EXPECT_EQ(State("errors"), "[]");
    }
}

TEST_F(MapPageBrowserTest, MarkerCentreAndInfoWindowFollowThePosition)
{
    ASSERT_TRUE(Load(Builder()));
    // Eval() takes one expression. The comma operator fires the event first and then yields the
    // info window as the value, so the handler has already run when the state is read.
    const char* hover = "(google.maps.event.trigger(marker, 'mouseover'), JSON.stringify(fakeMaps.state().infoWindow))";
    const char* leave = "(google.maps.event.trigger(marker, 'mouseout'), JSON.stringify(fakeMaps.state().infoWindow))";
    // Before the first move the text shows the page's starting centre with six decimals; the
    // four-decimal rounding comes with move_pos.
    EXPECT_EQ(Eval(hover),
              R"({"maxWidth":300,"content":"gps: 10.775,106.693333","position":[10.775,106.693333],"open":true,)"
              R"("anchor":"marker"})");

    MovePos({"10.123456", "106.654321"});
    // 10.123456 rounds to 10.1235 and 106.654321 to 106.6543. The map, the marker and the info
    // window must share these rounded values.
    EXPECT_EQ(State("map.center"), "[10.1235,106.6543]");
    EXPECT_EQ(State("marker.position"), "[10.1235,106.6543]");
    EXPECT_EQ(Eval(hover),
              R"({"maxWidth":300,"content":"gps: 10.1235,106.6543","position":[10.1235,106.6543],"open":true,)"
              R"("anchor":"marker"})");
    // Leaving changes "open" alone; text, position and anchor stay from the last hover.
    EXPECT_EQ(Eval(leave),
              R"({"maxWidth":300,"content":"gps: 10.1235,106.6543","position":[10.1235,106.6543],"open":false,)"
              R"("anchor":"marker"})");

    MovePos({"-33.868820", "151.209296"});
    // Rounding goes to the nearest value on the negative side too: -33.868820 gives -33.8688.
    EXPECT_EQ(State("map.center"), "[-33.8688,151.2093]");
    EXPECT_EQ(State("marker.position"), "[-33.8688,151.2093]");
    EXPECT_EQ(State("map.pans"), "2");
    EXPECT_EQ(State("errors"), "[]");
}

TEST_F(MapPageBrowserTest, ResizeWindowDoesNothing)
{
    ASSERT_TRUE(Load(Builder()));
    MovePos({"10.800000", "106.700000"});
    // Taken after a move, so that a call which put the page back to its starting state would be
    // noticed as well.
    const std::string before = Eval("JSON.stringify(fakeMaps.state())");
    ASSERT_TRUE(mapview::CallPageFunction(view_, "resizeWindow", {"445", "235"}));
    EXPECT_EQ(Eval("JSON.stringify(fakeMaps.state())"), before);
}

TEST_F(MapPageBrowserTest, AHostileProgramFolderStaysAPlainString)
{
    ScriptBuilder builder = Builder();
    // Holds both kinds of quote, a newline, a closing script tag, a backslash and U+2028, a line
    // separator: characters that could end a string literal or the script element itself.
    builder.SetBasePath("/tmp/it's \"x\"\n</script><script>window.injected=1</script>\\y\xE2\x80\xA8z");
    ASSERT_TRUE(Load(builder));
    // Only the backslash differs from the input, having become a forward slash. Everything else
    // must arrive byte for byte.
    const std::string expected = "/tmp/it's \"x\"\n</script><script>window.injected=1</script>/y\xE2\x80\xA8z/skin/car.png";
    EXPECT_EQ(Eval("fakeMaps.state().marker.icon"), expected);
    // Had the tag in the folder name ended the script, the second script would have set this
    // variable.
    EXPECT_EQ(Eval("typeof window.injected"), "undefined");
    EXPECT_EQ(State("counts"), R"({"maps":1,"markers":1,"polylines":1,"infoWindows":1})");
    EXPECT_EQ(State("errors"), "[]");
}

TEST_F(MapPageBrowserTest, PageCallsPassStringsUnchanged)
{
    ASSERT_TRUE(Load(Builder()));
    // A test function that sends its arguments back as they arrived.
    Eval("(window.echo = function () { fakeMaps.report('echo', '', JSON.stringify(Array.from(arguments))); }, 1)");
    // The last argument is empty on purpose: it must arrive as "" and not be dropped.
    const std::vector<std::string> args = {"a\"b", "c'd\\e", "</script><!--", "line\nbreak\r", "\xC3\xA9\xE2\x80\xA8", ""};
    ASSERT_TRUE(mapview::CallPageFunction(view_, "echo", args));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !server_->ReportsOf("echo", page_).empty(); }, kAnswerTimeout));
    // The page answers with JSON, so quotes, backslashes and control characters appear escaped
    // once, while the accented letter and U+2028 stay as plain UTF-8.
    EXPECT_EQ(server_->ReportsOf("echo", page_).front().body,
              "[\"a\\\"b\",\"c'd\\\\e\",\"</script><!--\",\"line\\nbreak\\r\",\"\xC3\xA9\xE2\x80\xA8\",\"\"]");

    // The function name must be a plain name. Code in its place is refused, as is a null view.
    EXPECT_FALSE(mapview::CallPageFunction(view_, "echo(1);alert", {}));
    EXPECT_FALSE(mapview::CallPageFunction(nullptr, "echo", {}));
    EXPECT_EQ(State("errors"), "[]");
}

TEST_F(MapPageBrowserTest, AFailingPageCallIsQuiet)
{
    ASSERT_TRUE(Load(Builder()));
    // Messages from the load or from earlier tests must not count in the check at the end.
    testsupport::ClearLog();
    // True here tells that the call was handed to the view, not that the page had such a function.
    EXPECT_TRUE(mapview::CallPageFunction(view_, "no_such_function", {"x"}));
    // As when the maps script did not load: the page's objects are null.
    Eval("(window.keptPoly = poly, poly = null, 1)");
    EXPECT_TRUE(mapview::CallPageFunction(view_, "move_pos", {"10.8", "106.7"}));
    Eval("(poly = window.keptPoly, 1)");
    EXPECT_TRUE(mapview::CallPageFunction(view_, "move_pos", {"10.9", "106.9"}));
    // The view stays usable, and nothing was logged or shown.
    EXPECT_EQ(State("map.pans"), "1");
    // Of the two moves only the one made after poly was put back panned the map, and the marker
    // stands at its position.
    EXPECT_EQ(State("marker.position"), "[10.9,106.9]");
    // Gives messages that arrive late the time to be logged before the list is read.
    testsupport::Pump(200ms);
    for (const std::string& message : testsupport::LoggedMessages())
        ADD_FAILURE() << "logged: " << message;
}

}  // namespace
