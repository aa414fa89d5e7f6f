// Still pictures of the playing video: numbered files in the capture folder
// below the user's pictures folder, and the capture window, which holds
// playback and every other window while it is open.

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/stattext.h>

#include "app/capture_frame.h"
#include "app/player_events.h"
#include "app/player_window_fixture.h"
#include "support/temp_files.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_static.h"
#include "skin/frames/modal.h"
#include "support/gui_test.h"

using namespace std::chrono_literals;
using playertest::IsPngOfSize;
using playertest::PathExists;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace {

// These tests click the real player window's capture and expand buttons and judge the outcome by
// the files on disk, the engine's state and whether windows are shown or enabled. StartVideo
// brings playback to the point where a picture size is known; after a click, WaitFile polls for
// the path that Shot builds. Expected numbers start at 1, so a test needs a capture folder without
// earlier pictures. Clicks on the capture button that follow one another need WaitOutDebounce
// between them.
class PlayerCaptureTest : public playertest::PlayerWindowTest {
protected:
    std::string Shot(int number) const
    {
        // Number 1 gives "_0001.PNG", nine characters and the terminator, which fits the 16. The
        // stem is fixed, so the path holds only for StartVideo's default recording.
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%04d.PNG", number);
        return player_->GetCaptureFolder() + "drive_moov_last" + suffix;
    }
    // Playing with a picture on screen.
    void StartVideo(const std::string& name = "drive_moov_last.mp4")
    {
        OpenFixture(name);
        ASSERT_TRUE(WaitPlayingPast(300));
        unsigned w = 0, h = 0;
        // A running clock does not prove that a picture has been decoded, so the engine is asked
        // until it reports a width above 0.
        ASSERT_TRUE(PumpUntil([&] { Engine()->GetVideoSize(&w, &h); return w > 0; }, 5s));
    }
    // Past the capture button's debounce interval.
    static void WaitOutDebounce() { Pump(400ms); }
    bool WaitFile(const std::string& path) { return PumpUntil([&] { return PathExists(path); }, 5s); }
    int CaptureCount() const
    {
        int count = 0;
        std::error_code error;
        // With the error code, a folder that cannot be opened yields no entries and a count of 0
        // instead of an exception. The extension is compared with its case, so "target.png" and
        // "current_image.temp" are not counted.
        for (const auto& entry : std::filesystem::directory_iterator(player_->GetCaptureFolder(), error))
            count += entry.path().extension() == ".PNG";
        return count;
    }
    void CloseCaptureWindow()
    {
        wxCaptureFrame* window = player_->Controls().captureWindow;
        // A skin may leave out the close box; the handler is then called directly, so that the
        // tests do not depend on the skin.
        if (window->GetCloseBox())
            Click(window->GetCloseBox());
        else
            window->OnCloseBox();
        ASSERT_TRUE(PumpUntil([&] { return !window->IsShown(); }, 2s)) << "the capture window stays open";
    }
};

TEST_F(PlayerCaptureTest, TheCaptureFolderIsBelowTheUsersPictures)
{
    const std::string folder = player_->GetCaptureFolder();
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // folder begins with the temporary home.
    EXPECT_EQ(folder.rfind(playertest::TemporaryHome() + "/", 0), 0u) << folder;
    // The last nine characters include the closing slash, which Shot relies on when it appends a
    // file name directly.
    EXPECT_EQ(folder.substr(folder.size() - 9), "/_Orvana/") << folder;
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}

TEST_F(PlayerCaptureTest, CapturesAreNumberedAndAFreedNumberIsUsedAgain)
{
    StartVideo();
    for (int number : {1, 2}) {
        WaitOutDebounce();
        Click(player_->Controls().btnCapture);
        ASSERT_TRUE(WaitFile(Shot(number))) << Shot(number);
        EXPECT_TRUE(IsPngOfSize(Shot(number), 320, 240));
        // Capturing while playing plays on.
        EXPECT_TRUE(WaitState(STATE_PLAYING, 3s)) << "state " << Engine()->GetState();
    }
    // With 1 removed and 2 still there, the lowest free number is 1, while counting on from the
    // highest would give 3. The checks below tell the two apart.
    std::filesystem::remove(Shot(1));
    WaitOutDebounce();
    Click(player_->Controls().btnCapture);
    ASSERT_TRUE(WaitFile(Shot(1)));
    EXPECT_TRUE(IsPngOfSize(Shot(1), 320, 240));
    EXPECT_FALSE(PathExists(Shot(3)));
    EXPECT_EQ(CaptureCount(), 2);
}

// The picture is named from the recording's whole name, not from the cut
// label, and a long name of non-ASCII characters is cut between characters.
TEST_F(PlayerCaptureTest, LongNonAsciiNamesAreShownCutAndCapturedWhole)
{
    const std::string name =
        "Hành trình ngày 30 tháng 6 năm 2015 từ Hà Nội đến Hải Phòng qua cầu Thanh Trì và quốc lộ 5.MP4";
    testsupport::TempFolder folder("capture-names");
    const std::string path = folder.File(name);
    std::filesystem::copy_file(testsupport::FixturePath("drive_moov_last.mp4"), path);
    player_->OpenRecording(path, name);
    ASSERT_TRUE(WaitPlayingPast(300));
    unsigned w = 0, h = 0;
    ASSERT_TRUE(PumpUntil([&] { Engine()->GetVideoSize(&w, &h); return w > 0; }, 5s));

    const wxString shown = player_->Controls().txtFilename->GetLabel();
    ASSERT_FALSE(shown.empty()) << "the name field went blank";
    // Compared as wide text, not bytes: a label cut inside a multi-byte character would not be a
    // prefix of the name.
    EXPECT_TRUE(wxString::FromUTF8(name).StartsWith(shown)) << shown.utf8_str();
    EXPECT_LT(shown.length(), wxString::FromUTF8(name).length()) << "the name is cut to the field";

    Click(player_->Controls().btnCapture);
    // The four bytes dropped are ".MP4"; they are ASCII, so cutting by bytes cannot split a
    // character here.
    const std::string picture = player_->GetCaptureFolder() + name.substr(0, name.size() - 4) + "_0001.PNG";
    ASSERT_TRUE(WaitFile(picture)) << picture;
    EXPECT_TRUE(IsPngOfSize(picture, 320, 240));
    EXPECT_EQ(CaptureCount(), 1);
}

// Any existing path takes its number, even one that cannot be read as a
// file; nothing there is replaced or written through.
TEST_F(PlayerCaptureTest, ANameThatExistsInAnyFormIsSkipped)
{
    std::filesystem::create_directory(Shot(1));
    const std::string target = player_->GetCaptureFolder() + "target.png";
    // The link's target does not exist. A check that follows links would take number 2 for free,
    // and writing there would create target.png.
    ASSERT_EQ(::symlink(target.c_str(), Shot(2).c_str()), 0);
    StartVideo();

    Click(player_->Controls().btnCapture);
    ASSERT_TRUE(WaitFile(Shot(3)));
    EXPECT_TRUE(IsPngOfSize(Shot(3), 320, 240));
    EXPECT_TRUE(std::filesystem::is_directory(Shot(1)));
    EXPECT_TRUE(std::filesystem::is_symlink(Shot(2)));
    EXPECT_FALSE(PathExists(target)) << "written through the link";
}

TEST_F(PlayerCaptureTest, NothingIsCapturedWithoutPlayback)
{
    // Nothing opened.
    Click(player_->Controls().btnCapture);
    Click(player_->Controls().btnExpand);
    // Nothing is expected to happen, so there is no condition to poll for; the fixed wait gives a
    // wrongly opened window time to appear.
    Pump(300ms);
    EXPECT_FALSE(player_->Controls().captureWindow->IsShown());

    // Stopped.
    StartVideo();
    Click(player_->Controls().btnStop);
    ASSERT_TRUE(WaitState(STATE_STOPPED));
    WaitOutDebounce();
    Click(player_->Controls().btnCapture);
    Click(player_->Controls().btnExpand);
    Pump(500ms);
    EXPECT_EQ(CaptureCount(), 0);
    EXPECT_FALSE(player_->Controls().captureWindow->IsShown());
    EXPECT_TRUE(player_->IsEnabled());
}

TEST_F(PlayerCaptureTest, CapturingWhilePausedStaysPaused)
{
    StartVideo();
    Click(player_->Controls().btnPause);
    ASSERT_TRUE(WaitState(STATE_PAUSED));
    Click(player_->Controls().btnCapture);
    ASSERT_TRUE(WaitFile(Shot(1)));
    EXPECT_TRUE(IsPngOfSize(Shot(1), 320, 240));
    // Leaves time for a mistaken resume to show before the state is read.
    Pump(500ms);
    EXPECT_EQ(Engine()->GetState(), STATE_PAUSED);
    EXPECT_TRUE(player_->Controls().btnPlay->IsShown());
}

// A recording without GPS records: the only position the player re-sends
// after opening is the one the capture window's closing asks for.
TEST_F(PlayerCaptureTest, ExpandWhilePlayingHoldsPlaybackUntilTheWindowCloses)
{
    StartVideo("no_gps.mp4");
    Pump(200ms);
    // Counting starts only after playback has settled, so positions sent while opening are left
    // out. The reference stays live: it must read 0 while the window is open and 1 after it
    // closes.
    int& positions = CountEvents(wxEVT_GPS_POSITION);

    Click(player_->Controls().btnExpand);
    ASSERT_TRUE(WaitState(STATE_PAUSED, 3s)) << "state " << Engine()->GetState();
    wxCaptureFrame* window = player_->Controls().captureWindow;
    ASSERT_TRUE(PumpUntil([&] { return window->IsShownOnScreen(); }, 3s));
    EXPECT_TRUE(skin::IsModal(window));
    EXPECT_FALSE(player_->IsEnabled());
    EXPECT_TRUE(IsPngOfSize(player_->GetCaptureFolder() + "current_image.temp", 320, 240));
    // The window is 354 by 315 for a 320 by 240 picture. With the picture at (9, 27), 25 pixels
    // remain to its right and 48 below it.
    EXPECT_EQ(window->GetSize(), wxSize(320 + 34, 240 + 75));
    EXPECT_EQ(window->GetPicture()->GetRect(), wxRect(9, 27, 320, 240));
    Pump(300ms);
    EXPECT_EQ(Engine()->GetState(), STATE_PAUSED);
    EXPECT_EQ(positions, 0);

    CloseCaptureWindow();
    EXPECT_TRUE(WaitState(STATE_PLAYING, 3s)) << "state " << Engine()->GetState();
    EXPECT_TRUE(player_->IsEnabled());
    EXPECT_FALSE(skin::IsModal(window));
    EXPECT_TRUE(PumpUntil([&] { return positions == 1; }, 2s)) << positions << " positions";
}

TEST_F(PlayerCaptureTest, ExpandWhilePausedStaysPausedAfterClosing)
{
    StartVideo("no_gps.mp4");
    Click(player_->Controls().btnPause);
    ASSERT_TRUE(WaitState(STATE_PAUSED));
    Pump(200ms);
    int& positions = CountEvents(wxEVT_GPS_POSITION);

    Click(player_->Controls().btnExpand);
    ASSERT_TRUE(PumpUntil([&] { return player_->Controls().captureWindow->IsShownOnScreen(); }, 3s));
    EXPECT_FALSE(player_->IsEnabled());
    EXPECT_TRUE(IsPngOfSize(player_->GetCaptureFolder() + "current_image.temp", 320, 240));

    CloseCaptureWindow();
    Pump(500ms);
    EXPECT_EQ(Engine()->GetState(), STATE_PAUSED);
    EXPECT_TRUE(player_->IsEnabled());
    // Closing asks for a position only when playback had been running; after a pause the count
    // stays 0.
    EXPECT_EQ(positions, 0);
}

}  // namespace
