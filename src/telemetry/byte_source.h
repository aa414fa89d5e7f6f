#pragma once
// Random-access bytes for the MP4 walkers: a file on disk, or a buffer in
// memory so that tests and the fuzzer reach every malformed header without
// touching the disk. Positions are 64-bit throughout.

#include <cstddef>
#include <cstdint>

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Copies up to n bytes from the current position and advances past them;
    // returns how many were delivered (fewer at the end or on an error).
    virtual std::size_t Read(void* dst, std::size_t n) = 0;
    // The position of the first byte a read failed at, -1 while none did: a
    // short read is the end of the data only then.
    virtual std::int64_t FailedAt() const { return -1; }
    // Moves to an absolute position. Positions past the end are allowed, as
    // for files; reads there deliver nothing. Negative positions fail.
    virtual bool Seek(std::int64_t position) = 0;
    // The current position, -1 when unknown.
    virtual std::int64_t Tell() const = 0;
    // The total number of bytes, -1 when unknown.
    virtual std::int64_t Size() const = 0;

    bool ReadExact(void* dst, std::size_t n) { return Read(dst, n) == n; }
};

// A file opened for binary reading, closed with the object.
class FileByteSource final : public ByteSource {
public:
    FileByteSource() = default;
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    // False when the path is null, cannot be opened or is not a regular file.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    std::size_t Read(void* dst, std::size_t n) override;
    bool Seek(std::int64_t position) override;
    std::int64_t Tell() const override { return fd_ >= 0 ? position_ : -1; }
    std::int64_t Size() const override;
    std::int64_t FailedAt() const override { return failedAt_; }

private:
    int fd_ = -1;
    std::int64_t position_ = 0;
    std::int64_t size_ = -1;
    mutable std::int64_t failedAt_ = -1;
};

// A view of bytes owned by the caller, who keeps them alive meanwhile.
class MemoryByteSource final : public ByteSource {
public:
    MemoryByteSource(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(data ? size : 0) {}

    std::size_t Read(void* dst, std::size_t n) override;
    bool Seek(std::int64_t position) override;
    std::int64_t Tell() const override { return position_; }
    std::int64_t Size() const override { return static_cast<std::int64_t>(size_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::int64_t position_ = 0;
};

// Small reads of another source served from a few blocks read once: the MP4
// walkers read many 8-byte headers, and passing over a recording twice (to
// count, then to read) then costs no more reads of the file than once.
// Reads of more than a block go to the source itself.
class CachedByteSource final : public ByteSource {
public:
    static constexpr std::size_t kBlockSize = 1024;
    static constexpr int kBlocks = 8;

    explicit CachedByteSource(ByteSource& source) : source_(source) {}

    std::size_t Read(void* dst, std::size_t n) override;
    bool Seek(std::int64_t position) override;
    std::int64_t Tell() const override { return position_; }
    std::int64_t Size() const override;
    std::int64_t FailedAt() const override { return source_.FailedAt(); }

private:
    struct Block {
        std::int64_t start = -1;
        std::size_t size = 0;
        std::uint8_t bytes[kBlockSize];
    };
    // The block holding `position`, read when no block does; null when the
    // read fails or delivers nothing.
    const Block* BlockAt(std::int64_t position);

    ByteSource& source_;
    std::int64_t position_ = 0;
    mutable std::int64_t size_ = -2;  // -2 until asked
    Block blocks_[kBlocks];
    int nextBlock_ = 0;
};
