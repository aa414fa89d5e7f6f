#include "map/page_call.h"

#include <wx/webview.h>

#include "map/script_text.h"

namespace mapview {

bool CallPageFunction(wxWebView* view, const std::string& name, const std::vector<std::string>& args)
{
    if (!view)
        return false;
    const std::string script = PageCallScript(name, args);
    if (script.empty())
        return false;
    view->RunScriptAsync(wxString::FromUTF8(script));
    return true;
}

}  // namespace mapview
