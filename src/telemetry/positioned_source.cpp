/*
 * Copies bytes out of a memory buffer, clamping each read to what remains.
 */
#include "telemetry/positioned_source.h"

#include <cstring>

ReadResult MemoryPositionedSource::ReadAt(std::int64_t offset, void* dst, std::size_t n) const
{
    if (offset < 0)
        return {0, true};
    // Compared as a difference: offset + n may not fit.
    if (static_cast<std::uint64_t>(offset) >= size_)
        return {};
    // offset is below size_ here, so this cannot wrap: 10 - 8 leaves 2.
    const std::size_t avail = size_ - static_cast<std::size_t>(offset);
    const std::size_t count = n < avail ? n : avail;
    if (count > 0)
        std::memcpy(dst, data_ + offset, count);
    return {count, false};
}
