#pragma once
// What the benchmarks that build real windows share: the toolkit started
// under a private Xvfb (killed on a signal) with HOME in a temporary
// folder, and pumping its events until a condition holds.

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "support/desktop/temp_dir.h"
#include "support/desktop/virtual_screen.h"

namespace benchkit {

inline volatile sig_atomic_t xvfbGroup = 0;

inline void OnSignal(int sig)
{
    if (xvfbGroup > 0)
        ::kill(-xvfbGroup, SIGKILL);
    ::_exit(128 + sig);
}

class BenchApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};

inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            while (loop->Pending())
                loop->Dispatch();
        else
            wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void Pump(std::chrono::milliseconds duration)
{
    PumpUntil([] { return false; }, duration);
}

// Runs `body` with the toolkit started on a private Xvfb of 1280 x 1024, HOME
// and the configuration in a temporary folder; `name` heads the messages.
// The toolkit's own messages below wxLOG_Message stay out of the tables.
inline int RunInPrivateToolkit(const char* name, const std::function<int(const std::string& display)>& body)
{
    const std::string temp = desktop::MakeTempDir(std::string("orvana-") + name + "-");
    if (temp.empty())
        return 1;
    const std::string home = temp + "/home";
    ::mkdir(home.c_str(), 0700);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    desktop::VirtualScreen screen;
    if (!screen.Start(1280, 1024, temp + "/xvfb.log")) {
        std::fprintf(stderr, "%s: Xvfb did not start (see %s/xvfb.log; Debian: xvfb)\n", name, temp.c_str());
        return 1;
    }
    xvfbGroup = screen.Pid();
    const std::string display = screen.Name();
    ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("GDK_BACKEND", "x11", 1);

    int status = 1;
    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    std::string program = name;
    char* wxArgv[] = {program.data(), nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "%s: cannot start the toolkit on %s\n", name, display.c_str());
    } else {
        wxTheApp->CallOnInit();
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxLog::SetLogLevel(wxLOG_Message);
        status = body(display);
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    screen.Stop();
    xvfbGroup = 0;
    desktop::RemoveTree(temp);
    return status;
}

}  // namespace benchkit
