#pragma once
// Child processes of the desktop tests and benchmarks: each in a process
// group of its own, so that whatever it starts goes with it.

#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace desktop {

using Clock = std::chrono::steady_clock;

void SleepMs(int ms);
long MsSince(Clock::time_point start);

// The user a child runs as when `drop` (VLC refuses to run as root).
struct RunAs {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

struct Launch {
    // Set over the inherited environment; an empty value unsets.
    std::map<std::string, std::string> env;
    bool cleanEnv = false;  // only `env`, nothing inherited
    std::string logPath;    // stdout and stderr appended; empty: inherited
    std::string workDir;
    int keepFd = -1;  // a descriptor left open in the child
    RunAs as;
};

// Stdin from /dev/null; the child dies with this process (parent-death
// signal) and is killed with its whole group when this object goes.
class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Start(const std::vector<std::string>& argv, const Launch& launch);
    bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& logPath, const std::string& workDir = {})
    {
        return Start(argv, Launch{env, false, logPath, workDir, -1, {}});
    }
    bool Running();
    // Waits for the end; false on time-out. `status` gets the exit status,
    // or 128 + signal.
    bool Wait(int timeoutMs, int* status);
    // SIGTERM to the group and to `alsoSignal` (descendants that left it),
    // SIGKILL after 3 s; false when the process still did not end.
    bool Kill(const std::vector<pid_t>& alsoSignal = {});
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = -1;
};

// `name` found in PATH; `name` itself when it holds a '/'; empty if none.
std::string FindInPath(const std::string& name);

}  // namespace desktop
