// A modal top-level window: every other top-level window of the program is
// disabled while it is modal and enabled again afterwards.

#include <chrono>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "skin/frames/modal.h"
#include "support/gui_test.h"

using namespace std::chrono_literals;

namespace {

class ModalTest : public ::testing::Test {
protected:
    wxFrame* Make(bool show = true)
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "modal test", wxPoint(50, 50), wxSize(100, 80));
        if (show)
            frame->Show();
        frames_.push_back(frame);
        return frame;
    }
    void TearDown() override
    {
        for (wxWindow* frame : frames_)
            if (frame)
                frame->Destroy();
        testsupport::Pump(30ms);
    }

    std::vector<wxWeakRef<wxWindow>> frames_;
};

TEST_F(ModalTest, OthersAreDisabledWhileModalAndEnabledAfter)
{
    wxFrame* modal = Make();
    wxFrame* other = Make();
    wxFrame* hidden = Make(false);
    wxFrame* disabledBefore = Make();
    disabledBefore->Disable();

    skin::MakeModal(modal, true);
    EXPECT_TRUE(skin::IsModal(modal));
    EXPECT_TRUE(modal->IsEnabled());
    EXPECT_FALSE(other->IsEnabled());
    EXPECT_FALSE(hidden->IsEnabled()) << "hidden windows are disabled too";
    EXPECT_FALSE(disabledBefore->IsEnabled());

    skin::MakeModal(modal, true);  // twice changes nothing
    skin::MakeModal(modal, false);
    EXPECT_FALSE(skin::IsModal(modal));
    EXPECT_TRUE(other->IsEnabled());
    EXPECT_TRUE(hidden->IsEnabled());
    EXPECT_FALSE(disabledBefore->IsEnabled()) << "it was disabled before: it stays so";
    skin::MakeModal(modal, false);  // not modal: nothing
    EXPECT_TRUE(other->IsEnabled());
}

TEST_F(ModalTest, DestroyedWindowsDoNotBreakIt)
{
    wxFrame* modal = Make();
    wxFrame* other = Make();
    wxFrame* doomed = Make();
    skin::MakeModal(modal, true);
    // A disabled window destroyed meanwhile is skipped when enabling.
    delete doomed;
    skin::MakeModal(modal, false);
    EXPECT_TRUE(other->IsEnabled());

    // A modal window destroyed while modal gives the others back.
    skin::MakeModal(modal, true);
    EXPECT_FALSE(other->IsEnabled());
    delete modal;
    EXPECT_TRUE(other->IsEnabled());
}

}  // namespace
