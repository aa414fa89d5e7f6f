#include "platform/platform_gui.h"

#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <wx/msgdlg.h>
#include <wx/region.h>
#include <wx/generic/msgdlgg.h>
#include <wx/stdpaths.h>
#include <wx/window.h>

#include "platform/platform.h"
#include "platform/web_view_module.h"
#include "tiles/tile_service.h"

namespace platform {

void PrepareToolkit()
{
    g_setenv("GDK_GL", "disable", FALSE);
}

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

bool AskYesNo(const wxString& text, const wxString& caption)
{
    wxGenericMessageDialog dialog(nullptr, text, caption, wxYES_NO | wxYES_DEFAULT | wxICON_QUESTION | wxCENTRE);
    dialog.SetEscapeId(wxID_NO);
    return dialog.ShowModal() == wxID_YES;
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

namespace {

// Loaded once, on first use; never unloaded (the toolkit keeps its classes).
const WebViewModule* WebView()
{
    using Entry = const WebViewModule* (*)();
    static const WebViewModule* const module = [] {
        auto entry = reinterpret_cast<Entry>(LoadModuleEntry(kWebViewModuleFile, kWebViewModuleEntry, "no map"));
        return entry ? entry() : nullptr;
    }();
    return module;
}

}  // namespace

wxWebView* MakeWebView(wxWindow* parent, const char* name)
{
    const WebViewModule* module = WebView();
    return module ? module->make(parent, name) : nullptr;
}

void OnWebViewLoaded(wxWebView* view, std::function<void()> loaded)
{
    if (view && WebView())
        WebView()->onLoaded(view, std::move(loaded));
}

void SetWebViewPage(wxWebView* view, const std::string& html, const std::string& base)
{
    if (view && WebView())
        WebView()->setPage(view, html, base);
}

bool RunPageScript(wxWebView* view, const std::string& script)
{
    return view && WebView() && WebView()->runPageScript(view, script);
}

void AskPageScript(wxWebView* view, const std::string& script, std::weak_ptr<void> alive,
                   std::function<void(bool)> done)
{
    if (view && WebView())
        WebView()->askPageScript(view, script, std::move(alive), std::move(done));
}

void IdentifyWebViewApplication(wxWebView* view, const std::string& name, const std::string& version)
{
    if (view && WebView())
        WebView()->identify(view, name, version);
}

void SizeWebViewForOnePage(wxWebView* view)
{
    if (view && WebView())
        WebView()->sizeForOnePage(view);
}

void GuardWebViewNavigation(wxWebView* view, std::weak_ptr<void> alive,
                            std::function<bool(const WebNavigation&)> decide)
{
    if (view && WebView())
        WebView()->guardNavigation(view, std::move(alive), std::move(decide));
}

void WatchWebProcess(wxWebView* view, std::weak_ptr<void> alive, std::function<void()> ended)
{
    if (view && WebView())
        WebView()->watchProcess(view, std::move(alive), std::move(ended));
}

std::shared_ptr<tiles::TileService> MakeTileService(const tiles::ServiceSettings& settings)
{
    return WebView() ? WebView()->makeTileService(settings) : nullptr;
}

bool ServeTiles(wxWebView* view, std::shared_ptr<tiles::TileService> service)
{
    return view && service && WebView() && WebView()->serveTiles(view, std::move(service));
}

std::vector<tiles::TileKey> TilesAlongPath(const std::vector<std::pair<double, double>>& path)
{
    if (!WebView())
        return {};
    return WebView()->tilesAlongPath(path);
}

wxString PicturesFolder()
{
    return wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Pictures);
}

}  // namespace platform
