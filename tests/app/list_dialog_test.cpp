// The list window's open dialog, the toolkit's real file chooser, driven by
// the keyboard as a user would: the location typed in, Enter or Escape. A
// timer types into the dialog while it is modal; a safety step cancels it
// after some seconds so that the test never hangs.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
// After gtest: the X11 headers define None.
#include <gtk/gtk.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/player_window_fixture.h"
#include "recordings/list_frame.h"
#include "skin/controls/skin_buttons.h"
#include "skin/controls/skin_list_ctrl.h"
#include "skin/controls/skin_sliders.h"
#include "support/gui_test.h"
#include "support/temp_files.h"

using namespace std::chrono_literals;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace {

// The shown file chooser dialog, if any.
GtkWindow* ShownChooser()
{
    GtkWindow* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        if (GTK_IS_FILE_CHOOSER_DIALOG(widget) && gtk_widget_get_mapped(widget))
            found = GTK_WINDOW(widget);
    }
    g_list_free(windows);
    return found;
}

// Types into the dialog once it is shown, one key a tick, then watches;
// cancels it when it is still there after the time limit.
class DialogDriver : public wxTimer {
public:
    using Key = std::function<void(wxUIActionSimulator&)>;

    explicit DialogDriver(std::vector<Key> keys) : keys_(std::move(keys)) { Start(40); }

    void Notify() override
    {
        ++ticks_;
        GtkWindow* chooser = ShownChooser();
        if (!chooser)
            return;
        seen = true;
        if (ticks_ * 40 > 15000) {
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
            timedOut = true;
            Stop();
            return;
        }
        // Let it settle: mapped, focused, its folder read.
        if (++shownTicks_ < 15)
            return;
        if (shownTicks_ == 15) {
            gtk_window_present(chooser);
            int x = 0, y = 0, w = 0, h = 0;
            gtk_window_get_position(chooser, &x, &y);
            gtk_window_get_size(chooser, &w, &h);
            sim_.MouseMove(x + w / 2, y + h / 2);
            return;
        }
        if (next_ < keys_.size())
            keys_[next_++](sim_);
    }

    bool seen = false;
    bool timedOut = false;

private:
    std::vector<Key> keys_;
    std::size_t next_ = 0;
    int ticks_ = 0;
    int shownTicks_ = 0;
    wxUIActionSimulator sim_;
};

std::vector<DialogDriver::Key> TypePath(const std::string& path)
{
    std::vector<DialogDriver::Key> keys;
    // Ctrl+L opens the location entry, then a pause for it to appear.
    keys.push_back([](wxUIActionSimulator& sim) { sim.Char('l', wxMOD_CONTROL); });
    for (int i = 0; i < 5; ++i)
        keys.push_back([](wxUIActionSimulator&) {});
    for (const char c : path)
        keys.push_back([c](wxUIActionSimulator& sim) { sim.Text(std::string(1, c).c_str()); });
    for (int i = 0; i < 10; ++i)
        keys.push_back([](wxUIActionSimulator&) {});
    keys.push_back([](wxUIActionSimulator& sim) { sim.Char(WXK_RETURN); });
    return keys;
}

class ListDialogTest : public playertest::PlayerWindowTest {
protected:
    void SetUp() override
    {
        PlayerWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        list_ = dynamic_cast<wxListFrame*>(hub_.listWindow);
        ASSERT_NE(list_, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return list_->IsShownOnScreen(); }, 5s));
        // Names a keyboard types without shift or dead keys.
        std::filesystem::copy_file(testsupport::FixturePath("short_3s.mp4"), chosen_.File("clip.mp4"));
        std::filesystem::copy_file(testsupport::FixturePath("short_3s.ts"), chosen_.File("drive.ts"));
        std::filesystem::copy_file(testsupport::FixturePath("short_3s.mp4"), chosen_.File("notes.txt"));
    }

    // Clicks the real open button; returns once the dialog is gone.
    void OpenWith(std::vector<DialogDriver::Key> keys)
    {
        DialogDriver driver(std::move(keys));
        Click(hub_.listWindow->Controls().btnFileOpen);
        // The click returns when the modal dialog ends; wait for the driver
        // in case the dialog came up only after the click's own pumping.
        ASSERT_TRUE(PumpUntil([&] { return driver.seen && !ShownChooser(); }, 20s))
            << (driver.seen ? "the dialog never closed" : "no dialog came up");
        driver.Stop();
        EXPECT_FALSE(driver.timedOut) << "the dialog had to be cancelled";
        Pump(200ms);
    }

    wxListFrame* list_ = nullptr;
    testsupport::TempFolder chosen_{"listdialog"};
};

TEST_F(ListDialogTest, TheTypedRecordingIsListedAndPlays)
{
    hub_.listWindow->Controls().recordingsList->SetXOrigin(-64);
    hub_.listWindow->Controls().slnFileListHoriz->SetValue(457);
    OpenWith(TypePath(chosen_.File("drive.ts")));

    EXPECT_EQ(player_->GetFolder(), chosen_.Path());
    EXPECT_EQ(player_->GetCurrentPath(), chosen_.File("drive.ts"));
    wxSkinListCtrl* rows = hub_.listWindow->Controls().recordingsList;
    ASSERT_EQ(rows->GetRowCount(), 2) << "the recordings of the chosen folder";
    EXPECT_EQ(rows->GetCell(2, 0)->text, "clip.mp4");
    EXPECT_EQ(rows->GetCell(2, 1)->text, "drive.ts");
    EXPECT_EQ(player_->GetCurrentName(), "drive.ts");
    EXPECT_EQ(player_->GetCurrentPath(), chosen_.File("drive.ts"));
    EXPECT_EQ(rows->GetSelection(), 1);
    EXPECT_EQ(rows->GetXOrigin(), 0);
    EXPECT_EQ(hub_.listWindow->Controls().slnFileListHoriz->GetValue(), 0);
    EXPECT_TRUE(WaitPlayingPast(0));
}

TEST_F(ListDialogTest, EscapeChangesNothing)
{
    OpenFixture("short_3s.mp4");
    ASSERT_TRUE(WaitPlayingPast(0));
    const std::string folder = player_->GetFolder();
    const int rows = hub_.listWindow->Controls().recordingsList->GetRowCount();

    std::vector<DialogDriver::Key> keys = TypePath(chosen_.File("clip.mp4"));
    keys.back() = [](wxUIActionSimulator& sim) { sim.Char(WXK_ESCAPE); };
    // The location entry may take the first Escape; the dialog the second.
    keys.push_back([](wxUIActionSimulator&) {});
    keys.push_back([](wxUIActionSimulator&) {});
    keys.push_back([](wxUIActionSimulator& sim) {
        if (ShownChooser())
            sim.Char(WXK_ESCAPE);
    });
    OpenWith(keys);

    EXPECT_EQ(player_->GetFolder(), folder);
    EXPECT_EQ(hub_.listWindow->Controls().recordingsList->GetRowCount(), rows);
    EXPECT_EQ(player_->GetCurrentName(), "short_3s.mp4");
    EXPECT_EQ(player_->GetCurrentPath(), testsupport::FixturePath("short_3s.mp4"));
}

}  // namespace
