#include "map/navigation_rules.h"

namespace mapview {

namespace {

std::string LowerScheme(const std::string& url)
{
    const auto colon = url.find(':');
    if (colon == std::string::npos)
        return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            return {};
    }
    return scheme;
}

}  // namespace

NavigationChoice ChooseNavigation(const std::string& url, const std::string& pageBase, bool newWindow,
                                  bool userAction)
{
    if (!newWindow && !pageBase.empty() && url == pageBase)
        return NavigationChoice::Stay;
    // Empty frames the page's scripts make for themselves.
    if (!newWindow && (url == "about:blank" || url == "about:srcdoc"))
        return NavigationChoice::Stay;
    const std::string scheme = LowerScheme(url);
    // Only what the user clicked leaves for the browser: a page that opens
    // web sites by itself is not followed.
    if (userAction && (scheme == "http" || scheme == "https") && url.find_first_of(" \t\r\n") == std::string::npos)
        return NavigationChoice::OpenInBrowser;
    return NavigationChoice::Refuse;
}

}  // namespace mapview
