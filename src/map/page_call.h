#pragma once
// Calls into the loaded map page.

#include <string>
#include <vector>

class wxWebView;

namespace mapview {

// Calls the page's global function `name` with the arguments as script
// strings, without waiting: the result is not used, and the toolkit's
// waiting call runs a nested event loop (handlers would re-enter) and puts
// up an error box when the script fails. False for a null view or a name
// that is not a plain identifier; a failing script is not reported.
bool CallPageFunction(wxWebView* view, const std::string& name, const std::vector<std::string>& args);

}  // namespace mapview
