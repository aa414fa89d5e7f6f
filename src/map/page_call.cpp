/*
 * Turns a function name and its arguments into one script statement and starts it in the view,
 * with unusable input refused before anything runs.
 */
#include "map/page_call.h"

#include "map/script_text.h"
#include "platform/platform_gui.h"

namespace mapview {

bool CallPageFunction(wxWebView* view, const std::string& name, const std::vector<std::string>& args)
{
    if (!view)
        return false;
    const std::string script = PageCallScript(name, args);
    if (script.empty())
        return false;
    return platform::RunPageScript(view, script);
}

}  // namespace mapview
