#pragma once
// The player window built by the program's own start-up steps on a hub of
// the test's, under a temporary HOME, with libVLC playing real recordings.
// Messages the engine would show in a modal box are recorded instead.

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_hub.h"
#include "app/main_frame.h"
#include "map/map_frame.h"
#include "recordings/list_frame.h"
#include "support/gui_windows.h"

namespace playertest {

// HOME and XDG_CONFIG_HOME point into one temporary folder for the whole
// program (the user's pictures folder, and so the capture folder, below it).
const std::string& TemporaryHome();

// Whether `path` holds a PNG (by its signature) of w x h.
::testing::AssertionResult IsPngOfSize(const std::string& path, int w, int h);

bool PathExists(const std::string& path);

// A screen point inside `control` where a click reaches it: within its
// top-level window and under no other control.
::testing::AssertionResult ClickablePoint(wxWindow* control, wxPoint* screen);

class PlayerWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs before the window set starts (stand-in windows go into the hub).
    virtual void BeforeStart() {}
    // The recording the viewer is started on ("" for none), and what to do
    // the moment StartWindowSet returns, before any event is handled.
    virtual std::string StartRecording() const { return ""; }
    virtual void AfterStart() {}

    // A simulated click at the centre of a shown control.
    void Click(wxWindow* control);
    // Opens a fixture recording by its path and bare name.
    void OpenFixture(const std::string& name);
    bool WaitState(int state, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Playing with the clock past `ms`.
    bool WaitPlayingPast(std::int64_t ms, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    PlaybackEngine* Engine() { return player_->GetEngine(); }
    // The engine's state, clock and length, for a failed wait's message.
    std::string PlaybackReport();
    std::string Label(wxWindow* control) const;
    // Counts the player's events of `type` from now on (they still reach
    // the player's own handlers).
    int& CountEvents(const wxEventTypeTag<wxCommandEvent>& type);

    OrvanaHub hub_;
    wxMainFrame* player_ = nullptr;
    std::vector<std::string> messages_;
    // The repair's questions ("CAPTION: TEXT"), answered with `answer_`; its
    // messages go to `messages_` as the engine's do.
    std::vector<std::string> questions_;
    bool answer_ = false;
    std::map<wxEventType, int> counts_;
    testsupport::Mouse mouse_;
};

}  // namespace playertest
