#pragma once
// Window-system services for the windows of the program.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "platform/video_output.h"

class wxRegion;
class wxWebView;
class wxWindow;

namespace tiles {
class TileService;
struct ServiceSettings;
struct TileKey;
}  // namespace tiles

namespace platform {

// Before the toolkit starts: its windows draw without GL. Looking for GL
// visuals as it opens the display loads and starts the whole GL driver (with
// no GPU, the software one), a tenth of a second before the first window;
// libVLC's video output sets up GL for itself. A GDK_GL the user set stays.
void PrepareToolkit();

// The native window that video is drawn into. The toolkit creates it only
// once the window is realized (shown); 0 before that.
NativeWindowHandle NativeVideoWindow(wxWindow* window);

// Only restacks a top-level window to the top: no move, no size, no
// activation (the toolkit's Raise also activates, so windows that raise their
// siblings when activated would keep activating each other).
void RestackWindow(wxWindow* window);

// A modal message box with an OK button, centred, without a parent window.
// The caption is always shown as the title.
void ShowMessageBox(const wxString& text, const wxString& caption);
// The same with Yes (the default) and No; closing or escaping it means No.
bool AskYesNo(const wxString& text, const wxString& caption);

// Gives a child window a shape: outside `region` (window coordinates) it
// neither draws nor takes input. An empty region removes the shape. The
// window is made native for it (a client-side window would only clip
// input); that happens when the event loop next runs idle. False when the
// window has no X11 window of its own to shape.
bool SetChildWindowShape(wxWindow* window, const wxRegion& region);

// Lets the window manager move, resize, minimize, maximize and close an
// undecorated top-level window: the toolkit withdraws those permissions
// together with the decorations, and a window manager then refuses, for
// example, to maximize it. Takes effect when the window is realized.
void AllowWindowManagerActions(wxWindow* window);

// The root folders of the mounted volumes the desktop shows (memory cards,
// USB drives), in the volume monitor's order.
std::vector<std::string> MountRoots();

// A web view for one page, a child of `parent`, without the engine's context
// menu; null when the web engine cannot be loaded (the map then shows its
// ground). The engine's libraries are loaded with the first view.
wxWebView* MakeWebView(wxWindow* parent, const char* name);

// Calls `loaded` each time the view has loaded a document.
void OnWebViewLoaded(wxWebView* view, std::function<void()> loaded);

// Loads a page from its text; relative addresses in it resolve against
// `base`.
void SetWebViewPage(wxWebView* view, const std::string& html, const std::string& base);

// Runs a script in the web view's page without waiting and without a
// result. Nothing refers back to the view afterwards, so the view may go at
// any time (the toolkit's own asynchronous call reports to the view, which
// crashes when the report comes after the view has gone).
bool RunPageScript(wxWebView* view, const std::string& script);

// Runs a script whose value is true or false; `done` gets the value later,
// on the GUI thread, unless `alive` has expired by then (a failing script
// gives false).
void AskPageScript(wxWebView* view, const std::string& script, std::weak_ptr<void> alive,
                   std::function<void(bool)> done);

// Adds the program's name and version to the web view's user agent, so
// servers the page loads from can tell who asks (tile servers require it).
void IdentifyWebViewApplication(wxWebView* view, const std::string& name, const std::string& version);

// Settles the web view's engine for one small local page (the map): no GPU
// compositing, small caches, none of the features such a page never uses.
// Before the view loads anything.
void SizeWebViewForOnePage(wxWebView* view);

// A navigation a web view's page asks for: the address, whether it wants a
// window of its own, and whether the user clicked (a link) for it.
struct WebNavigation {
    std::string url;
    bool newWindow = false;
    bool userAction = false;
};

// Puts every navigation of the view (its page, its frames) and every new
// window its page asks for to `decide`, on the GUI thread: true lets a
// navigation go on; new windows are never opened. Takes the decisions over
// from the toolkit (its own reports of them, and its new-window handling,
// which the engine does not survive for a script's window.open, end).
void GuardWebViewNavigation(wxWebView* view, std::weak_ptr<void> alive,
                            std::function<bool(const WebNavigation&)> decide);

// Calls `ended` on the GUI thread each time the process that runs the web
// view's pages ends on its own (a crash, or killed for memory), unless
// `alive` has expired by then. The view shows nothing until it loads a
// page again.
void WatchWebProcess(wxWebView* view, std::weak_ptr<void> alive, std::function<void()> ended);

// The map's tile service (tiles/tile_service.h), made by the web view
// module, which holds its libraries; null when the module cannot be loaded.
std::shared_ptr<tiles::TileService> MakeTileService(const tiles::ServiceSettings& settings);

// Answers the view's orvana-tile:// requests (tile_uri.h) from `service`,
// which the view keeps while it lives. Call before the page loads. False
// without the module or a view of its engine.
bool ServeTiles(wxWebView* view, std::shared_ptr<tiles::TileService> service);

// The tiles that show a path of latitudes and longitudes at the zooms a
// drive is looked at (tiles::TilesAlongPath); none without the module.
std::vector<tiles::TileKey> TilesAlongPath(const std::vector<std::pair<double, double>>& path);

// The user's pictures folder.
wxString PicturesFolder();

}  // namespace platform
