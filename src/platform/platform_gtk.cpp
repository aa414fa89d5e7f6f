#include "platform/platform_gui.h"

#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/msgdlg.h>
#include <wx/region.h>
#include <wx/generic/msgdlgg.h>
#include <wx/stdpaths.h>
#include <wx/webview.h>
#include <wx/window.h>

namespace platform {

NativeWindowHandle NativeVideoWindow(wxWindow* window)
{
    if (!window)
        return 0;
    GtkWidget* widget = window->GetHandle();
    if (!widget)
        return 0;
    // Under a window manager the toolkit can hold a new frame's showing
    // back until it knows the decorations; libVLC needs the window now.
    if (!gtk_widget_get_realized(widget))
        gtk_widget_realize(widget);
    if (!gtk_widget_get_realized(widget))
        return 0;
    GdkWindow* gdk = gtk_widget_get_window(widget);
    if (!gdk || !GDK_IS_X11_WINDOW(gdk))
        return 0;
    // libVLC needs a server-side window of its own to draw into.
    if (!gdk_window_ensure_native(gdk))
        return 0;
    return static_cast<NativeWindowHandle>(GDK_WINDOW_XID(gdk));
}

void RestackWindow(wxWindow* window)
{
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    if (!widget || !gtk_widget_get_realized(widget))
        return;
    if (GdkWindow* gdk = gtk_widget_get_window(widget))
        gdk_window_raise(gdk);
}

void ShowMessageBox(const wxString& text, const wxString& caption)
{
    // GTK's native message dialog leaves the title empty when the caption is
    // the toolkit's default one ("Message"); the generic dialog always sets it.
    wxGenericMessageDialog dialog(nullptr, text, caption, wxOK | wxCENTRE);
    dialog.ShowModal();
}

namespace {

const char kNativePending[] = "orvana-native-pending";
const char kShapedBefore[] = "orvana-shaped";

// A window made native in the middle of a size allocation or a realize
// stays blank on screen (GTK 3.24 under X11), so the conversion waits for
// the next idle time. GDK keeps the shape across it. The idle holds a
// reference; a widget unrealized meanwhile is left alone.
gboolean MakeNativeWhenIdle(gpointer data)
{
    GtkWidget* widget = static_cast<GtkWidget*>(data);
    g_object_set_data(G_OBJECT(widget), kNativePending, nullptr);
    GdkWindow* gdk = gtk_widget_get_realized(widget) ? gtk_widget_get_window(widget) : nullptr;
    if (gdk && !gdk_window_has_native(gdk) && gdk_window_ensure_native(gdk))
        gdk_window_invalidate_rect(gdk, nullptr, TRUE);  // it starts without content
    g_object_unref(widget);
    return G_SOURCE_REMOVE;
}

void MakeNativeSoon(GtkWidget* widget, gpointer = nullptr)
{
    if (g_object_get_data(G_OBJECT(widget), kNativePending))
        return;
    g_object_set_data(G_OBJECT(widget), kNativePending, GINT_TO_POINTER(1));
    g_idle_add(MakeNativeWhenIdle, g_object_ref(widget));
}

}  // namespace

bool SetChildWindowShape(wxWindow* window, const wxRegion& region)
{
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    if (!widget || !gtk_widget_get_has_window(widget))
        return false;
    if (gtk_widget_get_realized(widget)) {
        GdkWindow* gdk = gtk_widget_get_window(widget);
        if (!gdk || !GDK_IS_X11_WINDOW(gdk))
            return false;
        if (!gdk_window_has_native(gdk))
            MakeNativeSoon(widget);
    } else if (!g_object_get_data(G_OBJECT(widget), kShapedBefore)) {
        g_object_set_data(G_OBJECT(widget), kShapedBefore, GINT_TO_POINTER(1));
        g_signal_connect(widget, "realize", G_CALLBACK(MakeNativeSoon), nullptr);
    }
    gtk_widget_shape_combine_region(widget, region.IsEmpty() ? nullptr : region.GetRegion());
    return true;
}

namespace {

void AllowActions(GtkWidget* widget, gpointer = nullptr)
{
    GdkWindow* gdk = gtk_widget_get_window(widget);
    if (!gdk)
        return;
    gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_RESIZE | GDK_FUNC_MINIMIZE |
                                                             GDK_FUNC_MAXIMIZE | GDK_FUNC_CLOSE));
}

}  // namespace

void AllowWindowManagerActions(wxWindow* window)
{
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    if (!widget || !GTK_IS_WINDOW(widget))
        return;
    if (gtk_widget_get_realized(widget))
        AllowActions(widget);
    // The toolkit sets them again when it handles the realize; ours come
    // after, on every map (a window manager reads a change at any time).
    g_signal_connect_after(widget, "map", G_CALLBACK(AllowActions), nullptr);
}

std::vector<std::string> MountRoots()
{
    std::vector<std::string> roots;
    GVolumeMonitor* monitor = g_volume_monitor_get();
    if (!monitor)
        return roots;
    GList* mounts = g_volume_monitor_get_mounts(monitor);
    for (GList* item = mounts; item; item = item->next) {
        GMount* mount = G_MOUNT(item->data);
        if (GFile* root = g_mount_get_root(mount)) {
            if (char* path = g_file_get_path(root)) {
                roots.emplace_back(path);
                g_free(path);
            }
            g_object_unref(root);
        }
    }
    g_list_free_full(mounts, g_object_unref);
    g_object_unref(monitor);
    return roots;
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

wxString PicturesFolder()
{
    return wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Pictures);
}

}  // namespace platform
