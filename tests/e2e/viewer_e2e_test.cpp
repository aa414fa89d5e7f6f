// A driver's session with the real viewer: put in the card, open a
// recording, watch the car move on the map while the recordings play one
// after another, step, pick from the list and the open dialog, grab
// pictures, close the viewer. Once without and once with a window manager,
// and the drive again under a decimal-comma locale.

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/viewer_session.h"
#include "e2e/viewer_spots.h"

namespace {

using namespace e2e;

// Degrees as the map gets them from the default position 1046.5 / 10641.6.
constexpr ExpectedRecord kDefaultPosition{10.775, 106.693333, 'A'};

struct Recording {
    std::string name, path;
    std::vector<ExpectedRecord> records;
};

std::vector<Recording> ReadCard(const std::string& card)
{
    std::vector<Recording> out;
    const std::string folder = card + "/Camera/normal";
    for (const std::string& file : ListTree(folder)) {
        Recording r;
        r.name = file.substr(1);
        r.path = folder + file;
        r.records = ReadExpectedRecords(card + "/expected/" + r.name + ".csv");
        out.push_back(r);
    }
    return out;
}

bool Near(const MapPosition& p, const ExpectedRecord& r)
{
    return std::abs(p.latitude - r.latitude) < 1e-6 && std::abs(p.longitude - r.longitude) < 1e-6;
}

// Consecutive repeats dropped: the page is told a position again on each
// notification of a transport stream.
std::vector<MapPosition> Distinct(const std::vector<MapPosition>& in)
{
    std::vector<MapPosition> out;
    for (const MapPosition& p : in)
        if (out.empty() || std::abs(out.back().latitude - p.latitude) > 1e-9 ||
            std::abs(out.back().longitude - p.longitude) > 1e-9)
            out.push_back(p);
    return out;
}

std::string OutputFolder(const std::string& test)
{
    ::mkdir(ORVANA_E2E_OUTPUT, 0755);
    const std::string folder = std::string(ORVANA_E2E_OUTPUT) + "/" + test;
    RemoveTree(folder);
    return folder;
}

class ViewerSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        card_ = ReadCard(ORVANA_E2E_CARD);
        ASSERT_EQ(card_.size(), 7u) << "the card from the fixture tool";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        output_ = OutputFolder(name);
    }

    void TearDown() override
    {
        // ORVANA_E2E_KEEP=1 keeps the screenshots of a passing run too.
        const char* keep = std::getenv("ORVANA_E2E_KEEP");
        if (!HasFailure() && !(keep && *keep == '1')) {
            RemoveTree(output_);
            return;
        }
        if (run_) {
            run_->Snapshot("failure");
            std::printf("--- windows, bottom to top ---\n%s", run_->Screen().Describe().c_str());
            std::printf("--- viewer log ---\n%s--- end of log ---\n", run_->Log().c_str());
            std::printf("--- maps server ---\n%s", run_->MapsSummary().c_str());
        }
        std::printf("screenshots of each step and the logs: %s\n", output_.c_str());
    }

    const Recording& Card(int i) const { return card_.at(i); }

    // Started in the card's folder, where the open dialog starts when no
    // memory card is mounted.
    void Start(bool windowManager, const std::string& locale, std::vector<std::string> args)
    {
        run_ = std::make_unique<ViewerRun>();
        RunOptions options;
        options.windowManager = windowManager;
        options.locale = locale;
        options.arguments = std::move(args);
        options.outputDir = output_;
        options.workDir = ORVANA_E2E_CARD "/Camera/normal";
        std::string error;
        ASSERT_TRUE(run_->Start(options, &error)) << error;
    }

    Desktop& Screen() { return run_->Screen(); }

    // libVLC opens a window of its own when it cannot draw into the
    // player's video panel.
    void ExpectNoVideoWindowOfItsOwn()
    {
        for (Window w : Screen().TopLevels())
            EXPECT_EQ(Screen().Title(w).find("VLC"), std::string::npos) << "the video left the player";
    }

    void Click(Window w, Spot s)
    {
        const Rect r = Screen().Geometry(w);
        Screen().Click(r.x + s.x, r.y + s.y);
    }

    // Waits for every record of a recording with a valid fix, in order;
    // returns the index after the last one, or -1.
    long FollowRecording(const Recording& r, size_t from, int perRecordMs = 4000)
    {
        long at = static_cast<long>(from);
        for (const ExpectedRecord& record : r.records) {
            const long found = run_->WaitPosition(record, static_cast<size_t>(at), perRecordMs);
            if (found < 0) {
                // What the map got instead, for the failure.
                std::printf("missing %.6f,%.6f (record %zu of %s) after position %ld; the page got:\n",
                            record.latitude, record.longitude, static_cast<size_t>(&record - r.records.data()),
                            r.path.c_str(), at);
                for (const auto& call : run_->PageCalls()) {
                    std::printf("  page %d #%ld %s", call.page, call.seq, call.function.c_str());
                    for (const std::string& a : call.arguments)
                        std::printf(" %s", a.c_str());
                    std::printf("\n");
                }
                return -1;
            }
            at = found + 1;
        }
        return at;
    }

    // Green pixels of the progress slider's filled part.
    int ProgressFill(Window player)
    {
        const Rect r = Screen().Geometry(player);
        int fill = 0;
        for (int x = kProgressLeft; x < kProgressRight; x += 2) {
            const uint32_t p = Screen().Pixel(r.x + x, r.y + kProgressY);
            if (((p >> 8) & 0xff) > 180 && ((p >> 16) & 0xff) < 200)
                ++fill;
        }
        return fill;
    }

    uint32_t ClockLook(Window player)
    {
        const Rect r = Screen().Geometry(player);
        return Screen().MeanColour({r.x + kClock.x, r.y + kClock.y, kClock.width, kClock.height});
    }

    std::vector<std::string> Captures()
    {
        std::vector<std::string> out;
        for (const std::string& f : ListTree(run_->Home()))
            if (f.size() > 4 && f.compare(f.size() - 4, 4, ".PNG") == 0)
                out.push_back(f);
        return out;
    }

    std::vector<Recording> card_;
    std::string output_;
    std::unique_ptr<ViewerRun> run_;
};

class DriveThroughTheCard : public ViewerSession, public ::testing::WithParamInterface<bool> {};

TEST_P(DriveThroughTheCard, AsADriverDoes)
{
    const bool wm = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(wm, "", {Card(0).path}));

    // ---- start-up: the windows, their places and their stacking ----
    const Window player = Screen().WaitForTitle(kPlayerTitle, 30000);
    ASSERT_NE(player, 0u) << "no player window";
    const Window list = Screen().WaitForSize(490, 303, 10000);
    const Window map = Screen().WaitForSize(490, 330, 10000);
    ASSERT_NE(list, 0u) << "no list window";
    ASSERT_NE(map, 0u) << "no map window";
    SleepMs(300);
    run_->Snapshot("start");
    const int screenW = 1600, screenH = 1200;
    const Rect p = Screen().Geometry(player), l = Screen().Geometry(list), m = Screen().Geometry(map);
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(p.height, 603);
    EXPECT_EQ(p.x, (screenW - 720) / 2 + 245);
    EXPECT_EQ(p.y, (screenH - 603) / 2);
    EXPECT_EQ(l.x, p.x - 490 + 8) << "the list at the player's left edge";
    EXPECT_EQ(l.y, p.y);
    EXPECT_EQ(m.x, p.x - 490 + 8) << "the map under the list";
    EXPECT_EQ(m.y, p.y + 303 - 30);
    EXPECT_EQ(Screen().Title(list), "");
    EXPECT_EQ(Screen().Title(map), "");
    if (wm) {
        // A window manager stacks the windows it takes on as it likes
        // (openbox puts each new one on top); the first click on the player
        // puts the set in order.
        Click(player, {400, 590});
        SleepMs(300);
    }
    std::vector<Window> stack = Screen().TopLevels();
    const auto place = [&](Window w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
    EXPECT_LT(place(map), place(list));
    EXPECT_LT(place(list), place(player));
    EXPECT_EQ(stack.back(), player) << "the player on top";
    EXPECT_EQ(Screen().ProcessOf(player), run_->Viewer().Pid());

    // ---- the map page: its size, then the car along the first drive ----
    ASSERT_GE(run_->WaitPosition(Card(0).records[0], 0, 20000), 0) << "the first position did not reach the map";
    {
        const auto calls = run_->PageCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().function, "resizeWindow") << "the page is sized before the car moves";
        ASSERT_EQ(calls.front().arguments.size(), 2u);
        EXPECT_EQ(calls.front().arguments[0], "445");
        EXPECT_EQ(calls.front().arguments[1], "235");
    }
    // The clock and the progress slider follow playback. The map's page now
    // comes once the video plays, so this can fall on the step to the next
    // recording, where the clock goes from 00:00:02 to 00:00:00: two digits
    // of much the same ink. Four seconds see a 0 become a 1.
    {
        const int fill0 = ProgressFill(player);
        const uint32_t clock0 = ClockLook(player);
        bool moved = false, ticked = false;
        for (int i = 0; i < 80 && !(moved && ticked); ++i) {
            SleepMs(50);
            moved = moved || ProgressFill(player) > fill0;
            ticked = ticked || ClockLook(player) != clock0;
        }
        EXPECT_TRUE(moved) << "the progress slider stood still";
        EXPECT_TRUE(ticked) << "the clock stood still";
    }
    run_->Snapshot("first-recording");
    long at = FollowRecording(Card(0), 0);
    ASSERT_GE(at, 0) << "the first recording's records did not all reach the map";

    // ---- at each end the next recording starts, in the card's order ----
    at = FollowRecording(Card(1), at);
    ASSERT_GE(at, 0) << "the second recording (moov first) did not follow";
    at = FollowRecording(Card(2), at);
    ASSERT_GE(at, 0) << "the transport stream did not follow";
    run_->Snapshot("transport-stream");
    ExpectNoVideoWindowOfItsOwn();
    // The recording cut short: the question of a repair, once; closed, it
    // means no, and the viewer stays.
    const Window box = Screen().WaitForTitle("Recording cut off", 10000);
    ASSERT_NE(box, 0u) << "no question for the recording cut short";
    run_->Snapshot("cut-question");
    Screen().Close(box, wm);
    ASSERT_TRUE(Screen().WaitGone(box, 5000));
    SleepMs(800);
    EXPECT_EQ(Screen().WaitForTitle("Recording cut off", 0), 0u) << "a second question";
    EXPECT_EQ(Screen().WaitForTitle("Message", 0), 0u) << "a message box";
    EXPECT_TRUE(run_->Viewer().Running());
    // Nothing plays now; next goes on with the recording without GPS: the
    // default position.
    const size_t beforeNext = run_->Positions().size();
    Click(player, kNext);
    at = run_->WaitPosition(kDefaultPosition, beforeNext, 5000);
    ASSERT_GE(at, 0) << "next after the question: no default position for the recording without GPS";
    ++at;
    // Then the recording whose first record has no fix: the map stays where
    // it was; then the end of the card wraps to its first recording.
    at = FollowRecording(Card(0), at, 12000);
    ASSERT_GE(at, 0) << "the last recording did not wrap to the first";
    {
        const auto distinct = Distinct(run_->Positions());
        for (const MapPosition& pos : distinct)
            for (const ExpectedRecord& r : Card(5).records)
                EXPECT_FALSE(Near(pos, r)) << "a position of the recording without a fix reached the map";
    }

    // ---- repeat mode: the same recording again ----
    Click(player, kPlayMode);
    at = FollowRecording(Card(0), at, 8000);
    ASSERT_GE(at, 0) << "repeat mode did not play the recording again";
    Click(player, kPlayMode);
    run_->Snapshot("repeat");

    // ---- next, previous, a double click in the list ----
    Click(player, kNext);
    at = run_->WaitPosition(Card(1).records[0], at, 5000);
    ASSERT_GE(at, 0) << "next did not open the second recording";
    SleepMs(400);  // the buttons take one press per 300 ms
    Click(player, kPrevious);
    at = run_->WaitPosition(Card(0).records[0], at + 1, 5000);
    ASSERT_GE(at, 0) << "previous did not open the first recording";
    const Rect listNow = Screen().Geometry(list);
    Screen().DoubleClick(listNow.x + ListRow(2).x, listNow.y + ListRow(2).y);
    at = run_->WaitPosition(Card(2).records[0], at + 1, 5000);
    ASSERT_GE(at, 0) << "a double click on the third row did not open the transport stream";
    run_->Snapshot("double-click");
    ExpectNoVideoWindowOfItsOwn();

    // ---- the open dialog, with playback paused first ----
    Click(player, kPlayPause);
    SleepMs(300);
    const size_t paused = run_->Positions().size();
    Click(list, kListOpen);
    const Window dialog = Screen().WaitForTitle("Open Video Files", 10000);
    ASSERT_NE(dialog, 0u) << "no open dialog";
    SleepMs(500);
    run_->Snapshot("open-dialog");
    ASSERT_TRUE(run_->EnterInOpenDialog(dialog, Card(1).path));
    ASSERT_TRUE(Screen().WaitGone(dialog, 5000)) << "the dialog did not close";
    // The transport stream tells the map on every notification: nothing
    // came while it was paused.
    EXPECT_EQ(run_->Positions().size(), paused) << "playback went on while paused";
    at = run_->WaitPosition(Card(1).records[0], at + 1, 5000);
    ASSERT_GE(at, 0) << "the recording chosen in the dialog did not play";
    // Repeat mode keeps this recording for the pictures, however slow the
    // machine.
    Click(player, kPlayMode);

    // ---- pictures: two numbered captures at the video's size ----
    SleepMs(300);
    Click(player, kCapture);
    std::vector<std::string> captures;
    for (int i = 0; i < 100 && captures.empty(); ++i) {
        SleepMs(50);
        captures = Captures();
    }
    // The button takes one press in 300 ms after the last picture was
    // saved; on a slow machine saving takes a while.
    for (int attempt = 0; attempt < 5 && captures.size() < 2; ++attempt) {
        SleepMs(700);
        Click(player, kCapture);
        for (int i = 0; i < 20 && captures.size() < 2; ++i) {
            SleepMs(50);
            captures = Captures();
        }
    }
    ASSERT_GE(captures.size(), 2u) << "two captures";
    const std::string base = Card(1).name.substr(0, Card(1).name.find('.'));
    EXPECT_NE(captures[0].find(base + "_0001.PNG"), std::string::npos) << captures[0];
    EXPECT_NE(captures[1].find(base + "_0002.PNG"), std::string::npos) << captures[1];
    for (const std::string& c : captures) {
        int w = 0, h = 0;
        SleepMs(200);
        ASSERT_TRUE(PngSize(run_->Home() + c, &w, &h)) << c;
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 240);
        EXPECT_TRUE(DecodesCleanly(run_->Home() + c)) << c;
    }

    // ---- expand: the picture in its own window, the others wait ----
    Click(player, kExpand);
    const Window capture = Screen().WaitForTitle(kCaptureTitle, 5000);
    ASSERT_NE(capture, 0u) << "no capture window";
    SleepMs(500);
    run_->Snapshot("capture-window");
    const size_t whileModal = run_->Positions().size();
    Screen().DoubleClick(listNow.x + ListRow(0).x, listNow.y + ListRow(0).y);
    Click(player, kNext);
    SleepMs(1200);
    EXPECT_EQ(run_->Positions().size(), whileModal) << "the other windows took input while the picture was shown";
    EXPECT_TRUE(Screen().Mapped(capture));
    Screen().Close(capture, wm);
    ASSERT_TRUE(Screen().WaitGone(capture, 5000));
    // Playback goes on: the rest of the second recording reaches the map.
    EXPECT_TRUE(run_->WaitPositions(whileModal, 8000)) << "playback did not go on after the picture";
    run_->Snapshot("after-capture");
    ExpectNoVideoWindowOfItsOwn();

    // ---- the window manager's close on the map only hides it; its switch
    // brings it back ----
    Screen().Close(map, wm);
    ASSERT_TRUE(Screen().WaitGone(map, 5000)) << "the map window stayed after its close";
    SleepMs(300);
    EXPECT_TRUE(run_->Viewer().Running());
    Click(player, kMapSwitch);
    EXPECT_NE(Screen().WaitFor([&](Window w) { return w == map; }, 5000), 0u) << "the map switch did not show it again";
    run_->Snapshot("map-back");

    // ---- the window manager's close on the player ends the viewer ----
    const std::vector<pid_t> helpers = ChildrenOf(run_->Viewer().Pid());
    const auto closing = Clock::now();
    Screen().Close(player, wm);
    int status = -1;
    ASSERT_TRUE(run_->Viewer().Wait(5000, &status)) << "the viewer did not end within 5 s of the close";
    EXPECT_EQ(status, 0);
    std::printf("closed in %ld ms\n", MsSince(closing));
    for (pid_t h : helpers) {
        bool gone = false;
        for (int i = 0; i < 100 && !gone; ++i) {
            gone = ::kill(h, 0) != 0;
            SleepMs(50);
        }
        EXPECT_TRUE(gone) << "process " << h << " outlived the viewer";
    }
    // What the viewer writes is in its pictures folder; the libraries keep
    // their usual per-user state (caches, settings, recent files) in the
    // XDG folders.
    for (const std::string& f : ListTree(run_->Home())) {
        const bool picture = f.rfind("/_Orvana/", 0) == 0;
        const bool libraryState = f.rfind("/.cache/", 0) == 0 || f.rfind("/.config/pulse/", 0) == 0 ||
                                  f.rfind("/.local/share/", 0) == 0;
        EXPECT_TRUE(picture || libraryState) << "left behind: " << f;
    }
    EXPECT_EQ(ListTree(ORVANA_E2E_CARD "/Camera/normal").size(), card_.size()) << "the card was written to";
    // "Script error." is all the engine tells of an error inside the fake's
    // own script (another origin than the page); it is printed, not failed.
    for (const std::string& error : run_->PageErrors()) {
        if (error == "Script error.")
            std::printf("note: the page reported an error inside the fake maps script\n");
        else
            ADD_FAILURE() << "the page reported: " << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Viewer, DriveThroughTheCard, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "UnderOpenbox" : "WithoutWindowManager"; });

// The map gets the same numbers whatever the locale's decimal mark.
TEST_F(ViewerSession, TheMapPositionsAreTheSameUnderAGermanLocale)
{
    if (std::system("locale -a 2>/dev/null | grep -qi '^de_DE\\.utf-\\?8$'") != 0)
        GTEST_SKIP() << "de_DE.UTF-8 is not generated here (scripts/deps.sh makes it as root)";
    ASSERT_NO_FATAL_FAILURE(Start(false, "de_DE.UTF-8", {Card(0).path}));
    ASSERT_NE(Screen().WaitForTitle(kPlayerTitle, 30000), 0u);
    long at = FollowRecording(Card(0), 0, 20000);
    ASSERT_GE(at, 0);
    at = FollowRecording(Card(1), at);
    ASSERT_GE(at, 0);
    at = FollowRecording(Card(2), at);
    ASSERT_GE(at, 0);
    // Every position the page got is one of the records, to the digit.
    for (const MapPosition& pos : run_->Positions()) {
        bool known = false;
        for (int i = 0; i < 3; ++i)
            for (const ExpectedRecord& r : Card(i).records)
                known = known || Near(pos, r);
        EXPECT_TRUE(known) << pos.latitude << ", " << pos.longitude;
    }
    for (const auto& call : run_->PageCalls())
        for (const std::string& a : call.arguments)
            EXPECT_EQ(a.find(','), std::string::npos) << call.function << " got " << a;
}

// The command line as the start-up takes it.
TEST_F(ViewerSession, NoArgumentOrTwoOpenTheWindowsWithNothingPlaying)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{Card(0).path, Card(1).path}}) {
        SCOPED_TRACE(args.size());
        ASSERT_NO_FATAL_FAILURE(Start(false, "", args));
        ASSERT_NE(Screen().WaitForTitle(kPlayerTitle, 30000), 0u);
        ASSERT_NE(Screen().WaitForSize(490, 330, 10000), 0u);
        SleepMs(3000);
        // The page is sized and shows the default position, nothing else.
        for (const auto& call : run_->PageCalls()) {
            if (call.function == "move_pos") {
                ASSERT_EQ(call.arguments.size(), 2u);
                EXPECT_EQ(call.arguments[0], "10.775000");
                EXPECT_EQ(call.arguments[1], "106.693333");
            } else {
                EXPECT_EQ(call.function, "resizeWindow");
            }
        }
        run_.reset();
    }
}

TEST_F(ViewerSession, ABareNameIsFoundInTheWorkingFolder)
{
    // Started in the card's folder with the bare name, as typed in a
    // terminal: the working folder is the recording's folder, so the list
    // and stepping have it and the drive goes on to the next recording.
    run_ = std::make_unique<ViewerRun>();
    RunOptions options;
    options.arguments = {Card(0).name};
    options.outputDir = output_;
    options.workDir = ORVANA_E2E_CARD "/Camera/normal";
    std::string error;
    ASSERT_TRUE(run_->Start(options, &error)) << error;
    ASSERT_NE(Screen().WaitForTitle(kPlayerTitle, 30000), 0u);
    const long first = FollowRecording(Card(0), 0, 20000);
    EXPECT_GE(first, 0) << "the recording named without a folder did not play";
    EXPECT_GE(FollowRecording(Card(1), first < 0 ? 0 : static_cast<size_t>(first), 20000), 0)
        << "the next recording of the working folder did not follow";
}

}  // namespace
