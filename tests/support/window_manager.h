#pragma once
// openbox on the test display, for the few tests that need a window manager
// (maximize, minimize, moves and stacking it makes).

#include <sys/types.h>

namespace testsupport {

// openbox as a child process; it dies with this program even if the program
// crashes (the parent-death signal), so it never outlives the test.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Started() const { return pid_ > 0; }

    // Whether a window manager announces the hint on the display.
    static bool Supports(const char* hint);

private:
    pid_t pid_ = -1;
};

}  // namespace testsupport
