#pragma once
// The web view and its engine come as a module of their own, loaded when the
// map first needs them: linked into the program, the engine's libraries
// (about 170 of them) cost a tenth of a second of symbol binding at every
// start, before the first window shows. The module and the program are
// built together, so the table is plain C++.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_gui.h"

namespace tiles {
class TileService;
struct ServiceSettings;
struct TileKey;
}  // namespace tiles

namespace platform {

struct WebViewModule {
    wxWebView* (*make)(wxWindow* parent, const char* name);
    void (*onLoaded)(wxWebView* view, std::function<void()> loaded);
    void (*setPage)(wxWebView* view, const std::string& html, const std::string& base);
    bool (*runPageScript)(wxWebView* view, const std::string& script);
    void (*askPageScript)(wxWebView* view, const std::string& script, std::weak_ptr<void> alive,
                          std::function<void(bool)> done);
    void (*identify)(wxWebView* view, const std::string& name, const std::string& version);
    void (*sizeForOnePage)(wxWebView* view);
    void (*guardNavigation)(wxWebView* view, std::weak_ptr<void> alive,
                            std::function<bool(const WebNavigation&)> decide);
    void (*watchProcess)(wxWebView* view, std::weak_ptr<void> alive, std::function<void()> ended);
    // The tile service and its store's and network's libraries live in the
    // module only: the program reaches them through these.
    std::shared_ptr<tiles::TileService> (*makeTileService)(const tiles::ServiceSettings& settings);
    bool (*serveTiles)(wxWebView* view, std::shared_ptr<tiles::TileService> service);
    std::vector<tiles::TileKey> (*tilesAlongPath)(const std::vector<std::pair<double, double>>& path);
};

// The module's file, beside the executable.
inline constexpr const char kWebViewModuleFile[] = "orvana-web-view.so";
// Its one exported entry.
inline constexpr const char kWebViewModuleEntry[] = "orvana_web_view_module";

}  // namespace platform

extern "C" const platform::WebViewModule* orvana_web_view_module();
