// The web view module: wxWebView on WebKitGTK and the engine's own calls.
// Loaded by the program when the map first needs a view (web_view_module.h).

#include "platform/web_view_module.h"

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include "platform/tile_uri.h"
#include "tiles/tile_service.h"

namespace platform {
namespace webkit {

wxWebView* MakeWebView(wxWindow* parent, const char* name)
{
    wxWebView* view = wxWebView::New(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxASCII_STR(wxWebViewBackendDefault), 0, name);
    // The page is the whole of what the view shows: no back, reload or
    // "open in new window" from a menu of the engine's.
    if (view)
        view->EnableContextMenu(false);
    return view;
}

void OnWebViewLoaded(wxWebView* view, std::function<void()> loaded)
{
    view->Bind(wxEVT_WEBVIEW_LOADED, [loaded = std::move(loaded)](wxWebViewEvent& event) {
        event.Skip();
        loaded();
    });
}

void SetWebViewPage(wxWebView* view, const std::string& html, const std::string& base)
{
    view->SetPage(wxString::FromUTF8(html), wxString::FromUTF8(base));
}

bool RunPageScript(wxWebView* view, const std::string& script)
{
    auto* native = view ? static_cast<WebKitWebView*>(view->GetNativeBackend()) : nullptr;
    if (!native || !WEBKIT_IS_WEB_VIEW(native))
        return false;
    webkit_web_view_evaluate_javascript(native, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    return true;
}

namespace {

struct PageQuestion {
    std::weak_ptr<void> alive;
    std::function<void(bool)> done;
};

void OnPageAnswer(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PageQuestion> question(static_cast<PageQuestion*>(data));
    GError* error = nullptr;
    JSCValue* answer = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    bool value = false;
    if (answer) {
        value = jsc_value_is_boolean(answer) && jsc_value_to_boolean(answer);
        g_object_unref(answer);
    }
    if (error)
        g_error_free(error);
    if (!question->alive.expired() && question->done)
        question->done(value);
}

}  // namespace

void AskPageScript(wxWebView* view, const std::string& script, std::weak_ptr<void> alive,
                   std::function<void(bool)> done)
{
    auto* native = view ? static_cast<WebKitWebView*>(view->GetNativeBackend()) : nullptr;
    if (!native || !WEBKIT_IS_WEB_VIEW(native))
        return;
    webkit_web_view_evaluate_javascript(native, script.c_str(), -1, nullptr, nullptr, nullptr, OnPageAnswer,
                                        new PageQuestion{std::move(alive), std::move(done)});
}

void IdentifyWebViewApplication(wxWebView* view, const std::string& name, const std::string& version)
{
    auto* native = view ? static_cast<WebKitWebView*>(view->GetNativeBackend()) : nullptr;
    if (!native || !WEBKIT_IS_WEB_VIEW(native))
        return;
    // The engine's own agent stays in front: pages that look for a known
    // engine still find one.
    webkit_settings_set_user_agent_with_application_details(webkit_web_view_get_settings(native), name.c_str(),
                                                            version.c_str());
}

void SizeWebViewForOnePage(wxWebView* view)
{
    auto* native = view ? static_cast<WebKitWebView*>(view->GetNativeBackend()) : nullptr;
    if (!native || !WEBKIT_IS_WEB_VIEW(native))
        return;
    WebKitSettings* settings = webkit_web_view_get_settings(native);
    // A map of tiles and a marker draws well without compositing, which
    // with no GPU (virtual machines, remote desktops) runs as software GL
    // threads taking about a third of a core while the car moves.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_enable_webaudio(settings, FALSE);
    webkit_settings_set_enable_media(settings, FALSE);
    webkit_settings_set_enable_smooth_scrolling(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
}

namespace {

struct NavigationGuard {
    std::weak_ptr<void> alive;
    std::function<bool(const WebNavigation&)> decide;
};

WebNavigation Describe(WebKitNavigationAction* action, bool newWindow)
{
    WebNavigation navigation;
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    navigation.url = uri ? uri : "";
    navigation.newWindow = newWindow;
    navigation.userAction = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    return navigation;
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;  // responses: the engine's own choice
    auto* guard = static_cast<NavigationGuard*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    const bool go = !guard->alive.expired() && guard->decide && guard->decide(Describe(action, newWindow));
    if (go && !newWindow)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

// A script's window.open comes here without a policy decision first.
GtkWidget* OnCreateWebView(WebKitWebView*, WebKitNavigationAction* action, gpointer data)
{
    auto* guard = static_cast<NavigationGuard*>(data);
    if (!guard->alive.expired() && guard->decide)
        guard->decide(Describe(action, true));
    return nullptr;
}

void FreeNavigationGuard(gpointer data, GClosure*)
{
    delete static_cast<NavigationGuard*>(data);
}

struct ProcessWatch {
    std::weak_ptr<void> alive;
    std::function<void()> ended;
};

void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
{
    // Ended through the engine's own call: we asked for it.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    auto* watch = static_cast<ProcessWatch*>(data);
    if (!watch->alive.expired() && watch->ended)
        watch->ended();
}

void FreeProcessWatch(gpointer data, GClosure*)
{
    delete static_cast<ProcessWatch*>(data);
}

}  // namespace

void GuardWebViewNavigation(wxWebView* view, std::weak_ptr<void> alive,
                            std::function<bool(const WebNavigation&)> decide)
{
    auto* native = view ? static_cast<WebKitWebView*>(view->GetNativeBackend()) : nullptr;
    if (!native || !WEBKIT_IS_WEB_VIEW(native))
        return;
    for (const char* signal : {"decide-policy", "create"})
        g_signal_handlers_disconnect_matched(native, G_SIGNAL_MATCH_ID, g_signal_lookup(signal, WEBKIT_TYPE_WEB_VIEW), 0,
                                             nullptr, nullptr, nullptr);
    // A link that names another window, or a script's window.open, would
    // take the engine down its new-window road, which aborts the whole
    // program in this engine version before anyone is asked: such a link is
    // followed as a plain one (and so comes to `decide` as a clicked link),
    // and window.open opens nothing.
    static const char kSameWindowLinks[] =
        "window.open = function () { return null; };"
        "document.addEventListener('click', function (e) {"
        "  var a = e.target && e.target.closest ? e.target.closest('a[target], area[target]') : null;"
        "  if (a && a.getAttribute('target') !== '_self') a.removeAttribute('target');"
        "}, true);"
        "document.addEventListener('auxclick', function (e) {"
        "  if (e.target && e.target.closest && e.target.closest('a, area')) e.preventDefault();"
        "}, true);";
    WebKitUserScript* script = webkit_user_script_new(kSameWindowLinks, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(native), script);
    webkit_user_script_unref(script);
    auto* guard = new NavigationGuard{std::move(alive), std::move(decide)};
    g_signal_connect(native, "decide-policy", G_CALLBACK(OnDecidePolicy), guard);
    g_signal_connect_data(native, "create", G_CALLBACK(OnCreateWebView), guard, FreeNavigationGuard, GConnectFlags(0));
}

void WatchWebProcess(wxWebView* view, std::weak_ptr<void> alive, std::function<void()> ended)
{
    auto* native = view ? static_cast<WebKitWebView*>(view->GetNativeBackend()) : nullptr;
    if (!native || !WEBKIT_IS_WEB_VIEW(native))
        return;
    g_signal_connect_data(native, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated),
                          new ProcessWatch{std::move(alive), std::move(ended)}, FreeProcessWatch, GConnectFlags(0));
}

std::shared_ptr<tiles::TileService> MakeTileService(const tiles::ServiceSettings& settings)
{
    return tiles::MakeTileService(settings);
}

std::vector<tiles::TileKey> TilesAlongPath(const std::vector<std::pair<double, double>>& path)
{
    return tiles::TilesAlongPath(path);
}

namespace {

constexpr const char kViewTilesKey[] = "orvana-view-tiles";
constexpr const char kSchemeKey[] = "orvana-tile-scheme";

// What a view serves, attached to the engine's view and freed with it.
// `gone` outlives both for the answers still on their way.
struct ViewTiles {
    std::shared_ptr<tiles::TileService> service;
    std::shared_ptr<bool> gone = std::make_shared<bool>(false);
};

void FreeViewTiles(gpointer data)
{
    auto* tiles = static_cast<ViewTiles*>(data);
    *tiles->gone = true;
    delete tiles;
}

// One request on its way: holds the engine's request until the GUI thread
// has finished it. Whether the service answers or drops its answer
// unanswered, the request goes back to the GUI thread exactly once.
struct TileCall {
    WebKitURISchemeRequest* request = nullptr;
    std::shared_ptr<bool> viewGone;
    bool found = false;
    tiles::Tile tile;
};

gboolean FinishTileCall(gpointer data)
{
    std::unique_ptr<TileCall> call(static_cast<TileCall*>(data));
    // A view that is gone has taken its loads with it: nothing to tell.
    if (!*call->viewGone) {
        if (call->found && !call->tile.bytes.empty()) {
            const gsize size = call->tile.bytes.size();
            GBytes* bytes = g_bytes_new(call->tile.bytes.data(), size);
            GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
            g_bytes_unref(bytes);
            const std::string mime = call->tile.mime.empty() ? "image/png" : call->tile.mime;
            webkit_uri_scheme_request_finish(call->request, stream, static_cast<gint64>(size), mime.c_str());
            g_object_unref(stream);
        } else {
            // The page then shows its error tile, the map's background.
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such tile");
            webkit_uri_scheme_request_finish_error(call->request, error);
            g_error_free(error);
        }
    }
    g_object_unref(call->request);
    return G_SOURCE_REMOVE;
}

// Copied into the service's answer; posts the call to the GUI thread when
// answered, or when the answer is dropped without a word.
class TileCallPost {
public:
    explicit TileCallPost(TileCall* call) : call_(call) {}
    ~TileCallPost() { Post(); }
    TileCallPost(const TileCallPost&) = delete;
    TileCallPost& operator=(const TileCallPost&) = delete;
    void Answer(bool found, const tiles::Tile& tile)
    {
        if (!call_)
            return;
        call_->found = found;
        if (found)
            call_->tile = tile;
        Post();
    }

private:
    void Post()
    {
        if (call_)
            g_idle_add_full(G_PRIORITY_DEFAULT, FinishTileCall, call_, nullptr);
        call_ = nullptr;
    }
    TileCall* call_;
};

void FinishWithError(WebKitURISchemeRequest* request, const char* text)
{
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, text);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void OnTileRequest(WebKitURISchemeRequest* request, gpointer)
{
    const gchar* uri = webkit_uri_scheme_request_get_uri(request);
    TileAddress address;
    if (!uri || !ParseTileUri(uri, &address)) {
        FinishWithError(request, "not a tile");
        return;
    }
    WebKitWebView* native = webkit_uri_scheme_request_get_web_view(request);
    auto* served = native ? static_cast<ViewTiles*>(g_object_get_data(G_OBJECT(native), kViewTilesKey)) : nullptr;
    if (!served || !served->service) {
        FinishWithError(request, "no tiles served");
        return;
    }
    auto* call = new TileCall;
    call->request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
    call->viewGone = served->gone;
    auto post = std::make_shared<TileCallPost>(call);
    served->service->Request({address.z, address.x, address.y},
                             [post](bool found, const tiles::Tile& tile) { post->Answer(found, tile); });
}

}  // namespace

bool ServeTiles(wxWebView* view, std::shared_ptr<tiles::TileService> service)
{
    auto* native = view ? static_cast<WebKitWebView*>(view->GetNativeBackend()) : nullptr;
    if (!native || !WEBKIT_IS_WEB_VIEW(native) || !service)
        return false;
    WebKitWebContext* context = webkit_web_view_get_context(native);
    if (!g_object_get_data(G_OBJECT(context), kSchemeKey)) {
        // The page's base is a file: address; its <img> loads of our
        // scheme are then neither mixed content nor of another origin.
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
        webkit_security_manager_register_uri_scheme_as_secure(security, kTileScheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kTileScheme);
        webkit_web_context_register_uri_scheme(context, kTileScheme, OnTileRequest, nullptr, nullptr);
        g_object_set_data(G_OBJECT(context), kSchemeKey, GINT_TO_POINTER(1));
    }
    // A second call replaces the service; the view's `gone` stays the one
    // the answers on their way hold.
    if (auto* served = static_cast<ViewTiles*>(g_object_get_data(G_OBJECT(native), kViewTilesKey))) {
        served->service = std::move(service);
        return true;
    }
    g_object_set_data_full(G_OBJECT(native), kViewTilesKey, new ViewTiles{std::move(service)}, FreeViewTiles);
    return true;
}

const WebViewModule kModule{
    MakeWebView,           OnWebViewLoaded,        SetWebViewPage,  RunPageScript,   AskPageScript, IdentifyWebViewApplication,
    SizeWebViewForOnePage, GuardWebViewNavigation, WatchWebProcess, MakeTileService, ServeTiles,    TilesAlongPath,
};

}  // namespace webkit
}  // namespace platform

extern "C" __attribute__((visibility("default"))) const platform::WebViewModule* orvana_web_view_module()
{
    return &platform::webkit::kModule;
}
