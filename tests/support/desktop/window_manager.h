#pragma once
// openbox on the test display, for the few tests that need a window manager
// (maximize, minimize, moves and stacking it makes).

#include "support/desktop/process.h"

namespace desktop {

// openbox as a child process; it dies with this program even if the program
// crashes (the parent-death signal), so it never outlives the test.
class WindowManager {
public:
    WindowManager();
    bool Started() const { return openbox_.Pid() > 0; }

    // Whether a window manager announces the hint on the display.
    static bool Supports(const char* hint);

private:
    Process openbox_;
};

}  // namespace desktop
