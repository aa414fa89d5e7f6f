#pragma once
// What /proc tells of processes: who started whom, resident memory, open
// descriptors and threads.

#include <string>
#include <sys/types.h>
#include <vector>

namespace desktop {

// The fields of /proc/PID/stat the tests read.
struct ProcStat {
    pid_t pid = 0;
    pid_t ppid = 0;
    char state = 0;    // 'Z' for a zombie
    std::string comm;  // at most 15 characters
};
std::vector<ProcStat> Processes();

// Live (not zombie) processes whose parent is `pid`; with `comm`, only those
// whose command name starts with it.
std::vector<pid_t> ChildrenOf(pid_t pid, const std::string& comm = {});
// `root` and all its descendants, zombies included, root first.
std::vector<pid_t> Tree(pid_t root);

// Resident and proportional memory (KiB), CPU time, open file descriptors
// and threads of a process;
// -1 for what could not be read.
struct ProcessFigures {
    long rssKiB = -1;
    long pssKiB = -1;  // proportional: shared pages split among their users
    long cpuMs = -1;   // user and system time so far
    int fds = -1;
    int threads = -1;
};
ProcessFigures ReadProcessFigures(pid_t pid);

}  // namespace desktop
