#include "support/fake_maps/fake_maps_page.h"

#include <cstdlib>
#include <map>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include "map/script_text.h"
#include "support/gui_test.h"

namespace testsupport {

void PrepareWebViewEnvironment()
{
    // Xvfb has no GPU and no DMA buffers. With the engine's accelerated
    // drawing the view stays blank there (its scripts still run, so only
    // screenshots would suffer); either setting alone makes WebKitGTK 2.50
    // draw, both cover versions that know only one of them. Running as root
    // needed no sandbox setting.
    ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
}

wxWebView* NewWebViewFrame(const char* title, wxFrame** frame)
{
    *frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(20, 20), wxSize(490, 330));
    wxWebView* view = wxWebView::New(*frame, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxDefaultSize,
                                     wxWebViewBackendDefault, 0, "panel");
    if (!view)
        return nullptr;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view, 1, wxEXPAND);
    (*frame)->SetSizer(sizer);
    (*frame)->Show();
    return view;
}

std::string WaitForLoadedPage(const FakeMapsServer& server, std::size_t loadedBefore,
                              std::chrono::milliseconds timeout)
{
    std::string page;
    PumpUntil(
        [&] {
            const std::vector<FakeMapsReport> loaded = server.ReportsOf("loaded");
            if (loaded.size() <= loadedBefore)
                return false;
            page = loaded.back().page;
            return true;
        },
        timeout);
    return page;
}

namespace {

struct ScriptResult {
    bool done = false;
    bool failed = false;
    std::string text;
};

// Runs a script through the toolkit's asynchronous call and waits for its
// result event too: the toolkit's answer refers to the view, so a view
// destroyed before it arrives would take the test down with it.
ScriptResult RunScriptAndWait(wxWebView* view, const std::string& script, std::chrono::milliseconds timeout)
{
    static long counter = 0;
    // Each call's answer is told apart by its client data; a late answer of
    // an earlier call finds nothing to fill in.
    static std::map<long, ScriptResult> results;
    const long id = ++counter;
    results[id];
    const auto onResult = [](wxWebViewEvent& event) {
        const auto it = results.find(reinterpret_cast<long>(event.GetClientData()));
        if (it == results.end())
            return;
        it->second.done = true;
        it->second.failed = event.IsError();
        it->second.text = event.GetString().utf8_string();
    };
    view->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, onResult);
    view->RunScriptAsync(wxString::FromUTF8(script), reinterpret_cast<void*>(id));
    PumpUntil([&] { return results[id].done; }, timeout);
    view->Unbind(wxEVT_WEBVIEW_SCRIPT_RESULT, onResult);
    const ScriptResult result = results[id];
    results.erase(id);
    return result;
}

}  // namespace

std::optional<std::string> EvaluateInPage(wxWebView* view, const FakeMapsServer& server, const std::string& page,
                                          const std::string& expression, std::chrono::milliseconds timeout,
                                          std::string* error)
{
    static long counter = 0;
    const std::string tag = "eval-" + std::to_string(++counter);
    const std::string script = "fakeMaps.reportValue(" + mapview::ScriptStringLiteral(tag) +
                               ", function () { return (" + expression + "); });";
    RunScriptAndWait(view, script, timeout);
    std::optional<std::string> value;
    std::string failure = "no answer in time";
    PumpUntil(
        [&] {
            for (const FakeMapsReport& report : server.Reports()) {
                if (report.page != page || report.tag != tag)
                    continue;
                if (report.kind == "value")
                    value = report.body;
                else
                    failure = report.body;
                return true;
            }
            return false;
        },
        timeout);
    if (!value && error)
        *error = failure;
    return value;
}

std::string LeafletPageReporter(const FakeMapsServer& server)
{
    return "(function (origin) {\n" + server.ReporterScript() + R"(
    if (window.fakeMaps)
        return 'ready';
    var pageId = 'leaflet-' + Math.random().toString(36).slice(2) + '-' + Date.now().toString(36);
    var errors = [];
    var report = fakeMapsReporter(origin, pageId);
    window.addEventListener('error', function (e) { errors.push(String(e.message)); });
    window.fakeMaps = {
        report: report,
        reportValue: function (tag, compute) {
            try {
                report('value', tag, String(compute()));
            } catch (e) {
                report('value-error', tag, String(e));
            }
        },
        state: function () {
            var at = marker.getLatLng();
            return {
                marker: {position: [at.lat, at.lng]},
                polyline: {path: poly.getLatLngs().map(function (p) { return [p.lat, p.lng]; })},
                errors: errors
            };
        }
    };
    report('loaded', location.href, '{}');
    return 'ready';
})()" + mapview::ScriptStringLiteral(server.Origin()) +
           ")";
}

std::optional<std::string> EvaluateScript(wxWebView* view, const std::string& expression,
                                          std::chrono::milliseconds timeout, std::string* error)
{
    const ScriptResult result = RunScriptAndWait(view, "String(" + expression + ")", timeout);
    if (result.done && !result.failed)
        return result.text;
    if (error)
        *error = result.done ? result.text : "no answer in time";
    return std::nullopt;
}

}  // namespace testsupport
