/*
 * Reads bytes at 64-bit positions from a file, a memory buffer, or another source through a small
 * block cache. Each class keeps its own position: Seek only sets it, and Read advances it by what
 * was delivered. The cache seeks and reads the wrapped source as it needs, so that source must
 * outlive it and its own position says nothing about the cache's.
 */
#include "telemetry/byte_source.h"

#include <cerrno>
#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// With a 32-bit off_t, the cast in Read would cut positions beyond 2 GiB.
static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit");

FileByteSource::~FileByteSource()
{
    Close();
}

bool FileByteSource::Open(const char* path)
{
    // Closing first means a failed open leaves the object closed, not on its previous file.
    Close();
    if (!path)
        return false;
    // Non-blocking so that a FIFO given as a recording cannot hang the open;
    // it is refused below as not a regular file.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    position_ = 0;
    failedAt_ = -1;
    size_ = static_cast<std::int64_t>(st.st_size);
    return true;
}

void FileByteSource::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // failedAt_ is left alone, so a caller can still ask for it after closing.
    fd_ = -1;
    position_ = 0;
}

std::size_t FileByteSource::Read(void* dst, std::size_t n)
{
    if (fd_ < 0)
        return 0;
    auto* out = static_cast<std::uint8_t*>(dst);
    std::size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(position_));
        if (got < 0 && errno == EINTR)
            continue;
        // Keeps the first failure only; a return of 0 is the end of the file and is not recorded.
        if (got < 0 && failedAt_ < 0)
            failedAt_ = position_;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
        position_ += got;
    }
    return done;
}

bool FileByteSource::Seek(std::int64_t position)
{
    if (fd_ < 0 || position < 0)
        return false;
    position_ = position;
    return true;
}

std::int64_t FileByteSource::Size() const
{
    // As the open found it: a walk takes the size once, and each reader
    // call opens the file afresh.
    return fd_ >= 0 ? size_ : -1;
}

std::size_t MemoryByteSource::Read(void* dst, std::size_t n)
{
    const auto size = static_cast<std::int64_t>(size_);
    // Seek allows positions past the end; the subtraction below would then turn negative and
    // become a huge size_t.
    if (position_ >= size || n == 0)
        return 0;
    std::size_t avail = static_cast<std::size_t>(size - position_);
    std::size_t count = n < avail ? n : avail;
    std::memcpy(dst, data_ + position_, count);
    position_ += static_cast<std::int64_t>(count);
    return count;
}

bool MemoryByteSource::Seek(std::int64_t position)
{
    if (position < 0)
        return false;
    position_ = position;
    return true;
}

std::int64_t CachedByteSource::Size() const
{
    // An unknown size, -1, is remembered too and not asked for again.
    if (size_ == -2)
        size_ = source_.Size();
    return size_;
}

bool CachedByteSource::Seek(std::int64_t position)
{
    if (position < 0)
        return false;
    position_ = position;
    return true;
}

const CachedByteSource::Block* CachedByteSource::BlockAt(std::int64_t position)
{
    // Blocks are aligned: position 2500 falls in the one starting at 2048.
    const std::int64_t start = position - position % static_cast<std::int64_t>(kBlockSize);
    for (const Block& b : blocks_)
        if (b.start == start && b.size > 0)
            return &b;
    Block& b = blocks_[nextBlock_];
    nextBlock_ = (nextBlock_ + 1) % kBlocks;
    // Unmarked before the read overwrites its bytes, so a failure cannot leave the slot matching
    // its old position.
    b.start = -1;
    if (!source_.Seek(start))
        return nullptr;
    b.size = source_.Read(b.bytes, kBlockSize);
    if (b.size == 0)
        return nullptr;
    b.start = start;
    return &b;
}

std::size_t CachedByteSource::Read(void* dst, std::size_t n)
{
    auto* out = static_cast<std::uint8_t*>(dst);
    std::size_t done = 0;
    if (n > kBlockSize) {
        if (!source_.Seek(position_))
            return 0;
        done = source_.Read(out, n);
        position_ += static_cast<std::int64_t>(done);
        return done;
    }
    while (done < n) {
        const Block* b = BlockAt(position_);
        if (!b)
            break;
        const auto offset = static_cast<std::size_t>(position_ - b->start);
        // A short block is the end of the data, or where a read failed.
        if (offset >= b->size)
            break;
        // A read may span blocks: 100 bytes at position 1000 take 24 from the first block and 76
        // from the next.
        const std::size_t count = std::min(n - done, b->size - offset);
        std::memcpy(out + done, b->bytes + offset, count);
        done += count;
        position_ += static_cast<std::int64_t>(count);
        if (b->size < kBlockSize && done < n)
            break;
    }
    return done;
}
