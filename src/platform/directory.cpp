#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace platform {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Resolves what readdir could not tell: stat follows links, so a link counts
// by what it leads to, as the toolkit's default enumeration counts it.
bool IsRegularAt(int dirFd, const char* name)
{
    struct stat st;
    return ::fstatat(dirFd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool ListPlainFiles(const std::string& folder, std::vector<std::string>* names)
{
    if (!names)
        return false;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return false;
    const int fd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        // Covers "." and ".." too.
        if (entry->d_name[0] == '.')
            continue;
        bool plain = false;
        switch (entry->d_type) {
        case DT_REG: plain = true; break;
        case DT_LNK:
        case DT_UNKNOWN: plain = IsRegularAt(fd, entry->d_name); break;
        default: break;
        }
        if (plain)
            names->emplace_back(entry->d_name);
    }
    return true;
}

}  // namespace platform
