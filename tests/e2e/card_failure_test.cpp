// A memory card that fails under the real viewer and under orvana-gps: reads
// that fail from the middle of a recording, files and folders that vanish,
// the card pulled while a recording plays, a picture saved after it went
// away. The card is card_fs, a FUSE mirror of a folder of generated
// recordings, whose failures are switched on at the moment each case
// chooses. In every case the viewer must stay alive and answer, show at most
// one message box, end normally when its window is closed, and leave the
// card as it was; orvana-gps says where a read failed.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/viewer_session.h"
#include "e2e/viewer_spots.h"
#include "support/desktop/failing_card.h"

namespace {

using namespace e2e;
using desktop::FailingCard;
using desktop::FailingCardUsable;
using desktop::TempDir;

const char kFolder[] = "/Camera/normal";
// The card from the fixture tool, in the scanner's order: 8 s moov first,
// 8 s moov last, 8 s transport stream, 3 s.
const char* const kRecordings[] = {"20240501_083000_0001.MP4", "20240501_083008_0002.MP4",
                                   "20240501_083016_0003.TS", "20240501_083024_0004.MP4"};

// Every file below `root` with its bytes.
std::map<std::string, std::string> Contents(const std::string& root)
{
    std::map<std::string, std::string> out;
    for (const std::string& f : ListTree(root))
        out[f] = ReadFile(root + f);
    return out;
}

long FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

enum class Moment {
    AtStart,       // before the viewer opens the recording
    WhilePlaying,  // once the clock has ticked
    WhilePaused,   // paused once the clock has ticked
};

enum class Failure {
    ReadsFailFromTheMiddle,  // of the played recording (`target` -1) or of `target`
    Pulled,                  // every call ENXIO, then unmounted lazily
    ReaderDies,              // the mirror's process killed, then unmounted lazily
    FileVanishes,            // `target` not there any more
    FolderVanishes,          // the card's recordings folder not there any more
};

enum class Action {
    Wait,           // playback goes on by itself
    Next,           // the next button
    Previous,       // the previous button
    CaptureKey,     // C
    CaptureButton,  // the camera button
    OpenDialog,     // the list's open dialog, the vanished recording pasted
};

struct Case {
    const char* name;
    int played;  // index into kRecordings
    Moment moment;
    Failure failure;
    const char* error;  // EIO or ENXIO for failing reads
    int target;         // the recording that fails or vanishes; -1: the played one
    Action action;
    int maxMessages;
};

std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

class CardFails : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        std::string why;
        if (!FailingCardUsable(&why))
            GTEST_SKIP() << why;
        source_ = ORVANA_FAILING_CARD;
        for (const char* r : kRecordings)
            ASSERT_GT(FileSize(source_ + kFolder + "/" + r), 0) << "the card from the fixture tool: " << r;
        ::mkdir(ORVANA_E2E_OUTPUT, 0755);
        output_ = std::string(ORVANA_E2E_OUTPUT) + "/CardFails." + GetParam().name;
        RemoveTree(output_);
        work_ = MakeTempDir("orvana-card.");
        ASSERT_FALSE(work_.empty());
        before_ = Contents(source_);
        card_ = std::make_unique<FailingCard>();
        if (!card_->Mount(source_, work_, &why))
            GTEST_SKIP() << why;
    }

    void TearDown() override
    {
        const char* keep = std::getenv("ORVANA_E2E_KEEP");
        if (run_ && (HasFailure() || (keep && *keep == '1'))) {
            run_->Snapshot("end");
            std::printf("--- windows ---\n%s--- viewer log ---\n%s--- end of log ---\n",
                        run_->Screen().Describe().c_str(), run_->Log().c_str());
            if (card_)
                std::printf("--- card log ---\n%s", card_->Log().c_str());
            std::printf("screenshots and logs: %s\n", output_.c_str());
        }
        const bool passed = !HasFailure() && !(keep && *keep == '1');
        run_.reset();
        card_.reset();
        if (!work_.empty())
            RemoveTree(work_);
        if (passed && !output_.empty())
            RemoveTree(output_);
    }

    std::string OnCard(int index) const { return card_->Path() + kFolder + "/" + kRecordings[index]; }
    std::string RuleName(int index) const { return std::string(kFolder) + "/" + kRecordings[index]; }
    Desktop& Screen() { return run_->Screen(); }

    void Click(Window w, Spot s)
    {
        const Rect r = Screen().Geometry(w);
        Screen().Click(r.x + s.x, r.y + s.y);
    }

    uint32_t Look(Window w, const Rect& area)
    {
        const Rect r = Screen().Geometry(w);
        return Screen().MeanColour({r.x + area.x, r.y + area.y, area.width, area.height});
    }

    // Closes every message box as it comes and counts them, until none has
    // come for `quietMs` (at most `capMs` in all).
    void CloseMessages(int quietMs, int capMs)
    {
        const auto start = Clock::now();
        auto last = Clock::now();
        while (MsSince(start) < capMs && MsSince(last) < quietMs && run_->Viewer().Running()) {
            for (Window w : Screen().TopLevels()) {
                if (Screen().Title(w) != kMessageTitle)
                    continue;
                if (std::find(messages_.begin(), messages_.end(), w) == messages_.end()) {
                    messages_.push_back(w);
                    run_->Snapshot("message-" + std::to_string(messages_.size()));
                }
                Screen().Close(w, false);
                Screen().WaitGone(w, 3000);
                last = Clock::now();
            }
            SleepMs(50);
        }
    }

    // The player answers input: Up raises the volume and its read-out
    // changes.
    bool Answers(Window player)
    {
        Screen().MoveTo(Screen().Geometry(player).x + kVideo.x, Screen().Geometry(player).y + kVideo.y);
        for (int attempt = 0; attempt < 3; ++attempt) {
            const uint32_t before = Look(player, kVolumeText);
            Screen().Key(attempt % 2 ? "Up" : "Down");
            const auto start = Clock::now();
            while (MsSince(start) < 2000) {
                if (Look(player, kVolumeText) != before)
                    return true;
                SleepMs(40);
            }
        }
        return false;
    }

    std::unique_ptr<ViewerRun> run_;
    std::unique_ptr<FailingCard> card_;
    std::string source_, work_, output_;
    std::map<std::string, std::string> before_;
    std::vector<Window> messages_;
};

TEST_P(CardFails, TheViewerStaysAndTheCardIsLeftAsItWas)
{
    const Case& c = GetParam();
    const int target = c.target < 0 ? c.played : c.target;
    auto failNow = [&] {
        switch (c.failure) {
        case Failure::ReadsFailFromTheMiddle:
            card_->Rules(std::string("fail ") + c.error + " " +
                         std::to_string(FileSize(source_ + RuleName(target)) / 2) + " " + RuleName(target) + "\n");
            break;
        case Failure::Pulled:
            card_->Rules("pull\n");
            EXPECT_TRUE(card_->Unmount(true)) << "the lazy unmount";
            break;
        case Failure::ReaderDies:
            card_->KillServer();
            SleepMs(200);
            EXPECT_TRUE(card_->Unmount(true)) << "the lazy unmount";
            break;
        case Failure::FileVanishes:
            card_->Rules("vanish " + RuleName(target) + "\n");
            break;
        case Failure::FolderVanishes:
            card_->Rules(std::string("vanish ") + kFolder + "\n");
            break;
        }
    };

    if (c.moment == Moment::AtStart)
        failNow();
    run_ = std::make_unique<ViewerRun>();
    RunOptions options;
    options.arguments = {OnCard(c.played)};
    options.outputDir = output_;
    std::string error;
    ASSERT_TRUE(run_->Start(options, &error)) << error;
    const Window player = Screen().WaitForTitle(kPlayerTitle, 30000);
    ASSERT_NE(player, 0u) << "no player window";
    const Window list = Screen().WaitForSize(490, 303, 10000);
    ASSERT_NE(list, 0u) << "no list window";
    run_->Snapshot("start");

    if (c.moment != Moment::AtStart) {
        // The clock ticks once the recording plays.
        const uint32_t clock0 = Look(player, kClock);
        const auto start = Clock::now();
        while (Look(player, kClock) == clock0 && MsSince(start) < 15000)
            SleepMs(40);
        ASSERT_NE(Look(player, kClock), clock0) << "the recording did not start playing";
        if (c.moment == Moment::WhilePaused) {
            Screen().MoveTo(Screen().Geometry(player).x + kVideo.x, Screen().Geometry(player).y + kVideo.y);
            Screen().Key("space");
            SleepMs(300);
        }
        failNow();
        run_->Snapshot("failed");
    }

    std::vector<std::string> capturesBefore = ListTree(run_->Home());
    switch (c.action) {
    case Action::Wait:
        break;
    case Action::Next:
        Click(player, kNext);
        break;
    case Action::Previous:
        Click(player, kPrevious);
        break;
    case Action::CaptureKey:
        Screen().MoveTo(Screen().Geometry(player).x + kVideo.x, Screen().Geometry(player).y + kVideo.y);
        Screen().Key("c");
        break;
    case Action::CaptureButton:
        Click(player, kCapture);
        break;
    case Action::OpenDialog: {
        Click(list, kListOpen);
        const Window dialog = Screen().WaitForTitle(kOpenDialogTitle, 10000);
        ASSERT_NE(dialog, 0u) << "no open dialog";
        SleepMs(500);
        ASSERT_TRUE(run_->EnterInOpenDialog(dialog, OnCard(1)));
        // The chooser says itself that the folder is not there (a box of
        // its own) and stays open: Escape closes that box, Cancel the chooser.
        if (!Screen().WaitGone(dialog, 2000)) {
            run_->Snapshot("dialog-stays");
            Screen().Key("Escape");
            SleepMs(500);
            const Rect now = Screen().Geometry(dialog);
            Screen().Click(now.x + now.width - kCancelFromRight.x, now.y + now.height - kCancelFromRight.y);
        }
        EXPECT_TRUE(Screen().WaitGone(dialog, 3000)) << "the open dialog did not close";
        break;
    }
    }

    // What follows the failure: at most one message box, each closed.
    CloseMessages(4000, 30000);
    run_->Snapshot("settled");
    ASSERT_TRUE(run_->Viewer().Running()) << "the viewer ended during the failure";
    EXPECT_LE(static_cast<int>(messages_.size()), c.maxMessages) << "message boxes";
    EXPECT_TRUE(Answers(player)) << "the player no longer answers a key";
    // Nothing more may come up once it has settled.
    CloseMessages(1500, 5000);
    EXPECT_LE(static_cast<int>(messages_.size()), c.maxMessages) << "message boxes after the viewer answered";

    // The close ends it normally and in time: no hang on the card, no crash.
    Screen().Close(player, false);
    int status = -1;
    const bool ended = run_->Viewer().Wait(10000, &status);
    EXPECT_TRUE(ended) << "the viewer did not end within 10 s of the close";
    if (ended) {
        EXPECT_EQ(status, 0) << "exit status (128 + signal for a crash)";
    }

    // Pictures go below the home's pictures folder; the card is untouched.
    int pictures = 0;
    for (const std::string& f : ListTree(run_->Home()))
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".PNG") == 0 &&
            std::find(capturesBefore.begin(), capturesBefore.end(), f) == capturesBefore.end()) {
            EXPECT_EQ(f.rfind("/_Orvana/", 0), 0u) << f;
            ++pictures;
        }
    std::printf("%s: %zu message box(es), %d picture(s) saved\n", c.name, messages_.size(), pictures);
    EXPECT_TRUE(Contents(source_) == before_) << "the card's files changed";
    EXPECT_EQ(card_->Log().find("refused"), std::string::npos) << "something tried to write to the card:\n"
                                                               << card_->Log();
}

const Case kCases[] = {
    {"Mp4ReadsFailWithEioFromTheMiddleWhilePlaying", 0, Moment::WhilePlaying, Failure::ReadsFailFromTheMiddle, "EIO",
     -1, Action::Wait, 1},
    {"Mp4ReadsFailWithEnxioFromTheMiddleWhilePlaying", 1, Moment::WhilePlaying, Failure::ReadsFailFromTheMiddle,
     "ENXIO", -1, Action::Wait, 1},
    {"Mp4WhoseEndCannotBeReadIsOpened", 1, Moment::AtStart, Failure::ReadsFailFromTheMiddle, "EIO", -1, Action::Wait,
     1},
    {"TsReadsFailWithEioFromTheMiddleFromTheStart", 2, Moment::AtStart, Failure::ReadsFailFromTheMiddle, "EIO", -1,
     Action::Wait, 1},
    {"TsReadsFailWithEnxioFromTheMiddleWhilePlaying", 2, Moment::WhilePlaying, Failure::ReadsFailFromTheMiddle,
     "ENXIO", -1, Action::Wait, 1},
    {"CardPulledWhileAnMp4Plays", 0, Moment::WhilePlaying, Failure::Pulled, nullptr, -1, Action::Wait, 1},
    {"CardPulledWhileATsPlays", 2, Moment::WhilePlaying, Failure::Pulled, nullptr, -1, Action::Wait, 1},
    {"CardReaderDiesWhileAnMp4Plays", 1, Moment::WhilePlaying, Failure::ReaderDies, nullptr, -1, Action::Wait, 1},
    {"NextStepsToAVanishedMp4", 0, Moment::WhilePlaying, Failure::FileVanishes, nullptr, 1, Action::Next, 1},
    {"NextStepsToAVanishedTs", 1, Moment::WhilePlaying, Failure::FileVanishes, nullptr, 2, Action::Next, 1},
    {"PreviousStepsToAVanishedMp4", 1, Moment::WhilePlaying, Failure::FileVanishes, nullptr, 0, Action::Previous, 1},
    {"FolderVanishedBeforeTheListIsFilled", 0, Moment::AtStart, Failure::FolderVanishes, nullptr, -1, Action::Wait, 1},
    {"FolderVanishesBeforeTheOpenDialog", 0, Moment::WhilePlaying, Failure::FolderVanishes, nullptr, -1,
     Action::OpenDialog, 1},
    {"CaptureKeyAfterTheCardWasPulledWhilePaused", 0, Moment::WhilePaused, Failure::Pulled, nullptr, -1,
     Action::CaptureKey, 1},
    {"CaptureButtonAfterTheCardWasPulledWhilePlaying", 1, Moment::WhilePlaying, Failure::Pulled, nullptr, -1,
     Action::CaptureButton, 1},
};

INSTANTIATE_TEST_SUITE_P(Card, CardFails, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// orvana-gps on the same card: a read that fails part-way is an error that
// says where, and nothing goes to standard output as if it were complete.
TEST(OrvanaGpsOnAFailingCard, SaysWhereTheReadFailedAndPrintsNothing)
{
    std::string why;
    if (!FailingCardUsable(&why))
        GTEST_SKIP() << why;
    const std::string source = ORVANA_FAILING_CARD;
    TempDir work("orvana-gps-card.");
    ASSERT_FALSE(work.Path().empty());
    FailingCard card;
    if (!card.Mount(source, work.Path(), &why))
        GTEST_SKIP() << why;

    struct Row {
        int recording;
        const char* error;
        const char* flag;  // "" for the CSV, "--gpx"
    };
    // Index last (its read fails) and transport streams (read whole).
    const Row rows[] = {{1, "EIO", ""}, {1, "ENXIO", "--gpx"}, {2, "EIO", ""}, {2, "ENXIO", "--gpx"}};
    for (const Row& row : rows) {
        const std::string rule = std::string(kFolder) + "/" + kRecordings[row.recording];
        const long size = FileSize(source + rule);
        ASSERT_GT(size, 0) << rule;
        const long from = size / 2;
        SCOPED_TRACE(rule + " " + row.error + " " + row.flag);
        card.Rules(std::string("fail ") + row.error + " " + std::to_string(from) + " " + rule + "\n");

        const std::string path = card.Path() + rule;
        const std::string out = work.Path() + "/out", err = work.Path() + "/err";
        const std::string command = std::string("timeout 30 '") + ORVANA_GPS + "' " + row.flag + " '" + path +
                                    "' >'" + out + "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(ReadFile(out), "") << "something went out as if complete";
        // The stream reader's own diagnostic lines may come first.
        std::string said = ReadFile(err);
        ASSERT_FALSE(said.empty());
        ASSERT_EQ(said.back(), '\n') << said;
        said.pop_back();
        said = said.substr(said.rfind('\n') == std::string::npos ? 0 : said.rfind('\n') + 1);
        const std::string head = "orvana-gps: " + path + ": read error at byte ";
        ASSERT_EQ(said.rfind(head, 0), 0u) << said;
        const long at = std::atol(said.c_str() + head.size());
        EXPECT_GE(at, from) << said;
        EXPECT_LT(at, size) << said;
    }
    // An index at the start holds all the telemetry: a failure past it
    // takes nothing away. And read whole again, the stream is complete.
    const std::string first = std::string(kFolder) + "/" + kRecordings[0];
    card.Rules("fail EIO " + std::to_string(FileSize(source + first) / 2) + " " + first + "\n");
    for (const std::string& rule : {first, std::string(kFolder) + "/" + kRecordings[2]}) {
        const std::string command =
            std::string("timeout 30 '") + ORVANA_GPS + "' '" + card.Path() + rule + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << rule;
        card.Rules("");
    }
}

}  // namespace

// Without FUSE the whole program is skipped (ctest's SKIP_RETURN_CODE), with
// the reason; here and in CI it runs.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::string why;
    if (!FailingCardUsable(&why)) {
        std::printf("skipped: %s\n", why.c_str());
        return 77;
    }
    return RUN_ALL_TESTS();
}
