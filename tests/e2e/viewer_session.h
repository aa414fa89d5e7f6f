#pragma once
// The viewer as a user meets it: the real `orvana` binary started as a
// process of its own on a private X server (Xvfb), optionally under openbox,
// with the fake maps server on loopback. Everything here looks only at what
// the window system shows and at what the map page reports; input goes in
// through the X test extension, as real clicks and keys.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

#include <X11/Xlib.h>

#include "support/desktop/proc.h"
#include "support/desktop/process.h"
#include "support/desktop/temp_dir.h"
#include "support/desktop/virtual_screen.h"
#include "support/fake_maps/fake_maps_server.h"

namespace e2e {

using desktop::ChildrenOf;
using desktop::Clock;
using desktop::ListTree;
using desktop::MakeTempDir;
using desktop::MsSince;
using desktop::Process;
using desktop::ProcessFigures;
using desktop::ReadFile;
using desktop::ReadProcessFigures;
using desktop::RemoveTree;
using desktop::SleepMs;
using desktop::VirtualScreen;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// A connection to the X server: windows, pixels and input.
class Desktop {
public:
    ~Desktop();
    bool Open(const std::string& display);
    ::Display* X() const { return display_; }

    // Mapped top-level windows with a title or a size, bottom to top.
    // Under a window manager the frames are looked through to the clients.
    std::vector<Window> TopLevels();
    std::string Title(Window w);
    // The instance part of WM_CLASS: the toolkit puts the window's name there.
    std::string InstanceName(Window w);
    // Outer rectangle of the client in screen coordinates.
    Rect Geometry(Window w);
    bool Mapped(Window w);
    // One line per top-level window, bottom to top, for a failure.
    std::string Describe();
    pid_t ProcessOf(Window w);

    // Waits until `match` finds a top-level window; 0 on time-out.
    Window WaitFor(const std::function<bool(Window)>& match, int timeoutMs);
    Window WaitForTitle(const std::string& title, int timeoutMs);
    Window WaitForSize(int width, int height, int timeoutMs);
    bool WaitGone(Window w, int timeoutMs);

    void MoveTo(int x, int y);
    void Click(int x, int y, int button = 1);
    void DoubleClick(int x, int y);
    void Drag(int x0, int y0, int x1, int y1);
    // One key by its keysym name, with modifiers before a '+': "Return",
    // "Control_L+l".
    void Key(const std::string& keys);
    // Slowly enough for a file chooser's completion to keep up.
    void Type(const std::string& text, int perKeyMs = 80);
    // What a window manager's close box does: WM_DELETE_WINDOW to the client
    // (or the EWMH request when a window manager runs).
    void Close(Window w, bool throughWindowManager);

    // 0xRRGGBB of one screen pixel.
    uint32_t Pixel(int x, int y);
    bool SavePng(const std::string& path);
    // Mean colour of a rectangle, as 0xRRGGBB.
    uint32_t MeanColour(const Rect& r);

private:
    void Sync();
    ::Display* display_ = nullptr;
};

bool IsWindowManagerRunning(Desktop& desktop);

// One GPS position as the map page received it in "move_pos".
struct MapPosition {
    double latitude = 0, longitude = 0;
    Clock::time_point at;
};

// The records a recording holds, from the fixture tool's CSV: decimal
// degrees with the hemisphere applied, and the status letter.
struct ExpectedRecord {
    double latitude = 0, longitude = 0;
    char status = 'A';
};
std::vector<ExpectedRecord> ReadExpectedRecords(const std::string& csvPath);

struct RunOptions {
    bool windowManager = false;
    std::string locale;                 // LC_ALL of the viewer; empty: C.UTF-8
    std::string viewer;                 // the program started; empty: the build's bin/orvana
    std::vector<std::string> arguments;  // the viewer's command line
    std::string outputDir;              // logs and step screenshots
    std::string workDir;                // the viewer's; empty: its home
    int width = 1600, height = 1200;
};

// One run of the viewer: its own screen, window manager and maps server, a
// home folder of its own (the pictures folder, settings, caches).
class ViewerRun {
public:
    ViewerRun();
    ~ViewerRun();
    // Everything up to the viewer's process; the windows come later.
    bool Start(const RunOptions& options, std::string* error);
    Desktop& Screen() { return desktop_; }
    Process& Viewer() { return viewer_; }
    const std::string& Home() const { return home_; }
    const std::string& DisplayName() const { return screen_.Name(); }
    const std::string& OutputDir() const { return options_.outputDir; }
    Clock::time_point Started() const { return started_; }

    // The viewer's calls of the page's functions, in the page's order.
    struct PageCall {
        std::string function;
        std::vector<std::string> arguments;
        Clock::time_point at;
        int page = 0;  // the pages numbered as they first reported
        long seq = 0;  // the page's own order
    };
    std::vector<PageCall> PageCalls();
    std::vector<MapPosition> Positions();
    // Waits until more than `count` positions arrived; false on time-out.
    bool WaitPositions(size_t count, int timeoutMs);
    // Waits for a position within 1e-6 of `r` after the first `from`;
    // its index, or -1.
    long WaitPosition(const ExpectedRecord& r, size_t from, int timeoutMs);
    // Script errors the page reported, and when its load was reported.
    std::vector<std::string> PageErrors();
    Clock::time_point PageLoadedAt();

    // Puts text on the clipboard (served by xclip), for pasting into a
    // field where typing would race its completion.
    bool SetClipboard(const std::string& text);
    // Types `path` into the open dialog's location entry (pasted: typed keys
    // race the chooser's completion) and presses Return.
    bool EnterInOpenDialog(Window dialog, const std::string& path);

    // Saves the screen as NN-step.png in the output folder.
    void Snapshot(const std::string& step);
    std::string Log() const;
    // What the maps server saw: requests and report kinds, for a failure.
    std::string MapsSummary();

private:
    RunOptions options_;
    VirtualScreen screen_;
    Process windowManager_;
    Desktop desktop_;
    std::unique_ptr<testsupport::FakeMapsServer> maps_;
    Process viewer_;
    Process clipboard_;
    std::string home_;
    Clock::time_point started_;
    int snapshots_ = 0;

    std::mutex mutex_;
    std::vector<PageCall> calls_;
    std::map<std::string, int> pages_;
    std::vector<std::string> errors_;
    Clock::time_point loadedAt_{};
};

// Width and height from a PNG file's header; false when it is not a PNG.
bool PngSize(const std::string& path, int* width, int* height);
// Whether ffmpeg decodes the picture without an error.
bool DecodesCleanly(const std::string& path);

}  // namespace e2e
