#pragma once
// A recording file read at offsets on one descriptor, and the file's
// identity and times, which tell whether an earlier pass over it still
// holds.

#include <cstddef>
#include <cstdint>

#include "platform/read_result.h"

namespace platform {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;  // status change: also moves when times are set back

    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs &&
               changedNs == o.changedNs;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

class PositionedFile final {
public:
    PositionedFile() = default;
    ~PositionedFile();
    PositionedFile(const PositionedFile&) = delete;
    PositionedFile& operator=(const PositionedFile&) = delete;

    // False when the path is null, cannot be opened or is not a regular file.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The errno of the last failure.
    int Error() const { return error_; }

    bool Stamp(FileStamp* stamp) const;
    // The file's size, -1 on an error.
    std::int64_t Size() const;
    // An error after some bytes were read reports those bytes too.
    ReadResult ReadAt(std::int64_t offset, void* dst, std::size_t n) const;
    // The file will be read from start to end once.
    void AdviseSequential() const;

private:
    int fd_ = -1;
    mutable int error_ = 0;
};

// The system's wall clock in nanoseconds, the clock file times are set from.
std::int64_t WallClockNs();

}  // namespace platform
