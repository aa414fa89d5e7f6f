// The car's speed beside the clock and the speed graph in the player window
// as the program builds it, with libVLC playing real recordings: the read-out
// and the marker follow playback, a click on the graph seeks, recordings
// without fixes show the dash and an empty graph, and the mph setting.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "app/player_window_fixture.h"
#include "skin/controls/skin_graph.h"
#include "support/gui_test.h"
#include "support/gui_windows.h"

using namespace std::chrono_literals;
using playertest::PlayerWindowTest;
using testsupport::PumpUntil;

namespace {

const std::string kDash = "\xE2\x80\x93";

bool IsSpeed(const std::string& text, const char* unit)
{
    return std::regex_match(text, std::regex(std::string("[0-9]+ ") + unit));
}

class PlayerSpeedTest : public PlayerWindowTest {
protected:
    wxSkinSpeedGraph* Graph() { return player_->Controls().graphSpeed; }
    std::string SpeedLabel() { return Label(player_->Controls().txtRoadSpeed); }
    int MarkerX()
    {
        int x = -1;
        Graph()->GetMarkerX(&x);
        return x;
    }
    // A click on the graph's plot at the column of `ms`.
    void ClickGraphAt(std::int64_t ms)
    {
        const skin::Area plot = Graph()->GetPlot();
        int x = 0;
        ASSERT_TRUE(skin::GraphX(ms, Graph()->GetLength(), plot, &x));
        wxPoint screen;
        ASSERT_TRUE(playertest::ClickablePoint(Graph(), &screen));
        mouse_.Click(testsupport::Mouse::At(Graph(), x, plot.y + plot.height / 2));
    }
};

TEST_F(PlayerSpeedTest, TheSpeedAndTheMarkerFollowPlayback)
{
    for (const std::string name : {"drive_moov_last.mp4", "drive.ts"}) {
        SCOPED_TRACE(name);
        OpenFixture(name);
        // A stream's records come with its pass, after the first frame.
        ASSERT_TRUE(PumpUntil([&] { return IsSpeed(SpeedLabel(), "km/h") && !Graph()->GetRuns().empty(); }, 10s))
            << "speed '" << SpeedLabel() << "', " << Graph()->GetSamples().size() << " samples, graph length "
            << Graph()->GetLength() << ", " << PlaybackReport();
        // The fixtures drive at 30 to 60 km/h.
        const int kmh = std::stoi(SpeedLabel());
        EXPECT_GE(kmh, 25);
        EXPECT_LE(kmh, 65);
        EXPECT_DOUBLE_EQ(Graph()->GetScaleMax(), 60);
        EXPECT_TRUE(Graph()->IsShownOnScreen());

        ASSERT_TRUE(WaitPlayingPast(1000)) << PlaybackReport();
        const int before = MarkerX();
        ASSERT_GE(before, 0);
        ASSERT_TRUE(WaitPlayingPast(4000)) << PlaybackReport();
        ASSERT_TRUE(PumpUntil([&] { return MarkerX() > before + 10; }, 3s)) << before << " -> " << MarkerX();
        EXPECT_TRUE(IsSpeed(SpeedLabel(), "km/h")) << SpeedLabel();
    }
}

TEST_F(PlayerSpeedTest, AClickOnTheGraphSeeks)
{
    for (const std::string name : {"drive_moov_last.mp4", "drive.ts"}) {
        SCOPED_TRACE(name);
        OpenFixture(name);
        ASSERT_TRUE(WaitPlayingPast(500));
        ASSERT_TRUE(PumpUntil([&] { return Graph()->GetLength() > 9000; }, 5s)) << Graph()->GetLength();
        // Forward, then back: the clock jumps near the time under the pointer.
        for (const std::int64_t target : {7500, 2000}) {
            SCOPED_TRACE(target);
            ClickGraphAt(target);
            ASSERT_TRUE(PumpUntil(
                [&] {
                    const std::int64_t t = Engine()->GetTime();
                    return t >= target - 400 && t <= target + 900;
                },
                5s))
                << "time " << Engine()->GetTime();
            // The read-out too ("00:00:07" or the second after it).
            const auto seconds = [&] { return std::stoi(Label(player_->Controls().txtElapsed).substr(6, 2)); };
            ASSERT_TRUE(PumpUntil([&] { return seconds() >= target / 1000 && seconds() <= target / 1000 + 1; }, 3s))
                << Label(player_->Controls().txtElapsed);
            EXPECT_NEAR(Graph()->GetMarker(), target, 1200);
        }
    }
}

TEST_F(PlayerSpeedTest, RecordingsWithoutFixesShowTheDashAndAnEmptyGraph)
{
    for (const std::string name : {"no_fix.mp4", "no_gps.mp4", "no_registration.ts"}) {
        SCOPED_TRACE(name);
        OpenFixture(name);
        ASSERT_TRUE(WaitPlayingPast(1500));
        EXPECT_EQ(SpeedLabel(), kDash + " km/h");
        EXPECT_TRUE(Graph()->GetSamples().empty()) << Graph()->GetSamples().size();
        EXPECT_TRUE(Graph()->GetRuns().empty());
        // The frame is still there, and the moment on it.
        EXPECT_TRUE(Graph()->IsShownOnScreen());
        EXPECT_GE(MarkerX(), 0);
    }
    // After a recording with fixes, none of its speeds stays.
    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(PumpUntil([&] { return IsSpeed(SpeedLabel(), "km/h"); }, 5s)) << SpeedLabel();
    OpenFixture("no_gps.mp4");
    ASSERT_TRUE(WaitPlayingPast(500));
    EXPECT_EQ(SpeedLabel(), kDash + " km/h");
    EXPECT_TRUE(Graph()->GetRuns().empty());
}

// The unit from the user's settings file.
class PlayerSpeedMphTest : public PlayerSpeedTest {
protected:
    std::string SettingsFile() const { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/orvana/orvana.conf"; }
    void BeforeStart() override
    {
        std::filesystem::create_directories(std::filesystem::path(SettingsFile()).parent_path());
        std::ofstream(SettingsFile()) << "[Player]\nSpeedUnit=mph\n";
    }
    void TearDown() override
    {
        PlayerSpeedTest::TearDown();
        std::filesystem::remove(SettingsFile());
    }
};

TEST_F(PlayerSpeedMphTest, TheSettingShowsMiles)
{
    ASSERT_EQ(player_->GetSpeedUnit(), player::SpeedUnit::Mph);
    EXPECT_EQ(SpeedLabel(), kDash + " mph") << "before any recording";
    OpenFixture("drive_moov_last.mp4");
    ASSERT_TRUE(PumpUntil([&] { return IsSpeed(SpeedLabel(), "mph"); }, 5s)) << SpeedLabel();
    // 30 to 60 km/h.
    const int mph = std::stoi(SpeedLabel());
    EXPECT_GE(mph, 15);
    EXPECT_LE(mph, 40);
    EXPECT_DOUBLE_EQ(Graph()->GetScaleMax(), 40);
}

}  // namespace
