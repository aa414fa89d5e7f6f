// Where the map's web view may go, for arbitrary addresses: only the page's
// own load and the empty frames stay, only a clicked web link goes to the
// browser, a new window never stays, everything else is refused.
//
// Input: one byte of flags (bit 0: a new window, bit 1: the user clicked,
// bit 2: the page base is the address itself), then the address, a 0 byte
// and the page base.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "map/navigation_rules.h"

using fuzzing::Check;
using mapview::NavigationChoice;

namespace {

// What stands before the first ':' in lower case; none without a ':'.
std::string LowerScheme(const std::string& url)
{
    const auto colon = url.find(':');
    if (colon == std::string::npos)
        return "(none)";
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return scheme;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool newWindow = data[0] & 1;
    const bool userAction = data[0] & 2;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    const auto* zero = static_cast<const char*>(std::memchr(text, 0, length));
    const std::string url(text, zero ? static_cast<std::size_t>(zero - text) : length);
    const std::string pageBase =
        data[0] & 4 ? url : zero ? std::string(zero + 1, text + length - (zero + 1)) : std::string();

    const NavigationChoice choice = mapview::ChooseNavigation(url, pageBase, newWindow, userAction);
    Check(choice == NavigationChoice::Stay || choice == NavigationChoice::OpenInBrowser ||
          choice == NavigationChoice::Refuse);

    const bool isPage = !pageBase.empty() && url == pageBase;
    const bool isEmptyFrame = url == "about:blank" || url == "about:srcdoc";
    const std::string scheme = LowerScheme(url);
    const bool isWeb = (scheme == "http" || scheme == "https") && url.find_first_of(" \t\r\n") == std::string::npos;

    if (choice == NavigationChoice::Stay)
        Check(!newWindow && (isPage || isEmptyFrame));
    if (choice == NavigationChoice::OpenInBrowser)
        Check(userAction && isWeb);
    if (newWindow)
        Check(choice != NavigationChoice::Stay);
    // And the other way round: what should stay stays, a clicked web link
    // that is not the page leaves.
    if (!newWindow && (isPage || isEmptyFrame))
        Check(choice == NavigationChoice::Stay);
    else if (userAction && isWeb)
        Check(choice == NavigationChoice::OpenInBrowser);
    else
        Check(choice == NavigationChoice::Refuse);
    return 0;
}
