#pragma once
// Opening a file that is to be read whole: a FIFO, a device or a folder
// under the name is refused before a read could wait or never end.

#include <cstdint>
#include <string>

namespace exporting {

struct RegularFile {
    int fd = -1;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // seconds since 1970, as the file system keeps them
};

// The open file on success (the caller closes `fd`); false when the path
// cannot be opened or is no regular file.
bool OpenRegularFile(const std::string& path, RegularFile* file);

// Reads up to `size` bytes, again after an interruption; the count read,
// 0 at the end, -1 on an error.
long ReadSome(int fd, void* buffer, unsigned long size);

}  // namespace exporting
