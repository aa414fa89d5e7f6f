#pragma once
// Bytes read at a given offset, with no position of their own: the
// transport-stream walkers read a file front to back in large chunks and
// jump to its tail for the duration. A file on disk (platform/) or a buffer
// in memory, so that tests reach every malformed table without the disk.

#include <cstddef>
#include <cstdint>

#include "platform/positioned_file.h"
#include "platform/read_result.h"

using platform::ReadResult;

class PositionedSource {
public:
    virtual ~PositionedSource() = default;

    // Up to n bytes from `offset`; fewer only at the end or on an error. A
    // negative offset is an error.
    virtual ReadResult ReadAt(std::int64_t offset, void* dst, std::size_t n) const = 0;
    // The total number of bytes, -1 on an error.
    virtual std::int64_t Size() const = 0;
};

// A view of bytes owned by the caller, who keeps them alive meanwhile.
class MemoryPositionedSource final : public PositionedSource {
public:
    MemoryPositionedSource(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(data ? size : 0)
    {
    }

    ReadResult ReadAt(std::int64_t offset, void* dst, std::size_t n) const override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(size_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// A file opened by the platform layer, read through its descriptor; the
// file outlives the source.
class FilePositionedSource final : public PositionedSource {
public:
    explicit FilePositionedSource(const platform::PositionedFile& file) : file_(file) {}

    ReadResult ReadAt(std::int64_t offset, void* dst, std::size_t n) const override
    {
        return file_.ReadAt(offset, dst, n);
    }
    std::int64_t Size() const override { return file_.Size(); }

private:
    const platform::PositionedFile& file_;
};
