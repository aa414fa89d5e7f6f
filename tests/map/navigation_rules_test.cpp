// Where the map's web view may go: its own page, frames the page makes,
// links the user clicks handed to the browser, nothing else.

#include <gtest/gtest.h>

#include "map/navigation_rules.h"

namespace {

using mapview::ChooseNavigation;
using mapview::NavigationChoice;

const char kBase[] = "file:///usr/lib/orvana/";

struct NavigationCase {
    const char* url;
    bool newWindow;
    bool userAction;
    NavigationChoice choice;
};

TEST(NavigationRules, OnlyThePageStaysAndOnlyClickedWebLinksLeave)
{
    const NavigationCase cases[] = {
        {kBase, false, false, NavigationChoice::Stay},
        {kBase, false, true, NavigationChoice::Stay},
        {"about:blank", false, false, NavigationChoice::Stay},
        {"about:srcdoc", false, false, NavigationChoice::Stay},
        {"https://www.openstreetmap.org/copyright", false, true, NavigationChoice::OpenInBrowser},
        {"HTTP://example.org/terms", false, true, NavigationChoice::OpenInBrowser},
        {"https://maps.google.com/maps?ll=10.8,106.7", true, true, NavigationChoice::OpenInBrowser},
        // A script that goes or opens by itself is not followed.
        {"https://www.openstreetmap.org/copyright", false, false, NavigationChoice::Refuse},
        {"https://example.org/popup", true, false, NavigationChoice::Refuse},
        // Anything but the web stays out, clicked or not.
        {"file:///etc/passwd", false, true, NavigationChoice::Refuse},
        {"file:///usr/lib/orvana/skin/car.png", false, true, NavigationChoice::Refuse},
        {"file:///usr/lib/orvana", false, false, NavigationChoice::Refuse},
        {"javascript:alert(1)", false, true, NavigationChoice::Refuse},
        {"data:text/html,<b>x</b>", false, true, NavigationChoice::Refuse},
        {"ftp://example.org/", false, true, NavigationChoice::Refuse},
        {"mailto:someone@example.org", false, true, NavigationChoice::Refuse},
        {"about:blank", true, false, NavigationChoice::Refuse},
        {kBase, true, true, NavigationChoice::Refuse},
        {"", false, true, NavigationChoice::Refuse},
        {"https://exa mple.org/", false, true, NavigationChoice::Refuse},
        {"ht+tps://example.org/", false, true, NavigationChoice::Refuse},
    };
    for (const NavigationCase& row : cases) {
        SCOPED_TRACE(std::string(row.url) + (row.newWindow ? " (new window)" : "") +
                     (row.userAction ? " (clicked)" : ""));
        EXPECT_EQ(ChooseNavigation(row.url, kBase, row.newWindow, row.userAction), row.choice);
    }
    // Without a page base nothing counts as the page.
    EXPECT_EQ(ChooseNavigation("", "", false, false), NavigationChoice::Refuse);
}

}  // namespace
