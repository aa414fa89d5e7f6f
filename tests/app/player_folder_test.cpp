// Stepping through a folder's recordings: the next and previous buttons, the
// end of a recording, and a recording the viewer refuses.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/player_events.h"
#include "app/player_window_fixture.h"
#include "skin/controls/skin_buttons.h"
#include "support/gui_test.h"
#include "support/temp_files.h"

using namespace std::chrono_literals;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace {

// Each test fills a temporary folder with copies of fixtures, hands it to the player and steps
// through it by clicks or by letting a recording end. Success is read from the current name and
// path, the engine's state, and the messages and questions the window fixture collects. MakeFolder
// sets the folder after copying, and later changes on disk do not alter the list, which several
// tests use to put something unplayable behind a listed name. Steps need WaitOutDebounce between
// them, or the second is dropped.
class PlayerFolderTest : public playertest::PlayerWindowTest {
protected:
    // The folder's recordings as (name, fixture copied).
    void MakeFolder(const std::vector<std::pair<std::string, std::string>>& files)
    {
        // The copies come before SetFolder, because a file made later is not in the list that next
        // and previous use. Copying onto a name that already exists throws, so the names must
        // differ.
        for (const auto& [name, fixture] : files)
            std::filesystem::copy_file(testsupport::FixturePath(fixture), folder_.File(name));
        player_->SetFolder(folder_.Path());
    }
    void OpenInFolder(const std::string& name) { player_->OpenRecording(folder_.File(name), name); }
    // Past the buttons' debounce interval.
    static void WaitOutDebounce() { Pump(400ms); }
    bool WaitCurrent(const std::string& name)
    {
        // The name is checked first: until it changes, the recording before it may still be
        // playing and would satisfy the wait for playback on its own.
        return PumpUntil([&] { return player_->GetCurrentName() == name; }, 2s) && WaitPlayingPast(0);
    }

    testsupport::TempFolder folder_{"player-folder"};
};

// The names sort in the order written, and the middle one has another container format, so a step
// in either direction crosses between formats.
const std::vector<std::pair<std::string, std::string>> kThree = {
    {"a1.mp4", "short_3s.mp4"}, {"b2.ts", "short_3s.ts"}, {"c3.mp4", "short_3s.mp4"}};

TEST_F(PlayerFolderTest, NextAndPreviousWrapAround)
{
    MakeFolder(kThree);
    OpenInFolder("c3.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));

    struct Step {
        wxWindow* button;
        const char* expected;
    };
    // Starting at c3, next wraps to a1, previous wraps back to c3, previous goes to b2 and next
    // returns to c3. Both wraps and both plain steps are covered.
    const Step steps[] = {{player_->Controls().btnNext, "a1.mp4"}, {player_->Controls().btnPrevious, "c3.mp4"}, {player_->Controls().btnPrevious, "b2.ts"},
                          {player_->Controls().btnNext, "c3.mp4"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.button == player_->Controls().btnNext ? "next to " : "previous to ") + step.expected);
        WaitOutDebounce();
        Click(step.button);
        EXPECT_TRUE(WaitCurrent(step.expected)) << "current " << player_->GetCurrentName();
        EXPECT_EQ(player_->GetCurrentPath(), folder_.File(step.expected));
    }
}

TEST_F(PlayerFolderTest, ARecordingOutsideTheFolderStepsOnlyForward)
{
    MakeFolder(kThree);
    // The fixture's own path lies outside the folder, so the current recording has no place in the
    // list to step back from.
    OpenFixture("short_3s.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));

    WaitOutDebounce();
    Click(player_->Controls().btnPrevious);
    Pump(300ms);
    EXPECT_EQ(player_->GetCurrentName(), "short_3s.mp4");
    // The path is compared as well as the name, since it is the path that shows the recording is
    // still the one outside the folder.
    EXPECT_EQ(player_->GetCurrentPath(), testsupport::FixturePath("short_3s.mp4"));

    // Forward from outside the list means its first recording, a1.
    WaitOutDebounce();
    Click(player_->Controls().btnNext);
    EXPECT_TRUE(WaitCurrent("a1.mp4")) << "current " << player_->GetCurrentName();
}

TEST_F(PlayerFolderTest, ASecondStepWithinTheIntervalIsIgnored)
{
    MakeFolder(kThree);
    OpenInFolder("a1.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));

    WaitOutDebounce();
    Click(player_->Controls().btnNext);
    Click(player_->Controls().btnNext);
    Pump(100ms);
    // One step from a1 gives b2; had both clicks counted, it would be c3.
    EXPECT_EQ(player_->GetCurrentName(), "b2.ts");

    WaitOutDebounce();
    Click(player_->Controls().btnNext);
    // Arriving at c3 also shows that the dropped click was not kept for later, as it would have
    // added a step.
    EXPECT_TRUE(WaitCurrent("c3.mp4")) << "current " << player_->GetCurrentName();
}

TEST_F(PlayerFolderTest, TheEndStartsTheNextRecordingOrTheSameOneAgain)
{
    MakeFolder(kThree);
    const int& next = CountEvents(wxEVT_PLAY_NEXT);
    const int& again = CountEvents(wxEVT_PLAY_AGAIN);

    // Play mode off: on through the folder, round from the last to the first.
    OpenInFolder("c3.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));
    // The wait has to outlast the whole recording, since only its natural end triggers the step.
    ASSERT_TRUE(PumpUntil([&] { return player_->GetCurrentName() == "a1.mp4"; }, 8s))
        << "current " << player_->GetCurrentName();
    EXPECT_TRUE(WaitPlayingPast(0));
    EXPECT_EQ(next, 1);
    EXPECT_EQ(again, 0);

    // Repeat mode: the same recording from its start. (The mode button's
    // click is tested on its own; here its command suffices.)
    wxCommandEvent mode(wxEVT_BUTTON, ID_PLAY_MODE);
    mode.SetEventObject(player_->Controls().btnPlayMode);
    // ProcessEvent runs the handler before it returns, so the play mode can be checked on the next
    // line.
    player_->GetEventHandler()->ProcessEvent(mode);
    ASSERT_TRUE(player_->GetPlayMode());
    ASSERT_TRUE(PumpUntil([&] { return again == 1; }, 8s)) << "the end never came";
    // The counter only proves that the event came. A playing state with a time below 1500 ms shows
    // that the recording really began again.
    EXPECT_TRUE(PumpUntil([&] { return Engine()->GetState() == STATE_PLAYING && Engine()->GetTime() < 1500; }, 5s))
        << "state " << Engine()->GetState() << " time " << Engine()->GetTime();
    EXPECT_EQ(player_->GetCurrentName(), "a1.mp4");
    EXPECT_EQ(next, 1);
}

TEST_F(PlayerFolderTest, ARefusedRecordingShowsOneMessageAndTheViewerGoesOn)
{
    MakeFolder({{"a1.mp4", "short_3s.mp4"}, {"b2.mp4", "short_3s.mp4"}, {"c3.ts", "short_3s.ts"}});
    // Atoms that run past the end and no media data: nothing to repair.
    {
        static const unsigned char kBroken[] = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0,
                                                'i', 's', 'o', 'm', 'm', 'p', '4', '1', 0, 0, 16, 0, 'f', 'r', 'e', 'e',
                                                1, 2, 3, 4, 5, 6, 7, 8};
        // The broken bytes replace a good copy that is already listed, so next still leads to it.
        // The unnamed stream closes at the end of the statement, and the file is complete before
        // the player opens it.
        std::ofstream(folder_.File("b2.mp4"), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(kBroken), sizeof kBroken);
    }
    OpenInFolder("a1.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));

    WaitOutDebounce();
    Click(player_->Controls().btnNext);
    ASSERT_TRUE(PumpUntil([&] { return !messages_.empty(); }, 2s)) << "no message";
    // Gives a second message time to arrive, so that the count of one below means something.
    Pump(200ms);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("b2.mp4 can not be played."), std::string::npos) << messages_[0];
    // The refused recording becomes the current one; that is why the next step leads to c3 and not
    // to b2 again.
    EXPECT_EQ(player_->GetCurrentName(), "b2.mp4");
    EXPECT_NE(Engine()->GetState(), STATE_PLAYING);
    EXPECT_TRUE(player_->Controls().btnPlay->IsShown());

    WaitOutDebounce();
    Click(player_->Controls().btnNext);
    EXPECT_TRUE(WaitCurrent("c3.ts")) << "current " << player_->GetCurrentName();
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(questions_.empty());
}

// A recording the camera never finished: the question instead of the
// refusal, once; No leaves everything, and next goes on.
TEST_F(PlayerFolderTest, ACutRecordingIsAskedAboutOnceAndNextGoesOn)
{
    MakeFolder({{"a1.mp4", "short_3s.mp4"}, {"b2.mp4", "cut_in_video.mp4"}, {"c3.ts", "short_3s.ts"}});
    OpenInFolder("a1.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));

    WaitOutDebounce();
    Click(player_->Controls().btnNext);
    ASSERT_TRUE(PumpUntil([&] { return !questions_.empty(); }, 3s)) << "no question";
    Pump(200ms);
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0].rfind("Recording cut off: ", 0), 0u) << questions_[0];
    EXPECT_NE(questions_[0].find("Repair a copy of b2.mp4 now?"), std::string::npos) << questions_[0];
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_EQ(player_->GetCurrentName(), "b2.mp4");
    EXPECT_NE(Engine()->GetState(), STATE_PLAYING);
    // Answering No must not start a repair in the background.
    EXPECT_FALSE(player_->IsExporting());

    WaitOutDebounce();
    Click(player_->Controls().btnNext);
    EXPECT_TRUE(WaitCurrent("c3.ts")) << "current " << player_->GetCurrentName();
    EXPECT_EQ(questions_.size(), 1u);
    EXPECT_TRUE(messages_.empty());
    // Nothing was written anywhere.
    std::error_code missing;
    // An iterator equal to the end means that the folder is empty or cannot be opened, for
    // instance because it was never made; either way it holds no files.
    EXPECT_EQ(std::filesystem::directory_iterator(player_->GetCaptureFolder(), missing),
              std::filesystem::directory_iterator());
}

// Names whose file became a FIFO or a folder after the scan are passed
// over by next and previous, silently; libVLC never gets them.
TEST_F(PlayerFolderTest, StepsPassOverWhatIsNoLongerARegularFile)
{
    MakeFolder({{"a1.mp4", "short_3s.mp4"}, {"b2.ts", "short_3s.ts"}, {"c3.mp4", "short_3s.mp4"}, {"d4.ts", "short_3s.ts"}});
    // Removed only after the scan, so the name stays in the list; mkfifo would also fail on a path
    // that exists.
    std::filesystem::remove(folder_.File("b2.ts"));
    ASSERT_EQ(::mkfifo(folder_.File("b2.ts").c_str(), 0600), 0);
    std::filesystem::remove(folder_.File("c3.mp4"));
    std::filesystem::create_directory(folder_.File("c3.mp4"));
    OpenInFolder("a1.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));

    struct Step {
        wxWindow* button;
        const char* expected;
    };
    // From a1, next passes b2 and c3 and lands on d4, then wraps to a1. Previous wraps to d4, then
    // passes c3 and b2 back to a1.
    const Step steps[] = {{player_->Controls().btnNext, "d4.ts"},
                          {player_->Controls().btnNext, "a1.mp4"},
                          {player_->Controls().btnPrevious, "d4.ts"},
                          {player_->Controls().btnPrevious, "a1.mp4"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.button == player_->Controls().btnNext ? "next to " : "previous to ") + step.expected);
        WaitOutDebounce();
        Click(step.button);
        EXPECT_TRUE(WaitCurrent(step.expected)) << "current " << player_->GetCurrentName();
    }
    EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// Asked to play one anyway (a row double-clicked, the command line), the
// viewer shows the engine's refusal, as for a broken MP4, and goes on.
TEST_F(PlayerFolderTest, AFifoOrAnEmptyFileAskedForIsRefusedWithTheMessage)
{
    MakeFolder({{"a1.mp4", "short_3s.mp4"}, {"c3.ts", "short_3s.ts"}});
    // Made after MakeFolder has set the folder, so neither this name nor the empty file below is
    // in the list.
    ASSERT_EQ(::mkfifo(folder_.File("fifo.ts").c_str(), 0600), 0);
    std::ofstream(folder_.File("empty.MP4")).close();
    for (const char* name : {"fifo.ts", "empty.MP4"}) {
        SCOPED_TRACE(name);
        // Each round starts from a playing recording, so the later checks show that the refusal
        // itself ended playback and brought the play button back.
        OpenInFolder("a1.mp4");
        ASSERT_TRUE(WaitPlayingPast(0));
        messages_.clear();
        OpenInFolder(name);
        Pump(200ms);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].find(std::string(name) + " can not be played."), std::string::npos) << messages_[0];
        EXPECT_NE(messages_[0].find("Message"), std::string::npos) << messages_[0];
        EXPECT_NE(Engine()->GetState(), STATE_PLAYING);
        EXPECT_TRUE(player_->Controls().btnPlay->IsShown());
    }
    // Made after the scan, the refused name is not listed: next starts at
    // the first recording.
    WaitOutDebounce();
    Click(player_->Controls().btnNext);
    EXPECT_TRUE(WaitCurrent("a1.mp4")) << "current " << player_->GetCurrentName();
}

}  // namespace
