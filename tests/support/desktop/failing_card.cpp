/*
 * Runs card_fs as a child process and drives it through files in the work folder. Mount must come
 * first, because it sets the paths that the other methods use. From then on Rules replaces the
 * control file, Log reads back what the server wrote, and Unmount or the destructor takes the
 * mount away.
 */
#include "support/desktop/failing_card.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "support/desktop/temp_dir.h"

namespace desktop {

bool FailingCardUsable(std::string* why)
{
    why->clear();
    if (std::string(ORVANA_CARD_FS).empty())
        *why = "card_fs was not built (libfuse3-dev missing when configured)";
    else if (::access("/dev/fuse", R_OK | W_OK) != 0)
        *why = "/dev/fuse is not there or not usable";
    else if (FindInPath("fusermount3").empty())
        *why = "fusermount3 is not installed (Debian: fuse3)";
    return why->empty();
}

bool IsMountPoint(const std::string& path)
{
    // The root of a mounted filesystem has another device number than the folder above it. A path
    // that cannot be stat'ed counts as not mounted.
    struct stat here, parent;
    return ::stat(path.c_str(), &here) == 0 && ::stat((path + "/..").c_str(), &parent) == 0 &&
           here.st_dev != parent.st_dev;
}

FailingCard::~FailingCard()
{
    // The server goes first; the lazy unmount then detaches the mount point even if something
    // still holds it open.
    server_.Kill();
    Unmount(true);
}

bool FailingCard::Mount(const std::string& source, const std::string& work, std::string* why)
{
    mount_ = work + "/card";
    control_ = work + "/control";
    log_ = work + "/card.log";
    ::mkdir(mount_.c_str(), 0755);
    if (!server_.Start({ORVANA_CARD_FS, "--control=" + control_, "--log=" + log_, source, mount_, "-f"}, {}, log_)) {
        *why = "card_fs did not start";
        return false;
    }
    const auto start = Clock::now();
    // Ends on the mount, on the server's exit or after 10 s, so a server that fails early costs no
    // full wait.
    while (!IsMountPoint(mount_) && server_.Running() && MsSince(start) < 10000)
        SleepMs(20);
    if (!IsMountPoint(mount_)) {
        *why = "FUSE does not mount here: " + ReadFile(log_);
        return false;
    }
    return true;
}

void FailingCard::Rules(const std::string& text)
{
    {
        // The inner block closes the stream, so the text is on file before the rename puts it in
        // place.
        std::ofstream out(control_ + ".new", std::ios::trunc);
        out << text;
    }
    ::rename((control_ + ".new").c_str(), control_.c_str());
}

bool FailingCard::Unmount(bool lazy)
{
    // By the mount table: a mount whose server died fails every stat.
    if (mount_.empty() || ReadFile("/proc/self/mounts").find(" " + mount_ + " ") == std::string::npos)
        return true;
    const std::string command = std::string("fusermount3 ") + (lazy ? "-uz" : "-u") + " '" + mount_ + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

void FailingCard::KillServer()
{
    // Without a child Pid() is -1, and kill(-1) would signal every process this user may signal.
    if (server_.Pid() > 0)
        ::kill(server_.Pid(), SIGKILL);
}

std::string FailingCard::Log() const
{
    return ReadFile(log_);
}

}  // namespace desktop
