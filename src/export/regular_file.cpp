/*
 * Opens a path for reading and keeps the descriptor when fstat shows a regular file; ReadSome then
 * reads from it in pieces that may be shorter than asked.
 */
#include "export/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exporting {

bool OpenRegularFile(const std::string& path, RegularFile* file)
{
    // Non-blocking so that a FIFO opens without a writer and can be told.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The flag was needed for the open alone; it is cleared so that later reads run in ordinary
    // blocking mode, and a failed fcntl is not treated as an error.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file->fd = fd;
    file->size = static_cast<std::uint64_t>(st.st_size);
    file->mtime = static_cast<std::int64_t>(st.st_mtime);
    return true;
}

long ReadSome(int fd, void* buffer, unsigned long size)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || errno != EINTR)
            return static_cast<long>(got);
    }
}

}  // namespace exporting
