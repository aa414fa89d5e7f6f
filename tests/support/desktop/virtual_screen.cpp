/*
 * Starts Xvfb and learns its display number through a pipe. The server inherits the write end, and
 * Start reads digits from the other end until a newline, the end of the pipe or the time limit.
 * Name is set only when that succeeds.
 */
#include "support/desktop/virtual_screen.h"

#include <fcntl.h>
#include <unistd.h>

namespace desktop {

// The server is ended by the destructor of server_.
VirtualScreen::~VirtualScreen() = default;

bool VirtualScreen::Start(int width, int height, const std::string& logPath)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    Launch launch;
    launch.logPath = logPath;
    launch.keepFd = fds[1];
    // The display number comes back on the pipe once the server listens.
    if (!server_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                        "-noreset"},
                       launch)) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    ::close(fds[1]);
    // With this process's write end closed, a server that exits early ends the pipe, and the wait
    // stops at once.
    std::string number;
    char c;
    const auto start = Clock::now();
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    while (MsSince(start) < 15000) {
        const ssize_t n = ::read(fds[0], &c, 1);
        if (n == 1) {
            // "7" and a newline give the name ":7".
            if (c == '\n')
                break;
            number += c;
        } else if (n == 0) {
            break;
        } else {
            // Nothing to read yet, since the pipe does not block.
            SleepMs(10);
        }
    }
    ::close(fds[0]);
    if (number.empty())
        return false;
    name_ = ":" + number;
    return true;
}

void VirtualScreen::Stop()
{
    server_.Kill();
    name_.clear();
}

}  // namespace desktop
