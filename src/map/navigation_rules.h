#pragma once
// Where the map's web view may go. The map page is the only page it shows:
// a link the user follows to a web site opens in the desktop's browser,
// and every other navigation away from the page is refused.

#include <string>

namespace mapview {

enum class NavigationChoice {
    Stay,           // the page's own load (or a frame it makes for itself)
    OpenInBrowser,  // hand the address to the desktop's browser instead
    Refuse,         // go nowhere
};

// `url`: the address asked for; `pageBase`: the map page's own base address
// (what the view reports while it loads the page); `newWindow`: the page
// asked for a window of its own; `userAction`: the user clicked (a link),
// rather than a script asking by itself.
NavigationChoice ChooseNavigation(const std::string& url, const std::string& pageBase, bool newWindow,
                                  bool userAction);

}  // namespace mapview
