/*
 * Starts, watches and ends one child process per Process object. Start forks, and the child sets
 * up its group, streams, environment and user before it runs the program. Running is the one place
 * that reaps the child and keeps its status; Wait polls it, and Kill uses both before it clears
 * the pid. Signals go to the negative pid, which means the whole group, so the child has to lead a
 * group of its own.
 */
#include "support/desktop/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace desktop {

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

long MsSince(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

Process::~Process()
{
    Kill();
}

bool Process::Start(const std::vector<std::string>& argv, const Launch& launch)
{
    if (argv.empty())
        return false;
    int log = -1;
    if (!launch.logPath.empty()) {
        // Close-on-exec affects only this descriptor; the copies that dup2 makes on 1 and 2 stay
        // open in the program.
        log = ::open(launch.logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (log < 0)
            return false;
    }
    // Made before fork: the child only calls what is safe after it.
    std::vector<char*> args;
    // These pointers refer to the strings in argv, and exec needs the null entry at the end.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> pairs;
    for (const auto& [name, value] : launch.env)
        if (!value.empty())
            pairs.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (const std::string& p : pairs)
        envp.push_back(const_cast<char*>(p.c_str()));
    envp.push_back(nullptr);
    // Taken before the fork, so the child can tell whether its parent died before the death signal
    // was set; in that case it exits with 126.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) {
        if (log >= 0)
            ::close(log);
        return false;
    }
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            _exit(126);
        ::setpgid(0, 0);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0)
            ::dup2(null, 0);
        // Clears close-on-exec, which would otherwise shut the descriptor when the program starts.
        if (launch.keepFd >= 0)
            ::fcntl(launch.keepFd, F_SETFD, 0);
        if (!launch.cleanEnv) {
            for (const auto& [name, value] : launch.env) {
                if (value.empty())
                    ::unsetenv(name.c_str());
                else
                    ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
        if (!launch.workDir.empty() && ::chdir(launch.workDir.c_str()) != 0)
            _exit(126);
        const RunAs& as = launch.as;
        // The groups and the gid go before the uid, since after setuid the process may no longer
        // change them.
        if (as.drop && (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0))
            _exit(126);
        // execve does not search PATH, so with cleanEnv the program must be given as a path.
        if (launch.cleanEnv)
            ::execve(args[0], args.data(), envp.data());
        else
            ::execvp(args[0], args.data());
        // Reached only when exec failed. Start has already returned true or will do so, and the
        // caller learns of the failure from exit status 127 and the log.
        std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
        _exit(127);
    }
    // The group is set here as well as in the child, so it exists whichever of the two runs first.
    if (log >= 0)
        ::close(log);
    ::setpgid(pid_, pid_);
    reaped_ = false;
    return true;
}

bool Process::Running()
{
    if (pid_ <= 0 || reaped_)
        return false;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == 0)
        return true;
    // A child can be reaped only once, so the result is kept for later calls. Exit code 3 gives 3,
    // and an end by SIGKILL (9) gives 137.
    reaped_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

bool Process::Wait(int timeoutMs, int* status)
{
    const auto start = Clock::now();
    while (Running()) {
        if (MsSince(start) > timeoutMs)
            return false;
        SleepMs(20);
    }
    if (status)
        *status = status_;
    // False for an object without a child, which has no status to report.
    return pid_ > 0;
}

bool Process::Kill(const std::vector<pid_t>& alsoSignal)
{
    if (pid_ <= 0)
        return true;
    bool ended = true;
    if (Running()) {
        ::kill(-pid_, SIGTERM);
        for (pid_t p : alsoSignal)
            ::kill(p, SIGTERM);
        // The process gets 3 s to end by itself and another 3 s after SIGKILL, so Kill can block
        // for about 6 s.
        if (!Wait(3000, nullptr)) {
            ::kill(-pid_, SIGKILL);
            for (pid_t p : alsoSignal)
                ::kill(p, SIGKILL);
            ended = Wait(3000, nullptr);
        }
    }
    // Whatever it left in its group.
    ::kill(-pid_, SIGKILL);
    // Makes a further Kill, such as the destructor's, do nothing.
    pid_ = -1;
    return ended;
}

std::string FindInPath(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

}  // namespace desktop
