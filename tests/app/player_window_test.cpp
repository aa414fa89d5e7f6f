// The player window as the program builds it, driven through its real
// buttons with libVLC playing real recordings: transport, the clock
// read-outs, seeking, volume and speed.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>
#include <string>

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "app/player_rules.h"
#include "app/player_window_fixture.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_sliders.h"
#include "support/desktop/failing_card.h"
#include "support/desktop/temp_dir.h"
#include "support/gui_test.h"
#include "support/gui_windows.h"

using namespace std::chrono_literals;
using playertest::PlayerWindowTest;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace {

// Both buttons carry id 203, so the id cannot tell one from the other and the test goes by which
// of them is shown. The pair is checked at four moments: before anything is opened, while playing,
// after a pause and after resuming.
TEST_F(PlayerWindowTest, PlayAndPauseShareOnePlaceAndToggle)
{
    EXPECT_EQ(player_->Controls().btnPlay->GetId(), 203);
    EXPECT_EQ(player_->Controls().btnPause->GetId(), 203);
    EXPECT_TRUE(player_->Controls().btnPlay->IsShown());
    EXPECT_FALSE(player_->Controls().btnPause->IsShown());

    OpenFixture("drive_moov_last.mp4");
    // A clock past 0 shows that playback is really running, so the button checks that follow do
    // not depend on how long opening takes.
    ASSERT_TRUE(WaitPlayingPast(0));
    // Opening shows the pause button where the play button is.
    EXPECT_FALSE(player_->Controls().btnPlay->IsShown());
    // An assertion that ends the test, because the next step clicks this button and Click needs a
    // shown control.
    ASSERT_TRUE(player_->Controls().btnPause->IsShown());
    EXPECT_EQ(player_->Controls().btnPause->GetRect(), player_->Controls().btnPlay->GetRect());

    Click(player_->Controls().btnPause);
    // The state is waited for before the buttons are checked, since the engine may reach it some
    // time after the click.
    EXPECT_TRUE(WaitState(STATE_PAUSED)) << "state " << Engine()->GetState();
    EXPECT_TRUE(player_->Controls().btnPlay->IsShown());
    EXPECT_FALSE(player_->Controls().btnPause->IsShown());

    Click(player_->Controls().btnPlay);
    EXPECT_TRUE(WaitState(STATE_PLAYING)) << "state " << Engine()->GetState();
    EXPECT_FALSE(player_->Controls().btnPlay->IsShown());
    EXPECT_TRUE(player_->Controls().btnPause->IsShown());
}

// The recording first plays past 1500 ms so that a restart and a resume can be told apart: a
// resume from where it stopped would read 1500 or more, while a restart has to read under 1000.
TEST_F(PlayerWindowTest, PlayAfterStopStartsTheRecordingAgain)
{
    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(WaitPlayingPast(1500));

    Click(player_->Controls().btnStop);
    ASSERT_TRUE(WaitState(STATE_STOPPED)) << "state " << Engine()->GetState();
    EXPECT_TRUE(player_->Controls().btnPlay->IsShown());
    EXPECT_FALSE(player_->Controls().btnPause->IsShown());

    Click(player_->Controls().btnPlay);
    ASSERT_TRUE(WaitPlayingPast(0)) << "state " << Engine()->GetState();
    // Read straight after the wait for a moving clock, so a fresh start is still well below one
    // second here.
    EXPECT_LT(Engine()->GetTime(), 1000) << "not from the start";
    EXPECT_EQ(player_->GetCurrentName(), "drive_moov_last.mp4");
    EXPECT_TRUE(player_->Controls().btnPause->IsShown());
}

// Runs for an MP4 and a transport stream in the same window, so the second pass also begins from a
// window that has already been played in and stopped.
TEST_F(PlayerWindowTest, AfterStopTheClockAndTheSliderStandAtTheStart)
{
    for (const std::string name : {"drive_moov_last.mp4", "drive.ts"}) {
        SCOPED_TRACE(name);
        OpenFixture(name);
        // The read-out has a fixed width, so comparing it as text also orders it by time:
        // "00:00:10" sorts after "00:00:02". Using "at least" instead of an exact match lets the
        // wait succeed even if the display passes over that second.
        ASSERT_TRUE(PumpUntil([&] { return Label(player_->Controls().txtElapsed) >= "00:00:02"; }, 8s))
            << "elapsed " << Label(player_->Controls().txtElapsed);
        // Kept only for the failure message, which shows what the total was before the stop.
        const std::string total = Label(player_->Controls().txtTotal);
        Click(player_->Controls().btnStop);
        ASSERT_TRUE(WaitState(STATE_STOPPED)) << "state " << Engine()->GetState();
        EXPECT_TRUE(PumpUntil([&] { return Label(player_->Controls().txtElapsed) == "00:00:00"; }, 2s))
            << "elapsed " << Label(player_->Controls().txtElapsed);
        // Checked without a wait of its own, so the slider must be back at 0 by the time the
        // elapsed text reads zero.
        EXPECT_EQ(player_->Controls().slnProgress->GetValue(), 0);
        // Late notifications from the stopped player change nothing.
        Pump(300ms);
        EXPECT_EQ(Label(player_->Controls().txtElapsed), "00:00:00");
        EXPECT_EQ(player_->Controls().slnProgress->GetValue(), 0);
        // rfind with position 0 asks whether the text begins with the prefix: "/00:00:10" passes
        // and "/00:01:00" does not. The next check rules out a minus sign, as a total worked out
        // from a bad length would show.
        EXPECT_EQ(Label(player_->Controls().txtTotal).rfind("/00:00:", 0), 0u) << Label(player_->Controls().txtTotal);
        EXPECT_EQ(Label(player_->Controls().txtTotal).find('-'), std::string::npos) << "total was " << total;
    }
}

TEST_F(PlayerWindowTest, PlayWithNothingOpenedDoesNothing)
{
    // The idle state is remembered and not named, so the test holds whichever state the engine
    // starts in.
    const int before = Engine()->GetState();
    Click(player_->Controls().btnPlay);
    // Something that must not happen cannot be waited for, so events are handled for a fixed time,
    // giving an unwanted start or message the chance to appear.
    Pump(300ms);
    EXPECT_EQ(Engine()->GetState(), before);
    EXPECT_TRUE(player_->GetCurrentName().empty());
    EXPECT_TRUE(player_->Controls().btnPlay->IsShown());
    EXPECT_FALSE(player_->Controls().btnPause->IsShown());
    EXPECT_TRUE(messages_.empty());
}

// Works like the play and pause pair: two buttons with id 211 in one place, with GetPlayMode
// deciding which is shown. False shows the play mode button and true the repeat button.
TEST_F(PlayerWindowTest, PlayModeButtonSwapsWithTheRepeatButton)
{
    EXPECT_EQ(player_->Controls().btnPlayMode->GetId(), 211);
    EXPECT_EQ(player_->Controls().btnRepeatMode->GetId(), 211);
    ASSERT_FALSE(player_->GetPlayMode());
    ASSERT_FALSE(player_->Controls().btnRepeatMode->IsShown());
    // Taken before the first click, so both buttons are compared with the original place and a
    // drift over the two swaps would be noticed.
    const wxRect place = player_->Controls().btnPlayMode->GetRect();

    Click(player_->Controls().btnPlayMode);
    // Nothing is waited for here, so the mode and both buttons must have changed by the time Click
    // returns.
    EXPECT_TRUE(player_->GetPlayMode());
    EXPECT_FALSE(player_->Controls().btnPlayMode->IsShown());
    ASSERT_TRUE(player_->Controls().btnRepeatMode->IsShown());
    EXPECT_EQ(player_->Controls().btnRepeatMode->GetRect(), place);

    Click(player_->Controls().btnRepeatMode);
    EXPECT_FALSE(player_->GetPlayMode());
    EXPECT_TRUE(player_->Controls().btnPlayMode->IsShown());
    EXPECT_FALSE(player_->Controls().btnRepeatMode->IsShown());
    EXPECT_EQ(player_->Controls().btnPlayMode->GetRect(), place);
}

// Every control the user clicks lies in the window where a click reaches
// it. Broken when the control bar's rows do not overlap as laid out.
TEST_F(PlayerWindowTest, EveryClickableControlCanBeReached)
{
    // The pause and repeat buttons are left out because they are hidden at the start, and a hidden
    // control offers no point to click. The names serve only to tell which control failed.
    const std::pair<const char*, wxWindow*> controls[] = {
        {"play", player_->Controls().btnPlay},           {"stop", player_->Controls().btnStop},         {"next", player_->Controls().btnNext},
        {"previous", player_->Controls().btnPrevious},   {"list off", player_->Controls().btnListOff},  {"map off", player_->Controls().btnMapOff},
        {"play mode", player_->Controls().btnPlayMode},  {"faster", player_->Controls().btnFaster},     {"slower", player_->Controls().btnSlower},
        {"capture", player_->Controls().btnCapture},     {"expand", player_->Controls().btnExpand},     {"progress", player_->Controls().slnProgress},
        {"volume", player_->Controls().slnVolume},
    };
    // A child's rectangle is given relative to its parent's client area, so the window is placed
    // at 0,0 and not at its position on the screen.
    const wxRect window(wxPoint(0, 0), player_->GetClientSize());
    for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        // The whole rectangle has to fit, so a control cut off by a single pixel at the window's
        // edge fails.
        EXPECT_TRUE(window.Contains(control->GetRect()))
            << "at " << control->GetPosition().x << "," << control->GetPosition().y << " size "
            << control->GetSize().x << "x" << control->GetSize().y << " in a " << window.width << "x"
            << window.height << " window";
        wxPoint point;
        // Catches what the rectangle check cannot see: a control that lies inside the window but
        // is covered by another one. The point itself is not used afterwards.
        EXPECT_TRUE(playertest::ClickablePoint(control, &point));
    }
    // The read-outs are seen too.
    for (wxWindow* text : {(wxWindow*)player_->Controls().txtElapsed, (wxWindow*)player_->Controls().txtTotal, (wxWindow*)player_->Controls().txtVolume,
                           (wxWindow*)player_->Controls().txtSpeed, (wxWindow*)player_->Controls().txtFilename})
        EXPECT_TRUE(window.Contains(text->GetRect()))
            << Label(text) << " at " << text->GetPosition().x << "," << text->GetPosition().y;
}

// The read-outs of both kinds of recording while they play, one after the
// other in the same window.
TEST_F(PlayerWindowTest, ClockFollowsPlayback)
{
    for (const std::string name : {"short_3s.mp4", "short_3s.ts"}) {
        SCOPED_TRACE(name);
        OpenFixture(name);
        // Read directly after opening, before playback is waited for: the slider must already run
        // from 0 to 100 and stand at 0. In the second pass this also shows that the first
        // recording's progress is gone.
        EXPECT_EQ(player_->Controls().slnProgress->GetRange(), 100);
        EXPECT_EQ(player_->Controls().slnProgress->GetValue(), 0);
        EXPECT_EQ(Label(player_->Controls().txtFilename), name);
        // An exact match, so the display has to show this second and not jump over it; the
        // recording is only about three seconds long.
        ASSERT_TRUE(PumpUntil([&] { return Label(player_->Controls().txtElapsed) == "00:00:01"; }, 5s))
            << "elapsed " << Label(player_->Controls().txtElapsed);
        // One second of three is about 33 on a slider of 100. The test asks only for more than 0
        // here and for a larger value at two seconds, which leaves room for uneven clock steps.
        const int early = player_->Controls().slnProgress->GetValue();
        EXPECT_GT(early, 0);
        ASSERT_TRUE(PumpUntil([&] { return Label(player_->Controls().txtElapsed) == "00:00:02"; }, 5s))
            << "elapsed " << Label(player_->Controls().txtElapsed);
        EXPECT_GT(player_->Controls().slnProgress->GetValue(), early);
        EXPECT_LE(player_->Controls().slnProgress->GetValue(), 100);
        EXPECT_EQ(player_->Controls().slnProgress->GetRange(), 100);
        // A transport stream's length is measured, so 2800 to 3200 ms is accepted and the label is
        // compared with that same measured length put through FormatTotal. A fixed text could be a
        // second off; the MP4's total is exact enough for one.
        if (Engine()->GetKind() == KIND_TS) {
            EXPECT_NEAR(Engine()->GetStreamDuration(), 3000, 200);
            EXPECT_EQ(Label(player_->Controls().txtTotal), player::FormatTotal(Engine()->GetStreamDuration()));
        } else {
            EXPECT_EQ(Label(player_->Controls().txtTotal), "/00:00:03");
        }
    }
}

// libVLC draws into a window of the picture's own shape, centred in the black
// panel: a 4:3 recording in the wide panel has bars left and right, from its
// first picture on, and the window follows the panel's size.
TEST_F(PlayerWindowTest, ThePictureWindowTakesTheVideosShapeAndFollowsThePanel)
{
    wxWindow* panel = player_->Controls().videoPanel;
    wxWindow* picture = player_->Controls().videoPicture;
    // Reads the panel's size on each call, so the same check serves before and after the resize.
    // As an example, a 4:3 picture in a panel of 800 by 450 is 600 wide, with 100 left free on
    // either side.
    const auto fitted = [&] {
        const wxSize size = panel->GetClientSize();
        const player::PictureRect fit = player::FitPicture(size.x, size.y, 320, 240);
        return picture->GetRect() == wxRect(fit.x, fit.y, fit.width, fit.height);
    };
    // Nothing played yet: the whole panel.
    EXPECT_EQ(picture->GetRect(), wxRect(wxPoint(0, 0), panel->GetClientSize()));
    OpenFixture("short_3s.mp4");
    ASSERT_TRUE(PumpUntil(fitted, 5s)) << "picture at " << picture->GetRect().x << "," << picture->GetRect().y
                                       << " " << picture->GetRect().width << "x" << picture->GetRect().height;
    // The fitted check trusts FitPicture for the expected rectangle. These two lines test the
    // outcome independently: a visible bar on the left and none above.
    EXPECT_GT(picture->GetPosition().x, 20);
    EXPECT_EQ(picture->GetPosition().y, 0);

    player_->SetSize(900, 700);
    // The panel's width is tested first because the picture still fits the old panel until the
    // resize arrives, and the fit alone would then pass too early.
    ASSERT_TRUE(PumpUntil([&] { return panel->GetClientSize().x > 800 && fitted(); }, 5s));
    // The bars are the panel's black; the picture shows the test colours.
    ASSERT_TRUE(WaitPlayingPast(500));
    // The grab covers the panel, so the picture's position, which is relative to the panel, can be
    // used directly as image coordinates.
    const wxImage screen = testsupport::Grab(panel);
    ASSERT_TRUE(screen.IsOk());
    // Half the picture's left offset is the middle of the left bar, away from both of its edges.
    const wxPoint bar(picture->GetPosition().x / 2, panel->GetClientSize().y / 2);
    // The three channels together must stay under 40 of a possible 765, which allows for a
    // slightly uneven black.
    EXPECT_LT(screen.GetRed(bar.x, bar.y) + screen.GetGreen(bar.x, bar.y) + screen.GetBlue(bar.x, bar.y), 40);
    int coloured = 0;
    // Samples the middle row every 8 pixels, keeping 4 pixels off each edge. A picture 400 wide
    // gives 49 samples, of which more than 10 must be bright.
    for (int x = picture->GetPosition().x + 4; x < picture->GetRect().GetRight() - 4; x += 8) {
        const int y = panel->GetClientSize().y / 2;
        // The strongest channel is used, so a pure red, green or blue counts as coloured although
        // its other channels are dark.
        if (std::max({screen.GetRed(x, y), screen.GetGreen(x, y), screen.GetBlue(x, y)}) > 150)
            ++coloured;
    }
    EXPECT_GT(coloured, 10) << "the picture window shows no video";
}

// A card going bad part-way through a recording (reads from three quarters
// on fail): the records before the failed read stay, the clock runs, and
// one message says that the recording could not be read whole.
TEST_F(PlayerWindowTest, AReadErrorPartWayKeepsTheClockAndSaysSoOnce)
{
    std::string why;
    // Where the failing card cannot be set up, here or at the mount below, the test is skipped
    // with the reason and does not count as a failure.
    if (!desktop::FailingCardUsable(&why))
        GTEST_SKIP() << why;
    desktop::TempDir work("orvana-player-card.");
    ASSERT_FALSE(work.Path().empty());
    const std::string source = work.Path() + "/source";
    std::filesystem::create_directory(source);
    // A transport stream long enough that opening it reads nothing near the
    // failure: its telemetry is read from the whole file (an MP4's sits in
    // its index, whose read errors orvana-gps's card test tries).
    const std::pair<const char*, const char*> recordings[] = {{"d01_0001.ts", "drive_40s.ts"}};
    for (const auto& [name, fixture] : recordings)
        std::filesystem::copy_file(testsupport::FixturePath(fixture), source + "/" + name);
    // Declared after the temporary folder and therefore destroyed before it, so the card goes away
    // while the folder it was mounted from still exists.
    desktop::FailingCard card;
    if (!card.Mount(source, work.Path(), &why))
        GTEST_SKIP() << why;
    player_->SetFolder(card.Path());

    for (const auto& [name, fixture] : recordings) {
        SCOPED_TRACE(name);
        const auto size = std::filesystem::file_size(source + "/" + name);
        // The size comes from the plain source folder, the playing from the card. Dividing before
        // multiplying gives a whole offset: 1,000,003 bytes make 250,000 and then 750,000. The
        // rule is set before opening so that the first read already falls under it.
        card.Rules("fail EIO " + std::to_string(size / 4 * 3) + " /" + name + "\n");
        messages_.clear();
        player_->OpenRecording(card.Path() + "/" + name, name);
        ASSERT_TRUE(WaitPlayingPast(1500));
        EXPECT_TRUE(PumpUntil([&] { return !messages_.empty(); }, 20s)) << "no message";
        // Neither the pass nor libVLC read the stream's end: the clock runs
        // on libVLC's time, the total told from how far it has read.
        EXPECT_TRUE(PumpUntil([&] { return Label(player_->Controls().txtElapsed) >= "00:00:08"; }, 15s))
            << Label(player_->Controls().txtElapsed);
        const std::string total = Label(player_->Controls().txtTotal);
        // The limits lie 12 seconds either side of 40, since a total estimated from the part read
        // so far cannot be exact. Both are compared as text, which works because the format has a
        // fixed width.
        EXPECT_GE(total, "/00:00:28") << "no total of the whole recording on the clock";
        EXPECT_LE(total, "/00:00:52");
        EXPECT_GT(player_->Controls().slnProgress->GetValue(), 0) << "the slider stands at its start";
        const auto telemetry = Engine()->Telemetry();
        EXPECT_TRUE(telemetry->ReadFailed());
        EXPECT_GT(telemetry->timeline.Count(), 10) << "the records before the failed read";
        EXPECT_LT(telemetry->timeline.Count(), 40) << "records past the failed read";
        // Leaves time for a second message to arrive before the count is taken. The count ends the
        // test if it is wrong, as the next line reads the first entry.
        Pump(1500ms);
        ASSERT_EQ(messages_.size(), 1u) << ::testing::PrintToString(messages_);
        EXPECT_NE(messages_[0].find(std::string(name) + " could not be read whole."), std::string::npos) << messages_[0];
        // Playback ends before the rules change and the card goes away, so the player is not left
        // reading from it.
        player_->GetEngine()->Stop();
        ASSERT_TRUE(WaitState(STATE_STOPPED));
    }
    card.Rules("");
}

// Builds the event a slider sends when the user moves it, with the slider's id and object filled
// in. The slider itself is not moved, so a value read from it later was put there by the player.
wxCommandEvent SliderEvent(wxWindow* slider, int value)
{
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetEventObject(slider);
    event.SetInt(value);
    return event;
}

TEST_F(PlayerWindowTest, SeekingAnMp4WaitsForItsLength)
{
    OpenFixture("drive_moov_last.mp4");
    // Before the first clock read-out the length is not known.
    wxCommandEvent early = SliderEvent(player_->Controls().slnProgress, 50);
    // ProcessEvent runs the handlers before it returns, so no clock event can be handled between
    // opening and this seek.
    player_->GetEventHandler()->ProcessEvent(early);
    ASSERT_TRUE(WaitPlayingPast(300));
    Pump(300ms);
    // Half of this ten-second recording would be near 5000 ms, while plain playback has barely
    // passed half a second, so 2000 separates the two clearly.
    EXPECT_LT(Engine()->GetTime(), 2000) << "seeked without a length";

    ASSERT_TRUE(PumpUntil([&] { return Label(player_->Controls().txtTotal) == "/00:00:10"; }, 5s)) << Label(player_->Controls().txtTotal);
    wxCommandEvent known = SliderEvent(player_->Controls().slnProgress, 50);
    player_->GetEventHandler()->ProcessEvent(known);
    // Slider value 50 of 100 over 10 seconds is 5000 ms; the wait accepts 4900 because a seek may
    // land slightly early.
    EXPECT_TRUE(PumpUntil([&] { return Engine()->GetTime() >= 4900; }, 5s)) << "time " << Engine()->GetTime();
    EXPECT_TRUE(PumpUntil([&] { return Label(player_->Controls().txtElapsed) >= "00:00:05"; }, 5s)) << Label(player_->Controls().txtElapsed);
    EXPECT_GE(player_->Controls().slnProgress->GetValue(), 49);
}

TEST_F(PlayerWindowTest, SeekingATransportStreamSetsThePosition)
{
    OpenFixture("drive.ts");
    ASSERT_TRUE(WaitPlayingPast(200));
    wxCommandEvent seek = SliderEvent(player_->Controls().slnProgress, 70);
    player_->GetEventHandler()->ProcessEvent(seek);
    // Slider value 70 becomes position 0.70 on a scale from 0 to 1, with 0.01 allowed below it.
    // Unlike the MP4 test, this one does not wait for a total before seeking.
    EXPECT_TRUE(PumpUntil([&] { return Engine()->GetPosition() >= 0.69f; }, 5s))
        << "position " << Engine()->GetPosition();
    EXPECT_TRUE(PumpUntil([&] { return Label(player_->Controls().txtElapsed) >= "00:00:07"; }, 5s)) << Label(player_->Controls().txtElapsed);
    EXPECT_GE(player_->Controls().slnProgress->GetValue(), 69);
}

TEST_F(PlayerWindowTest, VolumeSliderSetsTheEngineVolumeAndTheText)
{
    // Bound to the engine's volume at start.
    const int initial = Engine()->GetVolume();
    EXPECT_EQ(player_->Controls().slnVolume->GetValue(), initial);
    EXPECT_EQ(Label(player_->Controls().txtVolume), std::to_string(initial));

    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));
    wxPoint point;
    ASSERT_TRUE(playertest::ClickablePoint(player_->Controls().slnVolume, &point));
    // Near the left end, so the value surely changes.
    point.x = player_->Controls().slnVolume->GetScreenRect().x + player_->Controls().slnVolume->GetSize().x / 4;
    mouse_.Click(point);
    // The new value is read back and not computed from the pixel, since that depends on how the
    // slider maps its width. Engine and text are then held to this same number.
    const int value = player_->Controls().slnVolume->GetValue();
    EXPECT_NE(value, initial);
    EXPECT_TRUE(PumpUntil([&] { return Engine()->GetVolume() == value; }, 2s))
        << "engine " << Engine()->GetVolume() << ", slider " << value;
    EXPECT_EQ(Label(player_->Controls().txtVolume), std::to_string(value));
}

TEST_F(PlayerWindowTest, SpeedStepsBetweenOneAndFour)
{
    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));
    ASSERT_EQ(Label(player_->Controls().txtSpeed), "1.0");
    struct Step {
        wxWindow* button;
        const char* text;
    };
    // At 4.0 and at 1.0 a step only shows the rate again.
    const Step steps[] = {{player_->Controls().btnFaster, "2.0"}, {player_->Controls().btnFaster, "3.0"}, {player_->Controls().btnFaster, "4.0"},
                          {player_->Controls().btnFaster, "4.0"}, {player_->Controls().btnSlower, "3.0"}, {player_->Controls().btnSlower, "2.0"},
                          {player_->Controls().btnSlower, "1.0"}, {player_->Controls().btnSlower, "1.0"}};
    // The steps build on one another, so their order matters: three up, one more at the top, three
    // down, one more at the bottom.
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.button == player_->Controls().btnFaster ? "faster to " : "slower to ") + step.text);
        // The label is overwritten so that each click has to write it again. Without this, the
        // steps from 4.0 to 4.0 and from 1.0 to 1.0 would pass even if the button did nothing.
        player_->Controls().txtSpeed->SetLabel("-");
        Click(step.button);
        EXPECT_EQ(Label(player_->Controls().txtSpeed), step.text);
        EXPECT_EQ(player::RateText(Engine()->GetRate()), step.text);
    }
}

TEST_F(PlayerWindowTest, SpeedButtonsDoNothingWhileStopped)
{
    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));
    Click(player_->Controls().btnStop);
    ASSERT_TRUE(WaitState(STATE_STOPPED));
    // Here the mark must survive: an untouched "-" shows that the click wrote no rate at all, not
    // merely the same one.
    player_->Controls().txtSpeed->SetLabel("-");
    Click(player_->Controls().btnFaster);
    EXPECT_EQ(Label(player_->Controls().txtSpeed), "-");
    EXPECT_FLOAT_EQ(Engine()->GetRate(), 1.0f);
}

}  // namespace
