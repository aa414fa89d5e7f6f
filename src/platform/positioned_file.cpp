/*
 * Reads one regular file through a descriptor that fd_ holds, -1 meaning closed. ReadAt uses
 * pread, so reads neither use nor move a file position. Open comes first; until it succeeds Stamp,
 * Size and ReadAt report failure. Open and ReadAt leave their error code in error_, which a later
 * success does not clear.
 */
#include "platform/positioned_file.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A narrower off_t would cut large offsets in ReadAt's casts.
static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit");

namespace platform {

namespace {

std::int64_t Nanoseconds(const struct timespec& t)
{
    // Widened before multiplying; 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

PositionedFile::~PositionedFile()
{
    Close();
}

bool PositionedFile::Open(const char* path)
{
    // Closed first, so a failed Open leaves no earlier file open behind it.
    Close();
    if (!path) {
        error_ = EINVAL;
        return false;
    }
    // Non-blocking so that a FIFO given as a recording cannot hang the open;
    // it is refused below as not a regular file.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = EINVAL;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void PositionedFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool PositionedFile::Stamp(FileStamp* stamp) const
{
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return false;
    stamp->device = static_cast<std::uint64_t>(st.st_dev);
    stamp->inode = static_cast<std::uint64_t>(st.st_ino);
    stamp->size = static_cast<std::int64_t>(st.st_size);
    stamp->modifiedNs = Nanoseconds(st.st_mtim);
    stamp->changedNs = Nanoseconds(st.st_ctim);
    return true;
}

std::int64_t PositionedFile::Size() const
{
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

ReadResult PositionedFile::ReadAt(std::int64_t offset, void* dst, std::size_t n) const
{
    if (fd_ < 0 || offset < 0) {
        error_ = EBADF;
        return {0, true};
    }
    auto* out = static_cast<std::uint8_t*>(dst);
    std::size_t done = 0;
    while (done < n) {
        // pread may deliver less than asked: 60 of 100 bytes at offset 1000 make the next round
        // ask for 40 at 1060.
        const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error_ = errno;
            return {done, true};
        }
        // Zero bytes mean the end of the file, returned as a short size without an error.
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return {done, false};
}

void PositionedFile::AdviseSequential() const
{
    if (fd_ >= 0)
        (void)::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

std::int64_t WallClockNs()
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

}  // namespace platform
