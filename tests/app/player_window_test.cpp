// The player window as the program builds it, driven through its real
// buttons with libVLC playing real recordings: transport, the clock
// read-outs, seeking, volume and speed.

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "app/player_rules.h"
#include "app/player_window_fixture.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_sliders.h"
#include "support/gui_test.h"

using namespace std::chrono_literals;
using playertest::PlayerWindowTest;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace {

TEST_F(PlayerWindowTest, PlayAndPauseShareOnePlaceAndToggle)
{
    EXPECT_EQ(hub_.btnPlay->GetId(), 203);
    EXPECT_EQ(hub_.btnPause->GetId(), 203);
    EXPECT_TRUE(hub_.btnPlay->IsShown());
    EXPECT_FALSE(hub_.btnPause->IsShown());

    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));
    // Opening shows the pause button where the play button is.
    EXPECT_FALSE(hub_.btnPlay->IsShown());
    ASSERT_TRUE(hub_.btnPause->IsShown());
    EXPECT_EQ(hub_.btnPause->GetRect(), hub_.btnPlay->GetRect());

    Click(hub_.btnPause);
    EXPECT_TRUE(WaitState(STATE_PAUSED)) << "state " << Engine()->GetState();
    EXPECT_TRUE(hub_.btnPlay->IsShown());
    EXPECT_FALSE(hub_.btnPause->IsShown());

    Click(hub_.btnPlay);
    EXPECT_TRUE(WaitState(STATE_PLAYING)) << "state " << Engine()->GetState();
    EXPECT_FALSE(hub_.btnPlay->IsShown());
    EXPECT_TRUE(hub_.btnPause->IsShown());
}

TEST_F(PlayerWindowTest, PlayAfterStopStartsTheRecordingAgain)
{
    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(WaitPlayingPast(1500));

    Click(hub_.btnStop);
    ASSERT_TRUE(WaitState(STATE_STOPPED)) << "state " << Engine()->GetState();
    EXPECT_TRUE(hub_.btnPlay->IsShown());
    EXPECT_FALSE(hub_.btnPause->IsShown());

    Click(hub_.btnPlay);
    ASSERT_TRUE(WaitPlayingPast(0)) << "state " << Engine()->GetState();
    EXPECT_LT(Engine()->GetTime(), 1000) << "not from the start";
    EXPECT_EQ(player_->GetCurrentName(), "drive_moov_last.mp4");
    EXPECT_TRUE(hub_.btnPause->IsShown());
}

TEST_F(PlayerWindowTest, PlayWithNothingOpenedDoesNothing)
{
    const int before = Engine()->GetState();
    Click(hub_.btnPlay);
    Pump(300ms);
    EXPECT_EQ(Engine()->GetState(), before);
    EXPECT_TRUE(player_->GetCurrentName().empty());
    EXPECT_TRUE(hub_.btnPlay->IsShown());
    EXPECT_FALSE(hub_.btnPause->IsShown());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(PlayerWindowTest, PlayModeButtonSwapsWithTheRepeatButton)
{
    EXPECT_EQ(hub_.btnPlayMode->GetId(), 211);
    EXPECT_EQ(hub_.btnRepeatMode->GetId(), 211);
    ASSERT_FALSE(player_->GetPlayMode());
    ASSERT_FALSE(hub_.btnRepeatMode->IsShown());
    const wxRect place = hub_.btnPlayMode->GetRect();

    Click(hub_.btnPlayMode);
    EXPECT_TRUE(player_->GetPlayMode());
    EXPECT_FALSE(hub_.btnPlayMode->IsShown());
    ASSERT_TRUE(hub_.btnRepeatMode->IsShown());
    EXPECT_EQ(hub_.btnRepeatMode->GetRect(), place);

    Click(hub_.btnRepeatMode);
    EXPECT_FALSE(player_->GetPlayMode());
    EXPECT_TRUE(hub_.btnPlayMode->IsShown());
    EXPECT_FALSE(hub_.btnRepeatMode->IsShown());
    EXPECT_EQ(hub_.btnPlayMode->GetRect(), place);
}

// Every control the user clicks lies in the window where a click reaches
// it. Broken when the control bar's rows do not overlap as laid out.
TEST_F(PlayerWindowTest, EveryClickableControlCanBeReached)
{
    const std::pair<const char*, wxWindow*> controls[] = {
        {"play", hub_.btnPlay},           {"stop", hub_.btnStop},         {"next", hub_.btnNext},
        {"previous", hub_.btnPrevious},   {"list off", hub_.btnListOff},  {"map off", hub_.btnMapOff},
        {"play mode", hub_.btnPlayMode},  {"faster", hub_.btnFaster},     {"slower", hub_.btnSlower},
        {"capture", hub_.btnCapture},     {"expand", hub_.btnExpand},     {"progress", hub_.slnProgress},
        {"volume", hub_.slnVolume},
    };
    const wxRect window(wxPoint(0, 0), player_->GetClientSize());
    for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(window.Contains(control->GetRect()))
            << "at " << control->GetPosition().x << "," << control->GetPosition().y << " size "
            << control->GetSize().x << "x" << control->GetSize().y << " in a " << window.width << "x"
            << window.height << " window";
        wxPoint point;
        EXPECT_TRUE(playertest::ClickablePoint(control, &point));
    }
    // The read-outs are seen too.
    for (wxWindow* text : {(wxWindow*)hub_.txtElapsed, (wxWindow*)hub_.txtTotal, (wxWindow*)hub_.txtVolume,
                           (wxWindow*)hub_.txtSpeed, (wxWindow*)hub_.txtFilename})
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
        EXPECT_EQ(hub_.slnProgress->GetRange(), 100);
        EXPECT_EQ(hub_.slnProgress->GetValue(), 0);
        EXPECT_EQ(Label(hub_.txtFilename), name);
        ASSERT_TRUE(PumpUntil([&] { return Label(hub_.txtElapsed) == "00:00:01"; }, 5s))
            << "elapsed " << Label(hub_.txtElapsed);
        const int early = hub_.slnProgress->GetValue();
        EXPECT_GT(early, 0);
        ASSERT_TRUE(PumpUntil([&] { return Label(hub_.txtElapsed) == "00:00:02"; }, 5s))
            << "elapsed " << Label(hub_.txtElapsed);
        EXPECT_GT(hub_.slnProgress->GetValue(), early);
        EXPECT_LE(hub_.slnProgress->GetValue(), 100);
        EXPECT_EQ(hub_.slnProgress->GetRange(), 100);
        if (Engine()->GetKind() == KIND_TS) {
            EXPECT_NEAR(Engine()->GetStreamDuration(), 3000, 200);
            EXPECT_EQ(Label(hub_.txtTotal), player::FormatTotal(Engine()->GetStreamDuration()));
        } else {
            EXPECT_EQ(Label(hub_.txtTotal), "/00:00:03");
        }
    }
}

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
    wxCommandEvent early = SliderEvent(hub_.slnProgress, 50);
    player_->GetEventHandler()->ProcessEvent(early);
    ASSERT_TRUE(WaitPlayingPast(300));
    Pump(300ms);
    EXPECT_LT(Engine()->GetTime(), 2000) << "seeked without a length";

    ASSERT_TRUE(PumpUntil([&] { return Label(hub_.txtTotal) == "/00:00:10"; }, 5s)) << Label(hub_.txtTotal);
    wxCommandEvent known = SliderEvent(hub_.slnProgress, 50);
    player_->GetEventHandler()->ProcessEvent(known);
    EXPECT_TRUE(PumpUntil([&] { return Engine()->GetTime() >= 4900; }, 5s)) << "time " << Engine()->GetTime();
    EXPECT_TRUE(PumpUntil([&] { return Label(hub_.txtElapsed) >= "00:00:05"; }, 5s)) << Label(hub_.txtElapsed);
    EXPECT_GE(hub_.slnProgress->GetValue(), 49);
}

TEST_F(PlayerWindowTest, SeekingATransportStreamSetsThePosition)
{
    OpenFixture("drive.ts");
    ASSERT_TRUE(WaitPlayingPast(200));
    wxCommandEvent seek = SliderEvent(hub_.slnProgress, 70);
    player_->GetEventHandler()->ProcessEvent(seek);
    EXPECT_TRUE(PumpUntil([&] { return Engine()->GetPosition() >= 0.69f; }, 5s))
        << "position " << Engine()->GetPosition();
    EXPECT_TRUE(PumpUntil([&] { return Label(hub_.txtElapsed) >= "00:00:07"; }, 5s)) << Label(hub_.txtElapsed);
    EXPECT_GE(hub_.slnProgress->GetValue(), 69);
}

TEST_F(PlayerWindowTest, VolumeSliderSetsTheEngineVolumeAndTheText)
{
    // Bound to the engine's volume at start.
    const int initial = Engine()->GetVolume();
    EXPECT_EQ(hub_.slnVolume->GetValue(), initial);
    EXPECT_EQ(Label(hub_.txtVolume), std::to_string(initial));

    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));
    wxPoint point;
    ASSERT_TRUE(playertest::ClickablePoint(hub_.slnVolume, &point));
    // Near the left end, so the value surely changes.
    point.x = hub_.slnVolume->GetScreenRect().x + hub_.slnVolume->GetSize().x / 4;
    mouse_.Click(point);
    const int value = hub_.slnVolume->GetValue();
    EXPECT_NE(value, initial);
    EXPECT_TRUE(PumpUntil([&] { return Engine()->GetVolume() == value; }, 2s))
        << "engine " << Engine()->GetVolume() << ", slider " << value;
    EXPECT_EQ(Label(hub_.txtVolume), std::to_string(value));
}

TEST_F(PlayerWindowTest, SpeedStepsBetweenOneAndFour)
{
    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));
    ASSERT_EQ(Label(hub_.txtSpeed), "1.0");
    struct Step {
        wxWindow* button;
        const char* text;
    };
    // At 4.0 and at 1.0 a step only shows the rate again.
    const Step steps[] = {{hub_.btnFaster, "2.0"}, {hub_.btnFaster, "3.0"}, {hub_.btnFaster, "4.0"},
                          {hub_.btnFaster, "4.0"}, {hub_.btnSlower, "3.0"}, {hub_.btnSlower, "2.0"},
                          {hub_.btnSlower, "1.0"}, {hub_.btnSlower, "1.0"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.button == hub_.btnFaster ? "faster to " : "slower to ") + step.text);
        hub_.txtSpeed->SetLabel("-");
        Click(step.button);
        EXPECT_EQ(Label(hub_.txtSpeed), step.text);
        EXPECT_EQ(player::RateText(Engine()->GetRate()), step.text);
    }
}

TEST_F(PlayerWindowTest, SpeedButtonsDoNothingWhileStopped)
{
    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));
    Click(hub_.btnStop);
    ASSERT_TRUE(WaitState(STATE_STOPPED));
    hub_.txtSpeed->SetLabel("-");
    Click(hub_.btnFaster);
    EXPECT_EQ(Label(hub_.txtSpeed), "-");
    EXPECT_FLOAT_EQ(Engine()->GetRate(), 1.0f);
}

}  // namespace
