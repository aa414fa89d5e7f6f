#pragma once
// Driving a map page that loaded the fake maps script in a real web view:
// waiting for it and asking it questions through the fake's reports.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "support/fake_maps/fake_maps_server.h"

class wxFrame;
class wxWebView;

namespace testsupport {

// Settings the web engine needs under a test display; call before the first
// web view is created. Only this process and the engine's helper processes
// it starts see them.
void PrepareWebViewEnvironment();

// A shown 490 x 330 frame filled by a web view named "panel", as the map
// window holds its own; the frame in `frame`, the view returned (null when
// the toolkit has no web view).
wxWebView* NewWebViewFrame(const char* title, wxFrame** frame);

// Waits until a page has run its load handlers with the fake, after
// `loadedBefore` pages had (ReportsOf("loaded").size() before loading);
// returns that page's id, empty on time-out.
std::string WaitForLoadedPage(const FakeMapsServer& server, std::size_t loadedBefore,
                              std::chrono::milliseconds timeout);

// Evaluates a script expression in the page and returns its value as text,
// or none (time-out, or the expression threw: `error` says which).
std::optional<std::string> EvaluateInPage(wxWebView* view, const FakeMapsServer& server, const std::string& page,
                                          const std::string& expression, std::chrono::milliseconds timeout,
                                          std::string* error = nullptr);

// A script for a loaded map page that did not load the fake (the
// OpenStreetMap page): it gives the page a `fakeMaps` with report,
// reportValue and state (marker.position, polyline.path, errors) as the fake
// has, reporting to `server`, and reports "loaded" for the page. Its value
// is "ready".
std::string LeafletPageReporter(const FakeMapsServer& server);

// Evaluates a script expression in whatever page the view shows (one that
// did not load the fake too) through the toolkit's own script call; its
// value as text (String(value)), or none on an error or time-out.
std::optional<std::string> EvaluateScript(wxWebView* view, const std::string& expression,
                                          std::chrono::milliseconds timeout, std::string* error = nullptr);

}  // namespace testsupport
