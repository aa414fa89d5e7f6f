// The map window as the program's start-up builds it beside the player, its
// page loaded in a real web view with the maps API replaced by the fake:
// the view size reported to the page, the car following a played
// recording, docking at the player's left edge, the title-bar boxes, the
// start position and the stacking of the window set.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <clocale>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <mutex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/webview.h>

#include "app/player_events.h"
#include "app/player_window_fixture.h"
#include "drives/folder_drives.h"
#include "map/map_frame.h"
#include "orvana_version.h"
#include "skin/controls/skin_buttons.h"
#include "support/desktop/proc.h"
#include "support/desktop/x_windows.h"
#include "support/fake_maps/fake_maps_page.h"
#include "support/fake_maps/fake_maps_server.h"
#include "support/gui_test.h"
#include "support/gui_windows.h"

using namespace std::chrono_literals;
using desktop::Text;
using testsupport::FakeMapsReport;
using testsupport::FakeMapsServer;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace {

constexpr auto kLoadTimeout = 30s;
constexpr auto kAnswerTimeout = 10s;

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// Wraps the page's two functions so that each call is reported with its
// arguments exactly as they arrived, the time it ran and, for move_pos,
// where the marker and the line are afterwards:
//   resizeWindow: "x|y|ms"
//   move_pos:     "lat|lng|ms|markerLat,markerLng|lat,lng;lat,lng;..."
const char kWrapPage[] = R"((function () {
    var moved = move_pos, resized = resizeWindow;
    window.move_pos = function (lat, lng) {
        var at = Date.now();
        var result = moved(lat, lng);
        var s = fakeMaps.state();
        fakeMaps.report('page-call', 'move_pos', [lat, lng, at, s.marker.position.join(','),
            s.polyline.path.map(function (p) { return p.join(','); }).join(';')].join('|'));
        return result;
    };
    window.resizeWindow = function (x, y) {
        fakeMaps.report('page-call', 'resizeWindow', [x, y, Date.now()].join('|'));
        return resized(x, y);
    };
    return 'wrapped';
})())";

struct PageCall {
    std::string function;
    std::vector<std::string> fields;
    long seq = 0;

    std::string Text() const
    {
        std::string text = function + "(";
        for (std::size_t i = 0; i < fields.size() && i < 2; ++i)
            text += (i ? ", " : "") + fields[i];
        return text + ")";
    }
};

struct Position {
    std::string latitude;
    std::string longitude;
};

// The latitude and longitude columns of the fixture's CSV, in order.
std::vector<Position> FixturePositions(const std::string& recording)
{
    std::string csv = testsupport::FixturePath(recording);
    csv = csv.substr(0, csv.rfind('.')) + ".csv";
    std::ifstream in(csv);
    std::string line;
    std::vector<Position> positions;
    if (!std::getline(in, line))
        return positions;
    const std::vector<std::string> header = Split(line, ',');
    const auto column = [&](const char* name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const std::size_t lat = column("latitude"), lng = column("longitude");
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = Split(line, ',');
        if (lat < cells.size() && lng < cells.size())
            positions.push_back({cells[lat], cells[lng]});
    }
    return positions;
}

// The page keeps positions rounded to four decimals.
// Parsed as the C locale reads it, whatever the process's locale.
double Number(const std::string& text)
{
    double value = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

double Rounded(const std::string& degrees)
{
    return std::round(Number(degrees) * 10000.0) / 10000.0;
}

bool SamePoint(const std::string& point, const Position& position)
{
    const std::vector<std::string> parts = Split(point, ',');
    return parts.size() == 2 && std::abs(Number(parts[0]) - Rounded(position.latitude)) < 1e-9 &&
           std::abs(Number(parts[1]) - Rounded(position.longitude)) < 1e-9;
}

// The engine's web processes started by this process (the map's page).
std::vector<pid_t> WebProcesses()
{
    return desktop::ChildrenOf(::getpid(), "WebKitWebProces");
}

// Standard error into a file while it lives.
class StderrCapture {
public:
    StderrCapture() : path_("/tmp/orvana-map-stderr-" + std::to_string(::getpid()))
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path_.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture()
    {
        Restore();
        std::remove(path_.c_str());
    }
    std::string Text()
    {
        std::fflush(stderr);
        std::ifstream in(path_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }

private:
    std::string path_;
    int saved_ = -1;
};

class MapWindowTest : public playertest::PlayerWindowTest {
protected:
    static void SetUpTestSuite()
    {
        server_ = new FakeMapsServer;
        started_ = server_->Start();
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    // The map page the window is to show: "google" (with the fake maps
    // script) or "osm" (Leaflet, tiles from the fake's tile server).
    virtual std::string Provider() const { return "google"; }

    void SetUp() override
    {
        ASSERT_TRUE(started_) << "the fake maps server did not start";
        // Read by the map window when it builds its page.
        ::setenv("ORVANA_MAPS_SERVER", server_->Origin().c_str(), 1);
        ::setenv("ORVANA_MAPS_PROVIDER", Provider().c_str(), 1);
        ::setenv("ORVANA_MAPS_TILE_SERVER", server_->TileTemplate().c_str(), 1);
        const std::size_t loadedBefore = server_->ReportsOf("loaded").size();
        PlayerWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        map_ = dynamic_cast<wxMapFrame*>(hub_.mapWindow);
        ASSERT_NE(map_, nullptr);
        ASSERT_EQ(hub_.mapWindow->GetWebView(), map_->GetWebView());
        if (Provider() == "osm") {
            ASSERT_TRUE(PumpUntil([&] { return map_->IsPageReady(); }, kLoadTimeout));
            // The page reports through a stand-in of the fake's reports.
            std::string error;
            ASSERT_EQ(testsupport::EvaluateScript(map_->GetWebView(), testsupport::LeafletPageReporter(*server_),
                                                  kAnswerTimeout, &error),
                      std::optional<std::string>("ready"))
                << error;
        }
        page_ = testsupport::WaitForLoadedPage(*server_, loadedBefore, kLoadTimeout);
        ASSERT_FALSE(page_.empty()) << "the map page never loaded";
        ASSERT_TRUE(PumpUntil([&] { return map_->IsPageReady(); }, kAnswerTimeout));
        // The start-up calls are through before the page is wrapped.
        Pump(300ms);
        std::string error;
        ASSERT_EQ(testsupport::EvaluateInPage(map_->GetWebView(), *server_, page_, kWrapPage, kAnswerTimeout, &error),
                  std::optional<std::string>("wrapped"))
            << error;
        startCalls_ = server_->ReportsOf("page", page_);
        server_->ClearReports();
    }

    void TearDown() override
    {
        server_->SetReportHandler(nullptr);
        PlayerWindowTest::TearDown();
    }

    std::vector<PageCall> PageCalls() const
    {
        std::vector<PageCall> calls;
        for (const FakeMapsReport& report : server_->ReportsOf("page-call", page_))
            calls.push_back({report.tag, Split(report.body, '|'), report.seq});
        return calls;
    }

    std::string CallsText() const
    {
        std::string text;
        for (const PageCall& call : PageCalls())
            text += call.Text() + " ";
        return text.empty() ? "(no calls)" : text;
    }

    // Waits until the page has had `count` calls; false on time-out.
    bool WaitCalls(std::size_t count, std::chrono::milliseconds timeout = kAnswerTimeout)
    {
        return PumpUntil([&] { return PageCalls().size() >= count; }, timeout);
    }

    std::string Eval(const std::string& expression)
    {
        std::string error;
        const auto value =
            testsupport::EvaluateInPage(map_->GetWebView(), *server_, page_, expression, kAnswerTimeout, &error);
        EXPECT_TRUE(value.has_value()) << expression << ": " << error;
        return value.value_or("<none>");
    }

    // Moves the map window and waits until the window system has it there.
    void MoveMap(const wxPoint& to)
    {
        map_->Move(to);
        ASSERT_TRUE(PumpUntil([&] { return map_->GetScreenPosition() == to; }, 3s))
            << "map at " << Text(map_->GetScreenPosition()) << ", expected " << Text(to);
        Pump(50ms);
    }

    // Plays a fixture recording and checks that the page's marker and line
    // go through its first `reached` positions in order; prints the delay
    // from the player handling each position to the page's move_pos running.
    void PlayAndFollow(const std::string& recording, std::size_t reached);
    // Kills the web process while a recording plays: the page comes back,
    // is told the size and the position, and follows on; five times in a
    // row; then a crash loop ends in one log line.
    void SurviveWebProcessEnds();
    // Clicks links in the page with the real pointer: a web link reaches the
    // desktop's browser (a script of the test's own, first on PATH as
    // xdg-open) and the page stays; other links and script-opened windows
    // go nowhere.
    void ClickLinks();
    // Sizes the window to a table of sizes and checks each report to the page.
    void ResizeAndReport();
    // Plays a recording under a locale with a decimal comma (skips when none
    // is installed) and checks the numbers the page gets.
    void FollowUnderADecimalComma();

    static FakeMapsServer* server_;
    static bool started_;
    wxMapFrame* map_ = nullptr;
    std::string page_;
    // The calls the page had from its load until the test began.
    std::vector<FakeMapsReport> startCalls_;
};

FakeMapsServer* MapWindowTest::server_ = nullptr;
bool MapWindowTest::started_ = false;

struct SizeCase {
    int w, h;
    const char* width;
    const char* height;
};

void MapWindowTest::ResizeAndReport()
{
    const SizeCase cases[] = {
        {700, 500, "655", "405"},
        {45, 300, "1", "205"},  // narrower than 46
        {600, 96, "555", "1"},
        {40, 90, "1", "1"},
        {490, 330, "445", "235"},
    };
    wxWebView* view = map_->GetWebView();
    const wxPoint at = view->GetPosition();
    // Where the skin puts the web view.
    EXPECT_EQ(Text(at), "11,32");
    for (const SizeCase& row : cases) {
        SCOPED_TRACE(std::to_string(row.w) + "x" + std::to_string(row.h));
        server_->ClearReports();
        map_->SetSize(row.w, row.h);
        ASSERT_TRUE(PumpUntil([&] { return map_->GetSize() == wxSize(row.w, row.h); }, 3s))
            << "map is " << map_->GetSize().x << "x" << map_->GetSize().y;
        ASSERT_TRUE(WaitCalls(2)) << CallsText();
        Pump(300ms);
        const std::vector<PageCall> calls = PageCalls();
        ASSERT_EQ(calls.size(), 2u) << CallsText();
        EXPECT_EQ(calls[0].Text(), std::string("resizeWindow(") + row.width + ", " + row.height + ")");
        // The current position again; nothing plays, so the default one.
        EXPECT_EQ(calls[1].Text(), "move_pos(10.775000, 106.693333)");
        EXPECT_EQ(view->GetPosition(), at);
        EXPECT_EQ(view->GetSize(), wxSize(row.w - 22, row.h - at.y - 38))
            << "web view " << view->GetSize().x << "x" << view->GetSize().y;
    }
}

void MapWindowTest::PlayAndFollow(const std::string& recording, std::size_t reached)
{
    std::vector<Position> expected = FixturePositions(recording);
    ASSERT_GE(expected.size(), reached) << "too few positions beside " << recording;
    expected.resize(reached);

    std::mutex mutex;
    std::vector<std::int64_t> handled;
    std::vector<std::int64_t> arrived;
    const auto onPosition = [&](wxCommandEvent& event) {
        std::lock_guard<std::mutex> lock(mutex);
        handled.push_back(NowMs());
        event.Skip();
    };
    player_->Bind(wxEVT_GPS_POSITION, onPosition);
    // Both handlers refer to this function's locals: they go with it, also
    // when an assertion ends it early.
    struct Unhook {
        std::function<void()> undo;
        ~Unhook() { undo(); }
    } unhook{[&] {
        player_->Unbind(wxEVT_GPS_POSITION, onPosition);
        server_->SetReportHandler(nullptr);
    }};
    server_->SetReportHandler([&](const FakeMapsReport& report) {
        if (report.kind == "page-call" && report.tag == "move_pos") {
            std::lock_guard<std::mutex> lock(mutex);
            arrived.push_back(NowMs());
        }
    });
    server_->ClearReports();

    OpenFixture(recording);
    const Position& last = expected.back();
    const auto reachedLast = [&] {
        for (const PageCall& call : PageCalls())
            if (call.function == "move_pos" && call.fields.size() > 1 && call.fields[0] == last.latitude &&
                call.fields[1] == last.longitude)
                return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil(reachedLast, std::chrono::seconds(expected.size() + 10)))
        << "the page never got the last position; calls: " << CallsText();
    // Keep the page where it is while the calls are read.
    Engine()->Pause();
    Pump(300ms);

    std::vector<PageCall> moves;
    for (const PageCall& call : PageCalls()) {
        if (call.function == "move_pos")
            moves.push_back(call);
    }
    // Every position the player handled reached the page.
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(moves.size(), handled.size());
    }

    // A transport stream's records come from a pass that begins with the
    // first frame: the page is told the default position at the open, as
    // for a recording without records, and record 0's once they are in.
    const bool stream = recording.size() > 3 && recording.compare(recording.size() - 3, 3, ".ts") == 0;
    const Position defaultPosition{"10.775000", "106.693333"};
    std::vector<Position> linePoints = expected;
    std::size_t first = 0;
    if (stream) {
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves[0].fields[0] + " " + moves[0].fields[1],
                  defaultPosition.latitude + " " + defaultPosition.longitude)
            << "first call " << moves[0].Text();
        // (The fixture's drive happens to start there too.)
        first = 1;
        linePoints.insert(linePoints.begin(), defaultPosition);
    }

    // The positions the page was given, repeats folded, up to the last
    // record: the recording's, all of them, in order.
    std::vector<std::string> given;
    std::size_t lengthAtFirst = 0, lengthAtLast = 0;
    for (std::size_t i = first; i < moves.size(); ++i) {
        const PageCall& call = moves[i];
        ASSERT_EQ(call.fields.size(), 5u) << call.Text();
        const std::string position = call.fields[0] + " " + call.fields[1];
        if (given.empty() || given.back() != position)
            given.push_back(position);
        const Position sent{call.fields[0], call.fields[1]};
        // The marker sits on the position given, and the line ends there.
        EXPECT_TRUE(SamePoint(call.fields[3], sent)) << "marker at " << call.fields[3] << " after " << call.Text();
        const std::vector<std::string> path = Split(call.fields[4], ';');
        ASSERT_FALSE(path.empty()) << "no line after " << call.Text();
        EXPECT_TRUE(SamePoint(path.back(), sent)) << "line ends at " << path.back() << " after " << call.Text();
        // Each point of the line is one of the recording's, in its order.
        std::size_t next = 0;
        for (const std::string& point : path) {
            while (next < linePoints.size() && !SamePoint(point, linePoints[next]))
                ++next;
            EXPECT_LT(next, linePoints.size()) << "line point " << point << " is no position of the recording, or "
                                               << "out of order: " << call.fields[4];
        }
        if (i == first)
            lengthAtFirst = path.size();
        lengthAtLast = path.size();
        if (call.fields[0] == last.latitude && call.fields[1] == last.longitude)
            break;
    }
    std::vector<std::string> wanted;
    for (const Position& position : expected)
        wanted.push_back(position.latitude + " " + position.longitude);
    EXPECT_EQ(given, wanted);
    EXPECT_GT(lengthAtLast, lengthAtFirst) << "the line did not grow";
    EXPECT_EQ(Eval("JSON.stringify(fakeMaps.state().errors)"), "[]");

    // The delay from the player handling a position to the page running
    // move_pos with it (the page's clock), and to the fake's report of it.
    std::vector<std::int64_t> toPage, toServer;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (std::size_t i = 0; i < moves.size() && i < handled.size(); ++i) {
            toPage.push_back(std::stoll(moves[i].fields[2]) - handled[i]);
            if (i < arrived.size())
                toServer.push_back(arrived[i] - handled[i]);
        }
    }
    const auto print = [&](const char* what, std::vector<std::int64_t> ms) {
        if (ms.empty())
            return;
        std::sort(ms.begin(), ms.end());
        std::printf("[ delay    ] %s, %s: median %lld ms, worst %lld ms over %zu positions\n", recording.c_str(), what,
                    static_cast<long long>(ms[ms.size() / 2]), static_cast<long long>(ms.back()), ms.size());
    };
    print("position handled -> page's move_pos runs", toPage);
    print("position handled -> fake server has the page's report", toServer);
}

TEST_F(MapWindowTest, AResizeReportsTheViewSizeThenThePositionAndSizesTheWebView)
{
    ResizeAndReport();
}

// An MP4 record is shown when playback enters the second that it starts,
// so the last of the ten, which starts none, never is.
TEST_F(MapWindowTest, APlayedMp4MovesTheCarThroughItsPositions)
{
    PlayAndFollow("drive_moov_last.mp4", 9);
}

// A transport stream shows the record at its share of the position.
TEST_F(MapWindowTest, APlayedTransportStreamMovesTheCarThroughItsPositions)
{
    PlayAndFollow("drive.ts", 10);
}

// A locale whose decimal separator is a comma, set for LC_NUMERIC; empty
// when none is installed.
std::string DecimalCommaLocale()
{
    FILE* list = ::popen("locale -a 2>/dev/null", "r");
    if (!list)
        return {};
    std::vector<std::string> names;
    char line[256];
    while (std::fgets(line, sizeof line, list)) {
        std::string name = line;
        name.erase(name.find_last_not_of("\r\n") + 1);
        names.push_back(name);
    }
    ::pclose(list);
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (const std::string& name : names) {
        if (std::setlocale(LC_NUMERIC, name.c_str()) && std::string(std::localeconv()->decimal_point) == ",")
            return name;
    }
    std::setlocale(LC_NUMERIC, before.c_str());
    return {};
}

void MapWindowTest::FollowUnderADecimalComma()
{
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const std::string locale = DecimalCommaLocale();
    if (locale.empty())
        GTEST_SKIP() << "no locale with a decimal comma is installed (locale -a); the player's numbers under one "
                        "are not checked here";
    SCOPED_TRACE("LC_NUMERIC=" + locale);
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_EQ(std::string(probe), "1,5") << "the locale is not in effect";
    PlayAndFollow("drive_moov_last.mp4", 9);
    server_->ClearReports();
    map_->SetSize(500, 340);
    EXPECT_TRUE(WaitCalls(2)) << CallsText();
    std::setlocale(LC_NUMERIC, before.c_str());
    const std::vector<PageCall> calls = PageCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].Text(), "resizeWindow(455, 245)");
    EXPECT_EQ(calls[1].Text(), "move_pos(10.775715, 106.694055)");
}

TEST_F(MapWindowTest, ADecimalCommaLocaleChangesNoNumberThePageGets)
{
    FollowUnderADecimalComma();
}

// The folder's drive reaches the page as one track once its recordings are
// read, and a click near one of its points opens that recording there.
TEST_F(MapWindowTest, ThePlayingDrivesTrackReachesThePageAndAPickOpensThatPlace)
{
    player_->SetFolder(ORVANA_FIXTURES_DIR);
    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(WaitPlayingPast(300));
    const drives::FolderDrives* folder = player_->GetDrives();
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return folder->Done(); }, 30s)) << folder->Arrived() << " of " << folder->Total();
    drives::DriveTrack drive;
    ASSERT_TRUE(drives::TrackOfDriveHolding(*folder, "drive_moov_last.mp4", &drive));
    const auto longest = std::find(drive.names.begin(), drive.names.end(), "drive_40s.ts");
    ASSERT_NE(longest, drive.names.end()) << "drive_40s.ts is in another drive";
    const int index = static_cast<int>(longest - drive.names.begin());

    // Sent at most half a second after the last arrival.
    ASSERT_TRUE(PumpUntil([&] { return Eval("String(track_points.length)") != "0"; }, kAnswerTimeout));
    // Every recording of the drive with fixes has points on the page, and
    // no other index.
    std::set<int> expected(drive.recordingOfPoint.begin(), drive.recordingOfPoint.end());
    std::set<int> shown;
    for (const std::string& cell :
         Split(Eval("track_points.map(function (p) { return p[3]; }).join(',')"), ','))
        shown.insert(std::stoi(cell));
    EXPECT_EQ(shown, expected);

    // The 40 s stream's last points lie where no shorter recording goes.
    const std::string ms = Eval("(function () {"
                                "  var p = track_points.filter(function (q) { return q[3] === " +
                                std::to_string(index) +
                                "; });"
                                "  var q = p[p.length - 1]; track_pick(q[0], q[1]); return String(q[4]);"
                                "})()");
    const std::int64_t wanted = std::stoll(ms);
    EXPECT_GT(wanted, 30000);
    ASSERT_TRUE(PumpUntil([&] { return player_->GetCurrentName() == "drive_40s.ts"; }, kAnswerTimeout))
        << player_->GetCurrentName();
    ASSERT_TRUE(PumpUntil([&] { return Engine()->GetTime() >= wanted - 1500; }, kAnswerTimeout))
        << "at " << Engine()->GetTime() << " ms, wanted " << wanted;
    EXPECT_TRUE(messages_.empty());
}

TEST_F(MapWindowTest, AfterPlayingAResizeSendsTheCurrentPosition)
{
    // A stream: its records carry their hemispheres, so the numbers are negative.
    const std::vector<Position> expected = FixturePositions("south_west.ts");
    ASSERT_GE(expected.size(), 3u);
    OpenFixture("south_west.ts");
    ASSERT_TRUE(PumpUntil(
        [&] {
            const std::vector<PageCall> calls = PageCalls();
            return !calls.empty() && calls.back().function == "move_pos" && calls.back().fields.size() > 1 &&
                   calls.back().fields[0] == expected[2].latitude;
        },
        15s))
        << CallsText();
    Engine()->Pause();
    ASSERT_TRUE(WaitState(STATE_PAUSED));
    Pump(300ms);
    const std::vector<PageCall> before = PageCalls();
    ASSERT_FALSE(before.empty());
    const std::string current = before.back().Text();

    server_->ClearReports();
    map_->SetSize(520, 350);
    ASSERT_TRUE(WaitCalls(2)) << CallsText();
    Pump(200ms);
    const std::vector<PageCall> calls = PageCalls();
    ASSERT_EQ(calls.size(), 2u) << CallsText();
    EXPECT_EQ(calls[0].Text(), "resizeWindow(475, 255)");
    EXPECT_EQ(calls[1].Text(), current);
    EXPECT_EQ(calls[1].fields[0].front(), '-') << "south and west are negative";
}

TEST_F(MapWindowTest, AButtonReleaseDocksWithinTenPixels)
{
    // Clear of the screen edges, so every test position is reachable.
    player_->Move(800, 400);
    ASSERT_TRUE(PumpUntil([&] { return player_->GetScreenPosition() == wxPoint(800, 400); }, 3s));
    const wxRect player = player_->GetScreenRect();
    const int mw = map_->GetSize().x, mh = map_->GetSize().y;
    const int spanEnd = player.y + player.height - 30;
    struct Row {
        const char* label;
        int gap;  // the map's right edge minus the player's left edge
        int top;
        bool docks;
    };
    const Row rows[] = {
        {"right edge 10 short", -10, player.y + 50, true},
        {"right edge 10 past", 10, player.y + 50, true},
        {"right edge 11 short", -11, player.y + 50, false},
        {"right edge 11 past", 11, player.y + 50, false},
        {"top on the span's end", 0, spanEnd, true},
        {"top below the span", 0, spanEnd + 1, false},
        {"bottom line on the player's top", 0, player.y - mh + 30, true},
        {"bottom line above the player", 0, player.y - mh + 29, false},
    };
    const wxEventType releases[] = {wxEVT_LEFT_UP, wxEVT_MIDDLE_UP, wxEVT_RIGHT_UP};
    int n = 0;
    for (const Row& row : rows) {
        const wxEventType release = releases[n++ % 3];
        SCOPED_TRACE(std::string(row.label) + ", button " + std::to_string(n % 3));
        const wxPoint at(player.x + row.gap - mw, row.top);
        MoveMap(at);
        if (HasFatalFailure())
            return;
        map_->SetAttached(!row.docks);
        // Moving the pointer releases nothing.
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetEventObject(map_);
        map_->GetEventHandler()->ProcessEvent(motion);
        Pump(50ms);
        EXPECT_EQ(map_->IsAttached(), !row.docks);
        EXPECT_EQ(map_->GetScreenPosition(), at);

        wxMouseEvent up(release);
        up.SetEventObject(map_);
        map_->GetEventHandler()->ProcessEvent(up);
        EXPECT_EQ(map_->IsAttached(), row.docks);
        const wxPoint expected = row.docks ? wxPoint(player.x - mw + 6, at.y) : at;
        EXPECT_TRUE(PumpUntil([&] { return map_->GetScreenPosition() == expected; }, 2s))
            << "map at " << Text(map_->GetScreenPosition()) << ", expected " << Text(expected);
    }
}

TEST_F(MapWindowTest, TheCloseAndMinimizeBoxesHideTheWindowBehindTheMapOnButton)
{
    // Clear of the list, whose lower rows lie over the map's title strip.
    MoveMap(wxPoint(60, 860));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(player_->Controls().btnMapOff->IsShown());
    ASSERT_FALSE(player_->Controls().btnMapOn->IsShown());
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "close box" : "minimize box");
        wxWindow* box = close ? map_->GetCloseBox() : map_->GetMinimizeBox();
        ASSERT_NE(box, nullptr);
        Click(box);
        ASSERT_TRUE(PumpUntil([&] { return !map_->IsShown(); }, 2s));
        EXPECT_FALSE(map_->IsIconized());
        EXPECT_TRUE(player_->Controls().btnMapOn->IsShown());
        EXPECT_FALSE(player_->Controls().btnMapOff->IsShown());
        EXPECT_TRUE(player_->IsShown());
        EXPECT_TRUE(hub_.listWindow->GetFrame()->IsShown());
        // The player's map-on button brings it back.
        Click(player_->Controls().btnMapOn);
        ASSERT_TRUE(PumpUntil([&] { return map_->IsShownOnScreen(); }, 2s));
        EXPECT_TRUE(player_->Controls().btnMapOff->IsShown());
        EXPECT_FALSE(player_->Controls().btnMapOn->IsShown());
        Pump(300ms);
    }

    // Switched off by the player, then shown by other means: the close box
    // changes no button.
    Click(player_->Controls().btnMapOff);
    ASSERT_TRUE(PumpUntil([&] { return !map_->IsShown(); }, 2s));
    ASSERT_TRUE(player_->Controls().btnMapOn->IsShown());
    map_->Show();
    ASSERT_TRUE(PumpUntil([&] { return map_->IsShownOnScreen(); }, 2s));
    Pump(200ms);
    Click(map_->GetCloseBox());
    ASSERT_TRUE(PumpUntil([&] { return !map_->IsShown(); }, 2s));
    EXPECT_TRUE(player_->Controls().btnMapOn->IsShown());
    EXPECT_FALSE(player_->Controls().btnMapOff->IsShown());
}

TEST_F(MapWindowTest, StartUpPlacesItUnderTheListBelowTheOtherWindows)
{
    wxWindow* list = hub_.listWindow->GetFrame();
    const wxPoint player = player_->GetScreenPosition();
    const wxPoint expected(player.x - map_->GetSize().x + 8, player.y + list->GetSize().y - 30);
    EXPECT_EQ(map_->GetScreenPosition(), expected)
        << "map at " << Text(map_->GetScreenPosition()) << ", expected " << Text(expected);
    EXPECT_TRUE(map_->IsPlaced());
    EXPECT_TRUE(map_->IsAttached());
    EXPECT_EQ(map_->GetSize(), wxSize(490, 330));

    // With no window manager, the stacking of the top-level windows themselves.
    const int mapIndex = desktop::RootStackIndex(map_), listIndex = desktop::RootStackIndex(list),
              playerIndex = desktop::RootStackIndex(player_);
    ASSERT_GE(mapIndex, 0);
    EXPECT_LT(mapIndex, listIndex) << "the map is above the list";
    EXPECT_LT(listIndex, playerIndex) << "the list is above the player";
}

// The same window with the OpenStreetMap page.
class OsmMapWindowTest : public MapWindowTest {
protected:
    std::string Provider() const override { return "osm"; }
};

TEST_F(OsmMapWindowTest, ShowsTheOpenStreetMapPageAndAsksForTilesAsTheViewer)
{
    EXPECT_EQ(Eval("typeof L === 'object' && typeof google"), "undefined");
    EXPECT_EQ(Eval("map.getZoom()"), "13");
    // Start-up's move_pos has put the car on the default position.
    EXPECT_EQ(Eval("JSON.stringify(fakeMaps.state().marker.position)"), "[10.775,106.6933]");
    // Elsewhere, other tiles.
    map_->CallPage("move_pos", {"10.900000", "106.900000"});
    ASSERT_TRUE(PumpUntil([&] { return !server_->TileRequests().empty(); }, kLoadTimeout));
    bool named = false;
    for (const testsupport::FakeMapsRequest& request : server_->Requests())
        if (request.target.rfind("/tiles/", 0) == 0)
            named = request.userAgent.find(std::string("Orvana/") + ORVANA_VERSION) != std::string::npos;
    EXPECT_TRUE(named) << "the tile requests do not name the viewer";
    // Nothing was asked of the Google maps server.
    for (const testsupport::FakeMapsRequest& request : server_->Requests())
        EXPECT_NE(request.target.rfind("/maps/api/js", 0), 0u) << request.target;
}

TEST_F(OsmMapWindowTest, AResizeReportsTheViewSizeThenThePosition)
{
    ResizeAndReport();
    // Leaflet was told: the map fills its new size.
    EXPECT_EQ(Eval("map.getSize().x === document.getElementById('map_canvas').clientWidth && "
                   "map.getSize().y === document.getElementById('map_canvas').clientHeight"),
              "true");
}

TEST_F(OsmMapWindowTest, APlayedMp4MovesTheCarThroughItsPositions)
{
    PlayAndFollow("drive_moov_last.mp4", 9);
}

TEST_F(OsmMapWindowTest, APlayedTransportStreamMovesTheCarThroughItsPositions)
{
    PlayAndFollow("drive.ts", 10);
}

TEST_F(OsmMapWindowTest, ADecimalCommaLocaleChangesNoNumberThePageGets)
{
    FollowUnderADecimalComma();
}

void MapWindowTest::SurviveWebProcessEnds()
{
    OpenFixture("drive.ts");
    ASSERT_TRUE(WaitPlayingPast(0));
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        const std::vector<pid_t> before = WebProcesses();
        ASSERT_EQ(before.size(), 1u) << "the map's web process is not among this process's children";
        const auto killed = std::chrono::steady_clock::now();
        ASSERT_EQ(::kill(before[0], SIGKILL), 0);
        ASSERT_TRUE(PumpUntil([&] { return map_->GetPageReloads() == round && map_->IsPageReady(); }, 5s))
            << "reloads " << map_->GetPageReloads();
        const auto ready = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
        std::printf("[ recovery ] kill %d: page ready again after %lld ms\n", round, static_cast<long long>(ready.count()));
        // Well inside the five seconds the crash-loop rule counts over; a
        // loaded machine (a build beside the tests) takes up to about 2 s.
        EXPECT_LE(ready.count(), 4000);
        const std::vector<pid_t> after = WebProcesses();
        ASSERT_EQ(after.size(), 1u);
        EXPECT_NE(after[0], before[0]);
        if (Provider() == "osm") {
            std::string error;
            ASSERT_EQ(testsupport::EvaluateScript(map_->GetWebView(), testsupport::LeafletPageReporter(*server_),
                                                  kAnswerTimeout, &error),
                      std::optional<std::string>("ready"))
                << error;
            // Told its size: Leaflet's map fills the view.
            EXPECT_EQ(testsupport::EvaluateScript(map_->GetWebView(),
                                                  "map.getSize().x === document.getElementById('map_canvas')."
                                                  "clientWidth && map.getSize().x > 100",
                                                  kAnswerTimeout),
                      std::optional<std::string>("true"));
        } else {
            // The new page's first calls: the size, then the position.
            std::vector<FakeMapsReport> calls;
            ASSERT_TRUE(PumpUntil(
                [&] {
                    const std::vector<FakeMapsReport> loaded = server_->ReportsOf("loaded");
                    if (loaded.empty())
                        return false;
                    calls = server_->ReportsOf("page", loaded.back().page);
                    return calls.size() >= 2;
                },
                kAnswerTimeout));
            EXPECT_EQ(calls[0].tag, "resizeWindow");
            EXPECT_EQ(calls[0].body, R"(["445","235"])");
            EXPECT_EQ(calls[1].tag, "move_pos");
        }
        // And it follows on: the car moves on the new page.
        const auto marker = [&] {
            return testsupport::EvaluateScript(map_->GetWebView(),
                                               Provider() == "osm" ? "marker.getLatLng().lat + ',' + marker.getLatLng().lng"
                                                                   : "fakeMaps.state().marker.position.join(',')",
                                               kAnswerTimeout)
                .value_or("");
        };
        const std::string first = marker();
        EXPECT_TRUE(PumpUntil([&] { return marker() != first; }, 5s)) << "the car stays at " << first;
        // Kills this far apart are no crash loop.
        Pump(2s);
        // Enough of the drive left for the next round.
        if (Engine()->GetTime() > 5000) {
            OpenFixture("drive.ts");
            ASSERT_TRUE(WaitPlayingPast(0));
        }
    }
    EXPECT_FALSE(map_->HasGivenUpReloading());

    // A process that ends again and again, within a second of its start:
    // given up after a few, with one line. (Each is let live until its page
    // is ready, 400 to 1200 ms: the engine itself aborts when its process
    // dies before it has told its process id, which takes longer on a
    // loaded machine.)
    StderrCapture captured;
    pid_t last = 0;
    int kills = 0;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!map_->HasGivenUpReloading() && std::chrono::steady_clock::now() < deadline) {
        for (const pid_t pid : WebProcesses()) {
            if (pid != last) {
                Pump(400ms);
                PumpUntil([&] { return map_->IsPageReady(); }, 800ms);
                ::kill(pid, SIGKILL);
                last = pid;
                ++kills;
            }
        }
        Pump(20ms);
    }
    Pump(500ms);
    const std::string text = captured.Text();
    captured.Restore();
    EXPECT_TRUE(map_->HasGivenUpReloading());
    EXPECT_LE(kills, 4);
    EXPECT_EQ(WebProcesses().size(), 0u) << "loaded again after giving up";
    std::size_t lines = 0;
    for (auto at = text.find("the map's web process keeps ending"); at != std::string::npos;
         at = text.find("the map's web process keeps ending", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << text;
    // The viewer goes on without the map.
    EXPECT_TRUE(player_->IsShown());
}

TEST_F(MapWindowTest, AnEndedWebProcessLoadsThePageAgain)
{
    SurviveWebProcessEnds();
}

TEST_F(OsmMapWindowTest, AnEndedWebProcessLoadsThePageAgain)
{
    SurviveWebProcessEnds();
}

void MapWindowTest::ClickLinks()
{
    // The desktop's browser: records what it was asked to open.
    const std::string folder = "/tmp/orvana-browser-" + std::to_string(::getpid());
    const std::string opened = folder + "/opened.txt";
    ::mkdir(folder.c_str(), 0700);
    {
        std::ofstream script(folder + "/xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
    }
    ::chmod((folder + "/xdg-open").c_str(), 0700);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (folder + ":" + path).c_str(), 1);
    struct Cleanup {
        std::string folder, path;
        ~Cleanup()
        {
            ::setenv("PATH", path.c_str(), 1);
            std::remove((folder + "/opened.txt").c_str());
            std::remove((folder + "/xdg-open").c_str());
            ::rmdir(folder.c_str());
        }
    } cleanup{folder, path};
    const auto openedText = [&] {
        std::ifstream in(opened);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };

    wxWebView* view = map_->GetWebView();
    const auto eval = [&](const std::string& expression) {
        return testsupport::EvaluateScript(view, expression, kAnswerTimeout).value_or("<error>");
    };
    // Links of the test's own at the page's top left, over the map.
    ASSERT_EQ(eval("(function () {"
                   "  function add(id, href, target, top) {"
                   "    var a = document.createElement('a'); a.id = id; a.href = href; a.textContent = id;"
                   "    if (target) a.target = target;"
                   "    a.style.cssText = 'position:absolute;left:60px;top:' + top + 'px;z-index:100000;"
                   "background:#fff;padding:4px;font:14px sans-serif';"
                   "    document.body.appendChild(a);"
                   "  }"
                   "  add('web', 'https://example.org/terms', '', 10);"
                   "  add('blank', 'https://example.org/new', '_blank', 40);"
                   "  add('file', 'file:///etc/hostname', '', 70);"
                   "  return 'added'; })()"),
              "added");
    testsupport::Mouse mouse;
    const auto click = [&](const std::string& selector) {
        const std::string at = eval("(function () { var r = document.querySelector(\"" + selector +
                                    "\").getBoundingClientRect(); return Math.round(r.left + r.width / 2) + ',' + "
                                    "Math.round(r.top + r.height / 2); })()");
        const auto comma = at.find(',');
        ASSERT_NE(comma, std::string::npos) << selector << ": " << at;
        mouse.Click(testsupport::Mouse::At(view, std::stoi(at.substr(0, comma)), std::stoi(at.substr(comma + 1))));
    };
    // The page is still the page: its own object and functions are there
    // and the car moves.
    const auto pageStays = [&](const std::string& lat, const std::string& lng) {
        map_->CallPage("move_pos", {lat, lng});
        const std::string marker = Provider() == "osm"
                                       ? "marker.getLatLng().lat + ',' + marker.getLatLng().lng"
                                       : "fakeMaps.state().marker.position.join(',')";
        EXPECT_TRUE(PumpUntil([&] { return eval(marker) == lat.substr(0, 7) + "," + lng.substr(0, 8); }, kAnswerTimeout))
            << eval(marker);
        EXPECT_EQ(eval("document.getElementById('web') !== null"), "true") << "the page was replaced";
        EXPECT_EQ(map_->GetPageReloads(), 0);
    };

    click("#web");
    EXPECT_TRUE(PumpUntil([&] { return openedText() == "https://example.org/terms\n"; }, 5s)) << openedText();
    pageStays("10.8123", "106.7123");

    click("#blank");
    EXPECT_TRUE(PumpUntil([&] { return openedText() == "https://example.org/terms\nhttps://example.org/new\n"; }, 5s))
        << openedText();
    pageStays("10.8234", "106.7234");

    if (Provider() == "osm") {
        click(".leaflet-control-attribution a[href*=copyright]");
        EXPECT_TRUE(PumpUntil([&] { return openedText().find("https://www.openstreetmap.org/copyright\n") !=
                                           std::string::npos; },
                              5s))
            << openedText();
        pageStays("10.8345", "106.7345");
    }

    // Refused: a file link, a window a script opens, a script going away.
    const std::string before = openedText();
    click("#file");
    eval("(window.open('https://example.org/popup'), 1)");
    eval("(setTimeout(function () { location.href = 'https://example.org/away'; }, 0), 1)");
    Pump(1s);
    EXPECT_EQ(openedText(), before);
    pageStays("10.8456", "106.7456");
    EXPECT_EQ(eval("location.href"), "file://" + std::string(ORVANA_BIN_DIR) + "/");
}

TEST_F(MapWindowTest, ALinkGoesToTheBrowserAndTheMapStays)
{
    ClickLinks();
}

TEST_F(OsmMapWindowTest, ALinkGoesToTheBrowserAndTheMapStays)
{
    ClickLinks();
}

}  // namespace

// Started on a recording, the viewer shows the video before the map's web
// engine starts: the view is made once the video has a picture, stays hidden
// (the window's own ground shows) until its page is ready, and the page
// still gets the size first and then the recording's first position.
class MapAfterVideoTest : public MapWindowTest {
protected:
    std::string StartRecording() const override { return testsupport::FixturePath("drive_moov_last.mp4"); }
    void AfterStart() override
    {
        viewAtStart_ = hub_.mapWindow->GetWebView() != nullptr;
        hub_.playerWindow->Bind(wxEVT_IDLE, &MapAfterVideoTest::Watch, this);
    }
    void TearDown() override
    {
        if (player_)
            player_->Unbind(wxEVT_IDLE, &MapAfterVideoTest::Watch, this);
        MapWindowTest::TearDown();
    }
    // At the first idle time after the view appears.
    void Watch(wxIdleEvent& event)
    {
        event.Skip();
        wxWebView* view = hub_.mapWindow->GetWebView();
        if (!view || seen_)
            return;
        seen_ = true;
        unsigned width = 0, height = 0;
        hub_.playerWindow->GetEngine()->GetVideoSize(&width, &height);
        videoWidthThen_ = width;
        shownBeforeReady_ = view->IsShown() && !hub_.mapWindow->IsPageReady();
    }

    bool viewAtStart_ = true;
    bool seen_ = false;
    unsigned videoWidthThen_ = 0;
    bool shownBeforeReady_ = true;
};

TEST_F(MapAfterVideoTest, TheWebViewComesAfterTheFirstPictureAndThePageGetsTheSizeThenThePosition)
{
    EXPECT_FALSE(viewAtStart_) << "the web view was made before the event loop ran";
    ASSERT_TRUE(seen_);
    EXPECT_EQ(videoWidthThen_, 320u) << "the web view was made before the video had a picture";
    EXPECT_FALSE(shownBeforeReady_) << "the empty web view showed before its page was ready";
    EXPECT_TRUE(map_->GetWebView()->IsShown());
    // Placed where the skin puts it.
    EXPECT_EQ(Text(map_->GetWebView()->GetPosition()), "11,32");

    ASSERT_GE(startCalls_.size(), 2u);
    EXPECT_EQ(startCalls_[0].tag, "resizeWindow");
    EXPECT_EQ(startCalls_[0].body, R"(["445","235"])");
    const std::vector<Position> positions = FixturePositions("drive_moov_last.mp4");
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(startCalls_[1].tag, "move_pos");
    EXPECT_NE(startCalls_[1].body.find(positions.front().latitude), std::string::npos) << startCalls_[1].body;
}
