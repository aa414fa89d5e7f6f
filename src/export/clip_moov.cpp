// The GPS records of a clip put into its trailing "moov": libavformat's
// mp4 muxer writes "moov" after "mdat", so the atom can grow in place and
// no chunk offset moves.

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "export/clip_parts.h"

namespace exporting::clip {
namespace {

// Atom sizes are big-endian: the bytes 00 00 01 10 read as 272, whatever the machine's own order.
std::uint32_t Be32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Keeps only the low 32 bits of v, so a size must be checked to fit before it reaches the file.
void PutBe32(std::uint8_t* p, std::uint64_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// pread may return fewer bytes than asked, hence the loop; reaching the end of the file before n
// bytes counts as failure.
bool ReadAll(int fd, std::int64_t at, void* dst, std::size_t n)
{
    auto* d = static_cast<std::uint8_t*>(dst);
    while (n > 0) {
        const ssize_t got = ::pread(fd, d, n, at);
        if (got <= 0)
            return false;
        d += got;
        at += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, std::int64_t at, const void* src, std::size_t n)
{
    const auto* s = static_cast<const std::uint8_t*>(src);
    while (n > 0) {
        const ssize_t put = ::pwrite(fd, s, n, at);
        if (put <= 0)
            return false;
        s += put;
        at += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

// Rebuilds the "moov" in memory with a "fram" atom inside its "udta", then writes it back from the
// same offset. Every check comes before that write, so a refusal leaves the file as it was.
bool AddFramAtom(int fd, const std::vector<GPSRecord>& records)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    const std::int64_t size = st.st_size;
    // The top-level chain must end exactly at the end, "moov" last.
    std::int64_t at = 0, moovAt = -1;
    while (at < size) {
        std::uint8_t h[16];
        if (size - at < 8 || !ReadAll(fd, at, h, 8))
            return false;
        // A length of 1 means that the real size follows in 64 bits, and 0 that the atom runs to
        // the end of the file.
        std::uint64_t length = Be32(h);
        if (length == 1) {
            if (size - at < 16 || !ReadAll(fd, at + 8, h + 8, 8))
                return false;
            length = (std::uint64_t{Be32(h + 8)} << 32) | Be32(h + 12);
        } else if (length == 0) {
            length = static_cast<std::uint64_t>(size - at);
        }
        if (length < 8 || length > static_cast<std::uint64_t>(size - at))
            return false;
        // A later atom sets this back to -1, so only a "moov" in last place counts. One with a
        // 64-bit size is refused, because the code below expects children from byte 8 and patches
        // a 32-bit size.
        moovAt = std::memcmp(h + 4, "moov", 4) == 0 && Be32(h) != 1 ? at : -1;
        at += static_cast<std::int64_t>(length);
    }
    if (moovAt < 0)
        return false;

    std::vector<std::uint8_t> moov(static_cast<std::size_t>(size - moovAt));
    if (!ReadAll(fd, moovAt, moov.data(), moov.size()))
        return false;
    const std::size_t framSize = 8 + records.size() * sizeof(GPSRecord);
    std::vector<std::uint8_t> fram(framSize);
    PutBe32(fram.data(), framSize);
    std::memcpy(fram.data() + 4, "fram", 4);
    std::memcpy(fram.data() + 8, records.data(), records.size() * sizeof(GPSRecord));

    // The first child starts at 8, so a udta of 0 can stand for none found.
    std::size_t child = 8, udta = 0;
    while (child + 8 <= moov.size()) {
        const std::uint32_t length = Be32(&moov[child]);
        if (length < 8 || length > moov.size() - child)
            return false;
        if (std::memcmp(&moov[child + 4], "udta", 4) == 0) {
            udta = child;
            break;
        }
        child += length;
    }
    if (udta > 0) {
        const std::size_t udtaEnd = udta + Be32(&moov[udta]);
        if (std::uint64_t{Be32(&moov[udta])} + framSize > 0xFFFFFFFFu)
            return false;
        // The insert position was taken from the old size: a "udta" of 100 bytes at offset 500
        // gets the new atom at 600.
        PutBe32(&moov[udta], Be32(&moov[udta]) + framSize);
        moov.insert(moov.begin() + static_cast<std::ptrdiff_t>(udtaEnd), fram.begin(), fram.end());
    } else {
        std::uint8_t head[8];
        PutBe32(head, 8 + framSize);
        std::memcpy(head + 4, "udta", 4);
        moov.insert(moov.end(), head, head + 8);
        moov.insert(moov.end(), fram.begin(), fram.end());
    }
    // Also covers the size in a new "udta" head, which PutBe32 would have cut short; nothing has
    // been written yet.
    if (moov.size() > 0xFFFFFFFFu)
        return false;
    PutBe32(moov.data(), moov.size());
    return WriteAll(fd, moovAt, moov.data(), moov.size());
}

}  // namespace exporting::clip
