// The player window as the skin and its sizers lay it out: the places and
// sizes the description gives, the rows that share a line, the progress
// slider's width and the cut file name.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "app/player_rules.h"
#include "app/player_window_fixture.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_sliders.h"
#include "skin/controls/skin_static.h"
#include "skin/skin_registry.h"
#include "support/gui_test.h"
#include "support/temp_files.h"

using namespace std::chrono_literals;
using playertest::PlayerWindowTest;
using testsupport::PumpUntil;

namespace {

int CentreY(wxWindow* window)
{
    return window->GetPosition().y + window->GetSize().y / 2;
}

TEST_F(PlayerWindowTest, RegisteredControlsHaveThePlaceAndSizeTheDescriptionGives)
{
    const wxSkinDescription& skin = wxSkinRegistry::Get()->GetDescription();
    int checked = 0;
    for (const auto& [name, window] : wxSkinRegistry::Get()->GetWindows()) {
        SCOPED_TRACE(std::string(name.utf8_str()));
        if (window->IsTopLevel() || wxGetTopLevelParent(window) != player_)
            continue;
        const auto widget = skin.widgets.find(name);
        const auto placement = skin.placements.find(name);
        int x = -1, y = -1, w = -1, h = -1;
        if (widget != skin.widgets.end()) {
            x = widget->second.x, y = widget->second.y, w = widget->second.width, h = widget->second.height;
            // A skinned control without a given size is as large as its picture.
            const auto* control = dynamic_cast<wxSkinWindow*>(window);
            ASSERT_NE(control, nullptr);
            ASSERT_TRUE(control->GetNormalImage().IsOk());
            // The window sizes the progress slider's width and the whole
            // speed graph to the room the bar leaves.
            const bool sizedByWindow = name == "sln_speed_graph";
            if (w == -1 && name != "sln_main_loading" && !sizedByWindow) {
                EXPECT_EQ(window->GetSize().x, control->GetNormalImage().GetWidth());
            }
            if (h == -1 && !sizedByWindow) {
                EXPECT_EQ(window->GetSize().y, control->GetNormalImage().GetHeight());
            }
        } else if (placement != skin.placements.end()) {
            x = placement->second.x, y = placement->second.y, w = placement->second.width,
            h = placement->second.height;
        } else {
            ADD_FAILURE() << "registered but not in the description";
            continue;
        }
        // The description places the controls that no sizer moves.
        if (x != -1) {
            EXPECT_EQ(window->GetPosition().x, x);
        }
        if (y != -1) {
            EXPECT_EQ(window->GetPosition().y, y);
        }
        if (w != -1 && !wxDynamicCast(window, wxStaticText)) {
            EXPECT_EQ(window->GetSize().x, w);
        }
        if (h != -1 && !wxDynamicCast(window, wxStaticText)) {
            EXPECT_EQ(window->GetSize().y, h);
        }
        ++checked;
    }
    EXPECT_GE(checked, 22);
}

TEST_F(PlayerWindowTest, TheBarsRowsShareTheirLines)
{
    const wxSize size = player_->GetSize();
    ASSERT_EQ(size, wxSize(720, 603));
    // Transport line: stop, play, progress, previous, next on one centre line.
    const int transport = CentreY(player_->Controls().btnPlay);
    for (wxWindow* control : {static_cast<wxWindow*>(player_->Controls().btnStop), static_cast<wxWindow*>(player_->Controls().btnPrevious),
                              static_cast<wxWindow*>(player_->Controls().btnNext)}) {
        EXPECT_EQ(CentreY(control), transport);
    }
    EXPECT_NEAR(CentreY(player_->Controls().slnProgress), transport, 3);
    // Lower line: the switches, volume, speed and play mode.
    const int lower = CentreY(player_->Controls().slnVolume);
    for (wxWindow* control : {static_cast<wxWindow*>(player_->Controls().btnListOff), static_cast<wxWindow*>(player_->Controls().btnMapOff),
                              static_cast<wxWindow*>(player_->Controls().imgVolume), static_cast<wxWindow*>(player_->Controls().btnFaster),
                              static_cast<wxWindow*>(player_->Controls().btnSlower), static_cast<wxWindow*>(player_->Controls().btnPlayMode)}) {
        EXPECT_NEAR(CentreY(control), lower, 2);
    }
    // The speed read-out between its two buttons; the time under the
    // progress slider's right end; everything inside the window.
    EXPECT_GT(player_->Controls().txtSpeed->GetPosition().x, player_->Controls().btnFaster->GetRect().GetRight());
    EXPECT_LT(player_->Controls().txtSpeed->GetRect().GetRight(), player_->Controls().btnSlower->GetPosition().x);
    EXPECT_GT(player_->Controls().txtElapsed->GetPosition().y, player_->Controls().slnProgress->GetRect().GetBottom());
    EXPECT_LE(player_->Controls().txtTotal->GetRect().GetRight(), player_->Controls().slnProgress->GetRect().GetRight() + 15);
    for (wxWindow* child : player_->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        EXPECT_TRUE(wxRect(size).Contains(child->GetRect())) << child->GetName() << " " << child->GetRect().x
                                                             << "," << child->GetRect().y;
    }
    // The video fills the space above the bar.
    EXPECT_GT(player_->Controls().videoPanel->GetSize().x, 600);
    EXPECT_LT(player_->Controls().videoPanel->GetRect().GetBottom(), player_->Controls().btnStop->GetPosition().y);
}

TEST_F(PlayerWindowTest, ProgressWidthFollowsTheWindowWidth)
{
    const auto expected = [&] {
        return player::ProgressWidth(player_->Controls().btnPrevious->GetPosition().x, player_->Controls().btnPlay->GetPosition().x,
                                     player_->Controls().btnPlay->GetSize().x);
    };
    EXPECT_EQ(player_->Controls().slnProgress->GetSize().x, expected());
    const int at720 = player_->Controls().slnProgress->GetSize().x;
    for (int width : {900, 1200, 720}) {
        SCOPED_TRACE(width);
        player_->SetSize(width, 603);
        ASSERT_TRUE(PumpUntil([&] { return player_->Controls().slnProgress->GetSize().x == at720 + width - 720; }, 3s))
            << player_->Controls().slnProgress->GetSize().x;
        EXPECT_EQ(player_->Controls().slnProgress->GetSize().x, expected());
        EXPECT_EQ(player_->Controls().slnProgress->GetPosition().x, player_->Controls().btnPlay->GetPosition().x + 55);
    }
}

// The name stops where the buttons above the video begin: the first of
// them is the mark-in button, left of expand and capture.
TEST_F(PlayerWindowTest, FileNameIsCutAtTheButtonsAboveTheVideo)
{
    testsupport::TempFolder folder;
    const std::string name = std::string(90, 'n') + ".MP4";
    std::filesystem::copy_file(testsupport::FixturePath("short_3s.mp4"), folder.Path() + "/" + name);
    const PlayerControls& c = player_->Controls();
    player_->SetSize(420, 603);
    ASSERT_TRUE(PumpUntil([&] { return c.btnExpand->GetPosition().x < 400; }, 3s));
    // Mark in, mark out, clip and export, then expand and capture.
    EXPECT_LT(c.btnMarkIn->GetPosition().x, c.btnMarkOut->GetPosition().x);
    EXPECT_LT(c.btnExport->GetPosition().x, c.btnExpand->GetPosition().x);
    EXPECT_EQ(c.btnMarkIn->GetPosition().y, c.btnExpand->GetPosition().y);
    const int x = c.btnMarkIn->GetPosition().x;

    player_->OpenRecording(folder.Path() + "/" + name, name);
    EXPECT_EQ(Label(c.txtFilename), name.substr(0, x / 7));
    // Every relayout cuts by eight.
    player_->SetSize(440, 603);
    const auto cut = [&] { return name.substr(0, c.btnMarkIn->GetPosition().x / 8); };
    ASSERT_TRUE(PumpUntil([&] { return c.btnMarkIn->GetPosition().x > x && Label(c.txtFilename) == cut(); }, 3s))
        << Label(c.txtFilename);
}

}  // namespace
