/*
 * Builds a ZIP archive front to back through one FILE stream. Open creates the file, AddFile
 * appends a local header and the data of one source and then seeks back to patch in CRC and sizes,
 * and Close writes the central directory from the entries remembered on the way. The output must
 * therefore be seekable, and after each entry the position has to be back at the end. A failure
 * once bytes of an entry may have been written sets failed_, which blocks further writes and makes
 * Close answer false; Discard then removes the file.
 */
#include "export/zip_writer.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "export/regular_file.h"

namespace exporting {

namespace {

// Serves both as the limit and as the mark: a 32-bit field holding this value sends the reader to
// the ZIP64 record, so a real value equal to it cannot be stored plainly.
constexpr std::uint32_t kMax32 = 0xffffffffu;
// General purpose flag bit 11 (2048), which tells readers that the entry name is UTF-8.
constexpr std::uint16_t kUtf8Names = 1u << 11;
constexpr std::uint16_t kStored = 0, kDeflated = 8;
// Version 2.0 (deflate) and 4.5 (ZIP64), made on Unix so that the modes
// in the external attributes count.
constexpr std::uint16_t kNeedPlain = 20, kNeedZip64 = 45;
constexpr std::uint16_t kMadeBy = (3u << 8) | kNeedZip64;
constexpr std::size_t kChunk = 1u << 16;

// Low byte first, as ZIP wants its numbers whatever the machine's byte order. Put32 and Put64
// build on this, so 0x04034b50 comes out as the bytes 50 4b 03 04, which begin with "PK".
void Put16(std::string* out, std::uint32_t value)
{
    out->push_back(static_cast<char>(value & 0xff));
    out->push_back(static_cast<char>((value >> 8) & 0xff));
}

void Put32(std::string* out, std::uint32_t value)
{
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

void Put64(std::string* out, std::uint64_t value)
{
    Put32(out, static_cast<std::uint32_t>(value));
    Put32(out, static_cast<std::uint32_t>(value >> 32));
}

// The 32-bit field, or its mark that the ZIP64 extra field holds the value.
std::uint32_t Field32(std::uint64_t value, bool zip64)
{
    return zip64 || value >= kMax32 ? kMax32 : static_cast<std::uint32_t>(value);
}

// MS-DOS time and date in local time, as unzip shows them; 1980 to 2107.
void DosTime(std::int64_t seconds, std::uint16_t* time, std::uint16_t* date)
{
    // A time that cannot be converted, or one before 1980, becomes midnight on 1980-01-01, because
    // the date field counts years from 1980 and has no room for less.
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!::localtime_r(&t, &local) || local.tm_year < 80) {
        *time = 0;
        *date = (1u << 5) | 1u;  // 1980-01-01
        return;
    }
    // The year has seven bits, so 1980 + 127 = 2107 is the last one and later times are held at
    // its final moment. Seconds are kept in steps of two: 15:31:10 packs as 15, 31 and 5, and
    // 2024-05-01 as 44, 5 and 1.
    if (local.tm_year > 207) {
        *time = (23u << 11) | (59u << 5) | 29u;
        *date = (127u << 9) | (12u << 5) | 31u;
        return;
    }
    *time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    *date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

bool NameAllowed(const std::string& name)
{
    // The name's length has to fit the 16-bit field of the headers, hence the limit of 65535
    // bytes. Backslashes are refused because some extractors take them as folder separators.
    if (name.empty() || name.size() > 0xffff || name[0] == '/' || name.find('\0') != std::string::npos ||
        name.find('\\') != std::string::npos)
        return false;
    // No part may climb out of the folder it is extracted into.
    std::size_t start = 0;
    // Looks at each part between slashes as a whole: "a/../b" is refused, while "a..b/c" passes
    // because no part equals "..".
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// Deflate's worst case adds a few bytes per 16 KiB block: a source this
// close to 4 GiB might come out past it.
bool MayNeedZip64(std::uint64_t size)
{
    // The margin is about 0.1 % plus 4096 bytes, so sources from 4290668232 bytes on get the ZIP64
    // form. The choice has to be made before the compressed size is known, since the header's
    // length cannot change once data follows it.
    return size >= kMax32 - (kMax32 / 1000) - 4096;
}

// Deleter for the deflate stream, so that each early return in CopyInto frees zlib's internal
// state as well as the struct itself.
struct ZStreamEnd {
    void operator()(z_stream* z) const
    {
        deflateEnd(z);
        delete z;
    }
};

}  // namespace

ZipWriter::~ZipWriter()
{
    if (file_)
        Discard();
}

bool ZipWriter::Open(const std::string& path)
{
    if (file_ || path.empty())
        return false;
    // O_EXCL makes an existing file an error instead of overwriting it. That is also why the
    // unlink below, when fdopen fails, can hit just the file created here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    path_ = path;
    entries_.clear();
    failed_ = false;
    return true;
}

bool ZipWriter::Write(const std::string& bytes)
{
    // The first failure sticks: later calls write nothing and return false, so Close can run
    // through all its steps and look at failed_ once at the end.
    if (failed_ || !file_)
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        failed_ = true;
    return !failed_;
}

// Copies the source to the archive, deflated or as it is, and stores in the entry the CRC and byte
// counts actually seen. `size` serves the progress alone, so a source that changed length after it
// was opened still gets matching figures.
bool ZipWriter::CopyInto(int fd, std::uint64_t size, bool deflate, const ExportProgress& progress, Entry* entry)
{
    std::unique_ptr<unsigned char[]> in(new unsigned char[kChunk]);
    std::unique_ptr<unsigned char[]> out(new unsigned char[kChunk]);
    std::unique_ptr<z_stream, ZStreamEnd> z;
    if (deflate) {
        z.reset(new z_stream{});
        // Negative window bits ask zlib for raw deflate data without its own header and checksum,
        // which is the form a ZIP entry holds.
        if (deflateInit2(z.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            // deflateEnd on a stream that never started is harmless.
            return false;
        }
    }
    std::uint32_t crc = crc32(0, nullptr, 0);
    std::uint64_t read = 0, written = 0;
    for (bool end = false; !end;) {
        const long got = ReadSome(fd, in.get(), kChunk);
        if (got < 0)
            return false;
        // The end is noticed by a read of zero bytes, and the body still runs for it: deflate
        // needs that last call with Z_FINISH to flush what it holds. An empty source passes
        // through here once as well.
        end = got == 0;
        read += static_cast<std::uint64_t>(got);
        crc = crc32(crc, in.get(), static_cast<uInt>(got));
        if (!deflate) {
            const std::size_t have = static_cast<std::size_t>(got);
            if (have > 0 && std::fwrite(in.get(), 1, have, file_) != have)
                return false;
            written += static_cast<std::uint64_t>(got);
        } else {
            z->next_in = in.get();
            z->avail_in = static_cast<uInt>(got);
            // A completely filled output buffer may mean that more is pending, so deflate is
            // called again until it leaves room. By then it has consumed the whole input piece,
            // and the input buffer can be reused.
            do {
                z->next_out = out.get();
                z->avail_out = kChunk;
                const int rc = ::deflate(z.get(), end ? Z_FINISH : Z_NO_FLUSH);
                if (rc == Z_STREAM_ERROR)
                    return false;
                const std::size_t have = kChunk - z->avail_out;
                if (have > 0 && std::fwrite(out.get(), 1, have, file_) != have)
                    return false;
                written += have;
            } while (z->avail_out == 0);
        }
        // An empty source counts as done at once, which avoids dividing by zero, and the cap at
        // 1.0 covers a source that grew while being read.
        const double done = size > 0 ? static_cast<double>(read) / static_cast<double>(size) : 1.0;
        if (progress && !progress(std::min(1.0, done)))
            return false;
    }
    entry->crc = crc;
    entry->size = read;
    entry->compressed = written;
    return true;
}

bool ZipWriter::AddFile(const std::string& entryName, const std::string& source, bool deflate,
                        const ExportProgress& progress)
{
    if (!file_ || failed_ || !NameAllowed(entryName))
        return false;
    RegularFile src;
    if (!OpenRegularFile(source, &src))
        return false;

    Entry entry;
    entry.name = entryName;
    entry.method = deflate ? kDeflated : kStored;
    DosTime(src.mtime, &entry.time, &entry.date);
    // The entry begins here. The central directory needs this offset, and the patches below are
    // placed relative to it.
    const off_t start = ::ftello(file_);
    if (start < 0) {
        ::close(src.fd);
        failed_ = true;
        return false;
    }
    entry.offset = static_cast<std::uint64_t>(start);
    // The sizes are patched in after the data; room for their ZIP64 form is
    // kept where the source is large enough to need it.
    const bool zip64 = forceZip64_ || MayNeedZip64(src.size);
    // Remembered for Close, so that the central record uses the same form as the local header even
    // if the sizes turn out small.
    entry.zip64 = zip64;
    std::string header;
    Put32(&header, 0x04034b50);
    Put16(&header, zip64 ? kNeedZip64 : kNeedPlain);
    Put16(&header, kUtf8Names);
    Put16(&header, entry.method);
    Put16(&header, entry.time);
    Put16(&header, entry.date);
    Put32(&header, 0);  // CRC-32, sizes: below
    Put32(&header, 0);
    Put32(&header, 0);
    Put16(&header, static_cast<std::uint32_t>(entryName.size()));
    // The extra field takes 20 bytes: 2 for its tag, 2 for its length and 16 for the two sizes.
    Put16(&header, zip64 ? 20 : 0);
    header += entryName;
    if (zip64) {
        Put16(&header, 0x0001);
        Put16(&header, 16);
        Put64(&header, 0);
        Put64(&header, 0);
    }
    bool ok = Write(header) && CopyInto(src.fd, src.size, deflate, progress, &entry);
    ::close(src.fd);
    if (ok && !zip64 && (entry.size >= kMax32 || entry.compressed >= kMax32))
        ok = false;  // cannot happen by MayNeedZip64, but never write a wrong size
    if (ok) {
        std::string sizes;
        Put32(&sizes, entry.crc);
        Put32(&sizes, zip64 ? kMax32 : static_cast<std::uint32_t>(entry.compressed));
        Put32(&sizes, zip64 ? kMax32 : static_cast<std::uint32_t>(entry.size));
        const off_t end = ::ftello(file_);
        // CRC and sizes start at byte 14, after the signature (4) and five 16-bit fields (10). The
        // compressed size comes before the plain one here; in the ZIP64 field below it is the
        // other way round.
        ok = end >= 0 && ::fseeko(file_, start + 14, SEEK_SET) == 0 && Write(sizes);
        if (ok && zip64) {
            std::string extra;
            Put64(&extra, entry.size);
            Put64(&extra, entry.compressed);
            // The fixed header is 30 bytes, the name follows, and 4 more skip the extra field's
            // tag and length. With a name of 10 bytes the sizes land at start + 44.
            ok = ::fseeko(file_, start + 30 + static_cast<off_t>(entryName.size()) + 4, SEEK_SET) == 0 &&
                 Write(extra);
        }
        // Back behind the data, or the next header would overwrite this entry.
        ok = ok && ::fseeko(file_, end, SEEK_SET) == 0;
    }
    if (!ok) {
        // Bytes of an unfinished entry may already be in the file and are not taken back, so the
        // whole archive counts as failed.
        failed_ = true;
        return false;
    }
    entries_.push_back(entry);
    return true;
}

bool ZipWriter::Close()
{
    if (!file_)
        return false;
    const off_t start = ::ftello(file_);
    if (start < 0)
        failed_ = true;
    const std::uint64_t directoryOffset = static_cast<std::uint64_t>(start < 0 ? 0 : start);
    std::string directory;
    for (const Entry& e : entries_) {
        // Sizes in the ZIP64 field where the local header has them there.
        const bool bigSize = forceZip64_ || e.zip64 || e.size >= kMax32;
        // Each field is judged on its own. A small entry that starts beyond 4 GiB has just its
        // offset moved out, giving an extra field of 4 + 8 = 12 bytes.
        const bool bigCompressed = forceZip64_ || e.zip64 || e.compressed >= kMax32;
        const bool bigOffset = forceZip64_ || e.offset >= kMax32;
        std::string extra;
        // Only the fields marked in the record, in this order.
        if (bigSize)
            Put64(&extra, e.size);
        if (bigCompressed)
            Put64(&extra, e.compressed);
        if (bigOffset)
            Put64(&extra, e.offset);
        std::string zip64Extra;
        if (!extra.empty()) {
            Put16(&zip64Extra, 0x0001);
            Put16(&zip64Extra, static_cast<std::uint32_t>(extra.size()));
            zip64Extra += extra;
        }
        Put32(&directory, 0x02014b50);
        Put16(&directory, kMadeBy);
        Put16(&directory, zip64Extra.empty() ? kNeedPlain : kNeedZip64);
        Put16(&directory, kUtf8Names);
        Put16(&directory, e.method);
        Put16(&directory, e.time);
        Put16(&directory, e.date);
        Put32(&directory, e.crc);
        Put32(&directory, Field32(e.compressed, bigCompressed));
        Put32(&directory, Field32(e.size, bigSize));
        Put16(&directory, static_cast<std::uint32_t>(e.name.size()));
        Put16(&directory, static_cast<std::uint32_t>(zip64Extra.size()));
        Put16(&directory, 0);  // comment
        Put16(&directory, 0);  // disk
        Put16(&directory, 0);  // internal attributes
        // The upper half of the external attributes holds the Unix mode: a regular file, read and
        // write for the owner and read for others.
        Put32(&directory, (0100644u) << 16);
        Put32(&directory, Field32(e.offset, bigOffset));
        directory += e.name;
        directory += zip64Extra;
        // Written in pieces: a directory of many entries need not sit whole
        // in memory.
        if (directory.size() >= kChunk) {
            Write(directory);
            directory.clear();
        }
    }
    Write(directory);
    const off_t after = ::ftello(file_);
    if (after < 0)
        failed_ = true;
    const std::uint64_t directorySize = static_cast<std::uint64_t>(after < 0 ? 0 : after) - directoryOffset;
    const std::uint64_t count = entries_.size();
    // The ZIP64 end record is needed as soon as one value does not fit the classic one: 65535
    // entries or more, or a directory whose size or offset reaches the 32-bit mark.
    const bool zip64End = forceZip64_ || count >= 0xffff || directorySize >= kMax32 || directoryOffset >= kMax32;
    std::string end;
    if (zip64End) {
        const std::uint64_t recordOffset = static_cast<std::uint64_t>(after < 0 ? 0 : after);
        Put32(&end, 0x06064b50);
        // Counts what follows: two 16-bit fields (4), two 32-bit (8) and four 64-bit (32), 44
        // bytes in all.
        Put64(&end, 44);  // the record's size after this field
        Put16(&end, kMadeBy);
        Put16(&end, kNeedZip64);
        Put32(&end, 0);
        Put32(&end, 0);
        Put64(&end, count);
        Put64(&end, count);
        Put64(&end, directorySize);
        Put64(&end, directoryOffset);
        // The locator follows the record and gives its offset. Readers search for the classic end
        // record at the end of the file and step back from there to this.
        Put32(&end, 0x07064b50);
        Put32(&end, 0);
        Put64(&end, recordOffset);
        Put32(&end, 1);
    }
    const std::uint32_t count16 = forceZip64_ || count >= 0xffff ? 0xffff : static_cast<std::uint32_t>(count);
    Put32(&end, 0x06054b50);
    Put16(&end, 0);
    Put16(&end, 0);
    Put16(&end, count16);
    Put16(&end, count16);
    Put32(&end, Field32(directorySize, forceZip64_));
    Put32(&end, Field32(directoryOffset, forceZip64_));
    Put16(&end, 0);
    Write(end);
    // The stream's buffer must reach the kernel before fsync can push it to the disk. Errors of
    // delayed writes, such as a full disk, may show up no earlier than here.
    if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0)
        failed_ = true;
    if (std::fclose(file_) != 0)
        failed_ = true;
    // With no open file the destructor leaves the archive in place. path_ is kept, so Discard can
    // still delete it, and would do so after a successful Close too.
    file_ = nullptr;
    return !failed_;
}

void ZipWriter::Discard()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!path_.empty())
        ::unlink(path_.c_str());
    path_.clear();
    entries_.clear();
    failed_ = false;
}

}  // namespace exporting
