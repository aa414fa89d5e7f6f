#pragma once
// Transport stream packets straight from a recording, read in large
// chunks: the telemetry pass touches every packet of the file, so the
// common step (next packet, sync byte in place) stays inline.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "telemetry/positioned_source.h"

namespace ts {

constexpr int kTsPacketSize = 188;
constexpr std::uint8_t kTsSyncByte = 0x47;

// Packets lie `stride` bytes apart from the sync byte at `first`: 188, or
// 192 (a 4-byte timestamp before each packet) and 204 (16 bytes of error
// correction after it).
struct TsLayout {
    int stride = kTsPacketSize;
    std::int64_t first = 0;
};

// The layout of the packets in `data`: the stride at which most sync bytes
// are followed by another, and the first sync byte so followed (`first` is
// its offset in `data`). False when there is none.
bool FindTsLayout(const std::uint8_t* data, std::size_t size, TsLayout* layout);

class TsPacketReader {
public:
    // Reads the packets of `layout` that end before `end`. `chunk` is the
    // size of each read. False when the buffer cannot be had.
    bool Start(const PositionedSource* source, const TsLayout& layout, std::int64_t end, std::size_t chunk);
    // Polled before each chunk is read: once it is set the reader ends as
    // on a read error, so a long pass stops within one chunk.
    void SetCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }

    // The next packet (188 bytes from its sync byte); null at the end or on
    // a read error (Failed() tells which). A partial packet at the end is no packet. Where a sync
    // byte is missing, the bytes up to the next place where packets line up
    // again are skipped.
    const std::uint8_t* Next()
    {
        const std::int64_t at = next_ - bufferStart_;
        if (at >= 0 && at + kTsPacketSize <= length_) {
            const std::uint8_t* p = buffer_.get() + at;
            if (p[0] == kTsSyncByte) {
                next_ += stride_;
                return p;
            }
        }
        return NextSlow();
    }

    // The offset of the next packet.
    std::int64_t Position() const { return next_; }
    // How many damaged stretches were skipped so far.
    std::uint64_t Resyncs() const { return resyncs_; }
    bool Failed() const { return failed_; }
    // The offset of the first byte a read failed at; -1 when the reader
    // failed on no read (none did, or it was cancelled).
    std::int64_t ReadErrorAt() const { return errorAt_; }

private:
    const std::uint8_t* NextSlow();
    bool Resync();
    bool LinesUp(std::int64_t at);
    bool Load(std::int64_t from, std::int64_t need);

    const PositionedSource* source_ = nullptr;
    const std::atomic<bool>* cancel_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::int64_t capacity_ = 0;
    std::int64_t bufferStart_ = 0;  // offset of buffer_[0]
    std::int64_t length_ = 0;       // bytes held
    std::int64_t next_ = 0;         // offset of the next sync byte
    std::int64_t end_ = 0;
    int stride_ = kTsPacketSize;
    std::uint64_t resyncs_ = 0;
    bool failed_ = false;
    std::int64_t errorAt_ = -1;
};

}  // namespace ts
