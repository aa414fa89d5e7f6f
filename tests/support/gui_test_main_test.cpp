// The shared GUI test main itself: toolkit log messages are recorded, never
// shown in a box (which would hang a run without a user).

#include <algorithm>

#include <gtest/gtest.h>
#include <wx/log.h>

#include "support/gui_test.h"

TEST(GuiTestMain, ErrorsAreRecordedNotShown)
{
    testsupport::ClearLog();
    wxLogError("recorded error %d", 42);
    wxLogWarning("recorded warning");
    const auto messages = testsupport::LoggedMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "recorded error 42"), messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "recorded warning"), messages.end());
    testsupport::ClearLog();
    EXPECT_TRUE(testsupport::LoggedMessages().empty());
}
