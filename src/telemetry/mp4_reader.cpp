#include "telemetry/mp4_reader.h"

#include <cstring>

#include "telemetry/byte_source.h"

namespace {

constexpr std::int64_t kRecordSize = static_cast<std::int64_t>(sizeof(GPSRecord));

std::uint32_t BigEndian32(const std::uint8_t* b)
{
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

std::uint64_t BigEndian64(const std::uint8_t* b)
{
    return (std::uint64_t{BigEndian32(b)} << 32) | BigEndian32(b + 4);
}

bool ReadSize(ByteSource& source, std::uint32_t* size)
{
    std::uint8_t b[4];
    if (!source.ReadExact(b, sizeof b))
        return false;
    *size = BigEndian32(b);
    return true;
}

bool IsType(const char* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

struct Header {
    std::uint32_t size;
    char type[4];
    std::int64_t end;  // position just behind the 8-byte header
};

bool ReadHeader(ByteSource& source, Header* header)
{
    if (!ReadSize(source, &header->size) || !source.ReadExact(header->type, 4))
        return false;
    header->end = source.Tell();
    return header->end >= 0;
}

// True when `length` more bytes from `position` stay within a file of
// `fileSize` bytes. Written as a difference so that no sum can overflow.
bool FitsInFile(std::int64_t position, std::uint64_t length, std::int64_t fileSize)
{
    return position <= fileSize && length <= static_cast<std::uint64_t>(fileSize - position);
}

enum class Step { Next, End, Fail };

// Steps over an ordinary atom whose header ends at `h.end`: the bounds test,
// the skip, and the test of the position reached.
Step SkipAtom(ByteSource& source, const Header& h, std::int64_t fileSize)
{
    // Sizes 2 to 7 would count less than their own header; refused at every
    // level rather than through unsigned wrap-around.
    if (h.size < 8)
        return Step::Fail;
    std::uint64_t payload = h.size - 8u;
    if (!FitsInFile(h.end, payload, fileSize) || !source.Seek(h.end + static_cast<std::int64_t>(payload)))
        return Step::Fail;
    std::int64_t at = source.Tell();
    if (at < 0 || at > fileSize)
        return Step::Fail;
    return at == fileSize ? Step::End : Step::Next;
}

// Steps over an atom whose header has size field 1: reads the 8-byte size
// that follows and skips the payload behind the 16-byte header.
Step SkipLargeAtom(ByteSource& source, std::int64_t fileSize)
{
    std::uint8_t b[8];
    if (!source.ReadExact(b, sizeof b))
        return Step::Fail;
    const std::uint64_t large = BigEndian64(b);
    // A large size below its own 16-byte header would step backwards.
    if (large < 16)
        return Step::Fail;
    const std::int64_t payloadStart = source.Tell();
    if (payloadStart < 0 || !FitsInFile(payloadStart, large - 16, fileSize) ||
        !source.Seek(payloadStart + static_cast<std::int64_t>(large - 16)))
        return Step::Fail;
    const std::int64_t at = source.Tell();
    if (at < 0 || at > fileSize)
        return Step::Fail;
    return at == fileSize ? Step::End : Step::Next;
}

// The file size, with the source back at the start; -1 below 8 bytes.
std::int64_t FileSize(ByteSource& source)
{
    std::int64_t size = source.Size();
    if (size < 8 || !source.Seek(0))
        return -1;
    return size;
}

}  // namespace

std::int64_t LocateGPSText(ByteSource& source)
{
    const std::int64_t fileSize = FileSize(source);
    if (fileSize < 0)
        return -1;
    Header h;
    if (!ReadSize(source, &h.size))
        return -1;
    for (;;) {
        if (!source.ReadExact(h.type, 4))
            return -1;
        h.end = source.Tell();
        if (h.end < 0)
            return -1;
        // NMEA sentence text where an atom type was expected.
        if (h.type[0] == '$' && h.type[1] == 'G' && h.type[2] == 'P')
            return h.end - 4;
        if (h.size == 1) {
            const Step step = SkipLargeAtom(source, fileSize);
            if (step == Step::Fail)
                return -1;
            if (step == Step::End)
                return fileSize;
        } else if (h.size == 0) {
            // An "mdat" that was never closed means the camera stopped
            // mid-recording; any other open-ended atom ends the walk.
            if (IsType(h.type, "mdat"))
                return -1;
            return h.end;
        } else {
            Step step = SkipAtom(source, h, fileSize);
            if (step == Step::Fail)
                return -1;
            if (step == Step::End)
                return fileSize;
        }
        if (!ReadSize(source, &h.size))
            return -1;
    }
}

namespace {

// The "fram" payload starts at `payloadStart`. The count comes from the
// declared size, but never more than the whole records the file holds, so a
// tiny file cannot make the caller allocate gigabytes.
std::int32_t ReadFram(ByteSource& source, const Header& h, std::int64_t fileSize, GPSRecord* buffer,
                      std::int32_t capacity)
{
    std::int64_t count = static_cast<std::int64_t>(h.size) / kRecordSize;
    std::int64_t held = h.end < fileSize ? (fileSize - h.end) / kRecordSize : 0;
    if (count > held)
        count = held;
    if (!buffer)
        return static_cast<std::int32_t>(count);
    // The file may have changed since the counting call: never write past
    // the caller's room, and report only what was actually read.
    std::int64_t wanted = count < capacity ? count : (capacity > 0 ? capacity : 0);
    std::size_t got = source.Read(buffer, static_cast<std::size_t>(wanted * kRecordSize));
    return static_cast<std::int32_t>(static_cast<std::int64_t>(got) / kRecordSize);
}

enum class Level { Top, Moov, Udta };

}  // namespace

std::int32_t ReadFramRecords(ByteSource& source, GPSRecord* buffer, std::int32_t capacity)
{
    const std::int64_t fileSize = FileSize(source);
    if (fileSize < 0)
        return -1;
    // The descent never climbs back: once inside "moov" (then "udta") every
    // later header is read at that level, up to the end of the file.
    Level level = Level::Top;
    for (;;) {
        Header h;
        if (!ReadHeader(source, &h))
            return -1;
        Step step = Step::Next;
        if (level == Level::Top) {
            if (IsType(h.type, "moov")) {
                level = Level::Moov;
                continue;
            }
            if (h.size == 1) {
                step = SkipLargeAtom(source, fileSize);
            } else if (h.size == 0) {
                step = Step::End;
            } else {
                step = h.end == fileSize ? Step::End : SkipAtom(source, h, fileSize);
            }
        } else if (level == Level::Moov && IsType(h.type, "udta")) {
            level = Level::Udta;
            continue;
        } else if (level == Level::Udta && IsType(h.type, "gxyz")) {
            // Sizes 2 to 7 are refused here too, as at every level.
            if (h.size >= 2 && h.size < 8)
                return -1;
            // Whole G-sensor records, header included in the division. No
            // bounds test: a step past the end makes the next header read
            // fail, so refuse it now and keep the sum from overflowing.
            std::int64_t stepOver = static_cast<std::int64_t>(h.size / kGSensorRecordSize) * kGSensorRecordSize;
            if (!FitsInFile(h.end, static_cast<std::uint64_t>(stepOver), fileSize) ||
                !source.Seek(h.end + stepOver))
                return -1;
            continue;
        } else if (level == Level::Udta && IsType(h.type, "fram")) {
            if (h.size >= 2 && h.size < 8)
                return -1;
            return ReadFram(source, h, fileSize, buffer, capacity);
        } else {
            // Inside "moov" and "udta" an 8-byte size is not recognised, so
            // sizes 0 and 1 fail the bounds test like any size below 8.
            step = h.end == fileSize ? Step::End : SkipAtom(source, h, fileSize);
        }
        if (step == Step::Fail || step == Step::End)
            return -1;
    }
}

std::int32_t ReadFramRecords(const char* path, GPSRecord* buffer, std::int32_t capacity, std::int64_t* failedAt)
{
    if (failedAt)
        *failedAt = -1;
    FileByteSource source;
    if (!source.Open(path))
        return -1;
    const std::int32_t count = ReadFramRecords(source, buffer, capacity);
    if (failedAt)
        *failedAt = source.FailedAt();
    return count;
}

std::int64_t LocateGPSText(const char* path, std::int64_t* failedAt)
{
    if (failedAt)
        *failedAt = -1;
    FileByteSource source;
    if (!source.Open(path))
        return -1;
    const std::int64_t result = LocateGPSText(source);
    if (failedAt)
        *failedAt = source.FailedAt();
    return result;
}

std::int64_t ReadMovieDurationMs(ByteSource& source)
{
    const std::int64_t fileSize = FileSize(source);
    if (fileSize < 0)
        return -1;
    bool inMoov = false;
    for (;;) {
        Header h;
        if (!ReadHeader(source, &h))
            return -1;
        if (!inMoov && IsType(h.type, "moov")) {
            inMoov = true;
            continue;
        }
        if (inMoov && IsType(h.type, "mvhd")) {
            // Version and flags, then the times: 32-bit fields in version
            // 0, 64-bit creation, change and duration in version 1.
            std::uint8_t b[32];
            if (h.size < 12 || !source.ReadExact(b, 4))
                return -1;
            const bool wide = b[0] == 1;
            const std::size_t rest = wide ? 28 : 16;
            if (h.size < 12 + rest || !source.ReadExact(b + 4, rest))
                return -1;
            const std::uint32_t timescale = BigEndian32(b + (wide ? 20 : 12));
            const std::uint64_t duration = wide ? BigEndian64(b + 24) : BigEndian32(b + 16);
            if (timescale == 0 || duration == UINT64_MAX || (!wide && duration == UINT32_MAX))
                return -1;
            const long double ms = static_cast<long double>(duration) * 1000.0L / timescale;
            return ms > 9.0e15L ? -1 : static_cast<std::int64_t>(ms);
        }
        Step step;
        if (!inMoov && h.size == 1)
            step = SkipLargeAtom(source, fileSize);
        else if (h.size == 0)
            step = Step::End;
        else
            step = h.end == fileSize ? Step::End : SkipAtom(source, h, fileSize);
        if (step != Step::Next)
            return -1;
    }
}
