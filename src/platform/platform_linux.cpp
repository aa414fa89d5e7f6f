/*
 * Answers questions about time, files, paths and modules with plain system calls, reporting
 * failure by value: false, an empty string, null or a FileKind. The functions share no state but
 * build on each other. FileWriteTime rests on ProbeFile, and LoadModuleEntry finds the program's
 * folder through ExecutablePath and FolderOf.
 */
#include "platform/platform.h"
#include "platform/utf8.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::uint64_t TickCount()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool PathExists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

FileKind ProbeFile(const std::string& path, FileFacts* facts)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return FileKind::Unreadable;
    if (!S_ISREG(info.st_mode))
        return FileKind::NotRegular;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return FileKind::Unreadable;
    // Fills info again from the descriptor, so the type check and the facts below describe the
    // file that was opened, not the one stat saw. facts is written only for a Regular result.
    const bool read = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!read)
        return FileKind::Unreadable;
    if (!S_ISREG(info.st_mode))
        return FileKind::NotRegular;
    if (facts) {
        facts->size = static_cast<std::int64_t>(info.st_size);
        facts->written = info.st_mtime;
    }
    return FileKind::Regular;
}

bool FileWriteTime(const std::string& path, std::time_t* time)
{
    FileFacts facts;
    if (ProbeFile(path, &facts) != FileKind::Regular)
        return false;
    if (time)
        *time = facts.written;
    return true;
}

std::tm LocalTime(std::time_t time)
{
    std::tm local{};
    ::localtime_r(&time, &local);
    return local;
}

bool SystemPathToUtf8(const char* path, std::string* utf8)
{
    if (!path || !utf8)
        return false;
    utf8->assign(path);
    return true;
}

namespace {

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    return {};
}

std::string SearchPath(const std::string& name)
{
    const char* env = std::getenv("PATH");
    if (!env)
        return {};
    std::stringstream dirs(env);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry in PATH means the working folder: "/bin::/usr/bin" tries "./name" second.
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return RealPath(candidate);
    }
    return {};
}

}  // namespace

std::string ExecutablePath(const char* argv0)
{
    std::string self = RealPath("/proc/self/exe");
    if (!self.empty())
        return self;
    if (!argv0 || !*argv0)
        return {};
    std::string arg(argv0);
    // Without a slash the name was looked up in PATH, so the same search is repeated. A relative
    // name with a slash resolves against the working folder, so it holds only while that is still
    // the one the program started in.
    if (arg.find(kPathSeparator) == std::string::npos)
        return SearchPath(arg);
    return RealPath(arg);
}

std::string FolderOf(const std::string& path)
{
    const auto cut = path.find_last_of(kPathSeparator);
    if (cut == std::string::npos)
        return {};
    // The root keeps its slash: "/file" gives "/", while "/usr/bin/file" gives "/usr/bin".
    if (cut == 0)
        return std::string(1, kPathSeparator);
    return path.substr(0, cut);
}

std::string CurrentFolder()
{
    std::string folder(4096, '\0');
    if (!::getcwd(folder.data(), folder.size()))
        return {};
    // Cuts the zero padding after the path; without this the string would stay 4096 bytes long.
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

std::string FileNameForDisplay(const std::string& name)
{
    std::string text;
    text.reserve(name.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    for (std::size_t i = 0; i < name.size();) {
        // Each round moves on by at least one byte, so the loop ends on any input. The bytes 61 FF
        // 62 become "a", U+FFFD, "b"; a three-byte sequence cut off after two bytes gives two
        // replacements.
        const std::size_t length = Utf8SequenceLength(bytes + i, name.size() - i);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            ++i;
        } else {
            text.append(name, i, length);
            i += length;
        }
    }
    return text;
}

void* LoadModuleEntry(const char* file, const char* entry, const char* what)
{
    const std::string path = FolderOf(ExecutablePath(nullptr)) + kPathSeparator + file;
    // RTLD_NOW resolves the module's functions here, so a missing one fails with a message instead
    // of at a later call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "orvana: %s: %s\n", what, why ? why : path.c_str());
        return nullptr;
    }
    void* found = ::dlsym(handle, entry);
    if (!found)
        std::fprintf(stderr, "orvana: %s: %s has no %s\n", what, path.c_str(), entry);
    return found;
}

void LimitHeapArenas()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace platform
