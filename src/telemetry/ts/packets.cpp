#include "telemetry/ts/packets.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ts {

namespace {

constexpr int kStrides[] = {188, 192, 204};
// Resynchronising asks for this many sync bytes in a row (fewer at the end).
constexpr int kResyncPackets = 3;

}  // namespace

bool FindTsLayout(const std::uint8_t* data, std::size_t size, TsLayout* layout)
{
    if (!data)
        return false;
    const auto total = static_cast<std::int64_t>(size);
    // The stride at which most sync bytes have another behind them: a
    // damaged stretch near the start does not decide the layout.
    int best = 0;
    std::int64_t bestScore = 0;
    for (int stride : kStrides) {
        std::int64_t score = 0;
        for (std::int64_t p = 0; p + stride < total; ++p)
            score += data[p] == kTsSyncByte && data[p + stride] == kTsSyncByte;
        if (score > bestScore) {
            bestScore = score;
            best = stride;
        }
    }
    for (std::int64_t p = 0; p + kTsPacketSize <= total; ++p) {
        if (data[p] != kTsSyncByte)
            continue;
        // A file of a single packet has no second sync byte to show.
        if (best == 0 || (p + best < total && data[p + best] == kTsSyncByte)) {
            layout->stride = best == 0 ? kTsPacketSize : best;
            layout->first = p;
            return true;
        }
    }
    return false;
}

bool TsPacketReader::Start(const PositionedSource* source, const TsLayout& layout, std::int64_t end, std::size_t chunk)
{
    source_ = source;
    stride_ = layout.stride;
    next_ = layout.first;
    end_ = end;
    bufferStart_ = 0;
    length_ = 0;
    resyncs_ = 0;
    failed_ = false;
    errorAt_ = -1;
    // No more room than the range needs, but always a whole look-ahead of
    // the resync test.
    const std::int64_t range = end - layout.first;
    const std::int64_t wanted = std::min(static_cast<std::int64_t>(chunk), range);
    const std::int64_t capacity = std::max<std::int64_t>(wanted, 4 * 204 + kTsPacketSize);
    if (capacity != capacity_ || !buffer_) {
        buffer_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(capacity)]);
        capacity_ = buffer_ ? capacity : 0;
    }
    return source_ && buffer_ && stride_ >= kTsPacketSize;
}

bool TsPacketReader::Load(std::int64_t from, std::int64_t need)
{
    if (from >= bufferStart_ && from + need <= bufferStart_ + length_)
        return true;
    if (failed_ || !source_ || !buffer_)
        return false;
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) {
        failed_ = true;
        return false;
    }
    // Whatever is held from `from` on stays; the rest of the room is read.
    std::int64_t keep = 0;
    if (from >= bufferStart_ && from < bufferStart_ + length_) {
        keep = bufferStart_ + length_ - from;
        std::memmove(buffer_.get(), buffer_.get() + (from - bufferStart_), static_cast<std::size_t>(keep));
    }
    bufferStart_ = from;
    length_ = keep;
    const std::int64_t want = std::min(capacity_ - keep, end_ - (from + keep));
    if (want > 0) {
        const ReadResult got = source_->ReadAt(from + keep, buffer_.get() + keep, static_cast<std::size_t>(want));
        length_ += static_cast<std::int64_t>(got.size);
        // The packets read before an error are still delivered; the pass
        // then ends as failed, never as if the file ended there.
        if (got.error) {
            failed_ = true;
            errorAt_ = from + keep + static_cast<std::int64_t>(got.size);
        }
    }
    return length_ >= need;
}

const std::uint8_t* TsPacketReader::NextSlow()
{
    for (;;) {
        if (failed_ || next_ + kTsPacketSize > end_ || !Load(next_, kTsPacketSize)) {
            next_ = end_;
            return nullptr;
        }
        const std::uint8_t* p = buffer_.get() + (next_ - bufferStart_);
        if (p[0] == kTsSyncByte) {
            next_ += stride_;
            return p;
        }
        if (!Resync())
            return nullptr;
    }
}

// True when packets start at `at` and at the next strides, as far as the
// range holds whole packets there.
bool TsPacketReader::LinesUp(std::int64_t at)
{
    std::int64_t last = at;
    for (int k = 1; k < kResyncPackets && last + stride_ + kTsPacketSize <= end_; ++k)
        last += stride_;
    if (!Load(at, last + 1 - at))
        return false;
    for (std::int64_t p = at; p <= last; p += stride_) {
        if (buffer_[static_cast<std::size_t>(p - bufferStart_)] != kTsSyncByte)
            return false;
    }
    return true;
}

bool TsPacketReader::Resync()
{
    std::int64_t at = next_ + 1;
    while (at + kTsPacketSize <= end_) {
        if (!Load(at, 1))
            break;
        const std::uint8_t* from = buffer_.get() + (at - bufferStart_);
        const auto held = static_cast<std::size_t>(bufferStart_ + length_ - at);
        const void* hit = std::memchr(from, kTsSyncByte, held);
        if (!hit) {
            at += static_cast<std::int64_t>(held);
            continue;
        }
        at += static_cast<const std::uint8_t*>(hit) - from;
        if (at + kTsPacketSize > end_)
            break;
        if (LinesUp(at)) {
            next_ = at;
            ++resyncs_;
            return true;
        }
        if (failed_)
            break;
        ++at;
    }
    next_ = end_;
    return false;
}

}  // namespace ts
