/*
 * Reads process facts from the text files under /proc. Processes takes one snapshot of all the
 * processes, which ChildrenOf filters and Tree walks; ReadProcessFigures opens the files of a
 * single process instead. Processes come and go during a read, so an entry that cannot be read is
 * skipped, and a figure that cannot be read keeps its -1.
 */
#include "support/desktop/proc.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace desktop {

std::vector<ProcStat> Processes()
{
    std::vector<ProcStat> out;
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return out;
    while (const dirent* e = ::readdir(dir)) {
        // Names that are not numbers, such as "self" or "meminfo", convert to 0 and are skipped
        // below.
        const pid_t pid = static_cast<pid_t>(std::strtol(e->d_name, nullptr, 10));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        // The process may have ended since readdir named it.
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...: comm may hold blanks and brackets.
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        ProcStat p;
        p.pid = pid;
        // From the first '(' to the last ')': "42 (a (b) c) S 7" gives the name "a (b) c", and the
        // rest parses as state S and parent 7.
        p.comm = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 1));
        if (rest >> p.state >> p.ppid)
            out.push_back(p);
    }
    ::closedir(dir);
    return out;
}

std::vector<pid_t> ChildrenOf(pid_t pid, const std::string& comm)
{
    std::vector<pid_t> out;
    // An empty comm compares equal to any name, so the default filters nothing out.
    for (const ProcStat& p : Processes())
        if (p.ppid == pid && p.state != 'Z' && p.comm.compare(0, comm.size(), comm) == 0)
            out.push_back(p.pid);
    return out;
}

std::vector<pid_t> Tree(pid_t root)
{
    const std::vector<ProcStat> all = Processes();
    std::vector<pid_t> tree{root};
    // The list grows while it is walked, so the loop goes by index: push_back may invalidate
    // iterators. With root 10, 11 started by 10 and 12 started by 11, it becomes 10, 11, 12.
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const ProcStat& p : all)
            if (p.ppid == tree[i])
                tree.push_back(p.pid);
    return tree;
}

ProcessFigures ReadProcessFigures(pid_t pid)
{
    ProcessFigures f;
    const std::string base = "/proc/" + std::to_string(pid);
    std::ifstream status(base + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            f.rssKiB = std::strtol(line.c_str() + 6, nullptr, 10);
        else if (line.rfind("Threads:", 0) == 0)
            f.threads = static_cast<int>(std::strtol(line.c_str() + 8, nullptr, 10));
    }
    // The kernel's sum over all mappings, so one Pss line is enough.
    std::ifstream rollup(base + "/smaps_rollup");
    while (std::getline(rollup, line)) {
        if (line.rfind("Pss:", 0) == 0) {
            f.pssKiB = std::strtol(line.c_str() + 4, nullptr, 10);
            break;
        }
    }
    std::ifstream stat(base + "/stat");
    if (std::getline(stat, line)) {
        // Past the command name, which may hold spaces and parentheses:
        // the state is field 3, user and system time fields 14 and 15.
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos) {
            // Skips the bracket and the blank after it, so the first word read is field 3.
            std::istringstream fields(line.substr(close + 2));
            std::string field;
            long ticks = 0;
            for (int n = 3; n <= 15 && fields >> field; ++n)
                if (n >= 14)
                    ticks += std::strtol(field.c_str(), nullptr, 10);
            // Ticks become milliseconds, multiplied first to keep fractions of a second: 7 ticks
            // at 100 per second are 70 ms.
            const long hz = ::sysconf(_SC_CLK_TCK);
            if (hz > 0)
                f.cpuMs = ticks * 1000 / hz;
        }
    }
    if (DIR* dir = ::opendir((base + "/fd").c_str())) {
        // Counting starts from 0 only once the folder is open, which keeps "none open" apart from
        // "not readable". For the calling process itself the count includes the descriptor of this
        // listing.
        f.fds = 0;
        while (dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.')
                ++f.fds;
        ::closedir(dir);
    }
    return f;
}

}  // namespace desktop
