#pragma once
// A private X server for a test or a benchmark: Xvfb on a display number it
// picks itself (-displayfd), stopped with its process group when this goes.

#include <string>
#include <sys/types.h>

#include "support/desktop/process.h"

namespace desktop {

class VirtualScreen {
public:
    ~VirtualScreen();
    // False when Xvfb did not start or told no display within 15 s; its
    // output goes to `logPath`.
    bool Start(int width, int height, const std::string& logPath);
    void Stop();
    // ":N"
    const std::string& Name() const { return name_; }
    pid_t Pid() const { return server_.Pid(); }

private:
    Process server_;
    std::string name_;
};

}  // namespace desktop
