// The top-level atom chain of a doubtful MP4: which atoms are there, and
// which of them run past the end of the file.

#include "repair/diagnose.h"

#include "telemetry/byte_source.h"

namespace repair {
namespace {

// MP4 stores its numbers with the highest byte first: 00 00 01 00 is 256. Each byte is widened
// before the shift, as a plain one would become a signed int that a shift by 24 can overflow.
std::uint32_t BigEndian32(const std::uint8_t* b)
{
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

// Atom types are four printable characters (Apple's start with 0xA9).
bool PlausibleType(const std::uint8_t* t)
{
    for (int i = 0; i < 4; ++i)
        if (!((t[i] >= 0x20 && t[i] < 0x7F) || t[i] == 0xA9))
            return false;
    return true;
}

// The casts matter where char is signed, since the file's bytes are unsigned. The name must have
// at least four characters.
bool IsType(const std::uint8_t* t, const char* name)
{
    return t[0] == static_cast<std::uint8_t>(name[0]) && t[1] == static_cast<std::uint8_t>(name[1]) &&
           t[2] == static_cast<std::uint8_t>(name[2]) && t[3] == static_cast<std::uint8_t>(name[3]);
}

// What an MP4 starts with; text or another container that happens to read as
// an atom header does not.
bool KnownFirstType(const std::uint8_t* t)
{
    static const char* const kTypes[] = {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot", "uuid", "styp"};
    for (const char* k : kTypes)
        if (IsType(t, k))
            return true;
    return false;
}

}  // namespace

// Walks from atom header to atom header without reading the contents, notes the first mdat and the
// first moov, and then derives the damage from what was found. The walk ends quietly at a header
// that cannot be read or believed, keeping what was seen up to there.
Diagnosis Diagnose(ByteSource& source)
{
    Diagnosis d;
    const std::int64_t fileSize = source.Size();
    if (fileSize < 0)
        return d;
    d.fileSize = fileSize;

    bool any = false, media = false, mediaCut = false, index = false, indexCut = false;
    std::int64_t at = 0;
    // A header takes at least 8 bytes, so a shorter tail is ignored and a file under 8 bytes
    // counts as no MP4.
    while (at <= fileSize - 8) {
        std::uint8_t h[16];
        if (!source.Seek(at) || !source.ReadExact(h, 8) || !PlausibleType(h + 4) || (!any && !KnownFirstType(h + 4)))
            break;
        std::uint64_t size = BigEndian32(h);
        std::int64_t header = 8;
        // Size 1 means that the real size follows as 64 bits, making the header 16 bytes long;
        // size 0 means that the atom runs to the end of the file.
        if (size == 1) {
            if (at > fileSize - 16 || !source.ReadExact(h + 8, 8))
                break;
            size = (std::uint64_t{BigEndian32(h + 8)} << 32) | BigEndian32(h + 12);
            header = 16;
        } else if (size == 0) {
            size = static_cast<std::uint64_t>(fileSize - at);
        }
        // An atom cannot be smaller than its own header. This also makes each pass move forward,
        // so the loop ends.
        if (size < static_cast<std::uint64_t>(header))
            break;
        any = true;
        // Compared as a difference: no sum can overflow.
        const bool past = size > static_cast<std::uint64_t>(fileSize - at);
        const std::int64_t end = past ? fileSize : at + static_cast<std::int64_t>(size);
        if (IsType(h + 4, "mdat") && !media) {
            media = true;
            mediaCut = past;
            d.mediaStart = at + header;
            d.mediaEnd = end;
            if (d.mediaStart > d.mediaEnd)
                d.mediaStart = d.mediaEnd;
        } else if (IsType(h + 4, "moov") && !index) {
            index = true;
            indexCut = past;
            d.indexStart = at;
            // True only when the moov comes before any mdat.
            d.indexFirst = !media;
        }
        // Nothing can follow an atom that runs past the end, so at most one atom is ever found
        // cut.
        if (past)
            break;
        at = end;
    }

    // The order ranks the findings. An mdat declared larger than the file with no moov before it
    // is reported as a missing index, because kMediaCut needs an index to be there.
    if (!any)
        d.damage = Damage::kNotMp4;
    else if (!media)
        d.damage = Damage::kNoMediaData;
    else if (index && indexCut)
        d.damage = Damage::kIndexCut;
    else if (mediaCut && index)
        d.damage = Damage::kMediaCut;
    else if (!index)
        d.damage = Damage::kIndexMissing;
    else
        d.damage = Damage::kNone;
    if (!media) {
        d.mediaStart = 0;
        d.mediaEnd = 0;
    }
    return d;
}

// A file that cannot be opened gives a default Diagnosis, the same result as a source that reports
// a negative size.
Diagnosis Diagnose(const std::string& path)
{
    FileByteSource file;
    if (!file.Open(path.c_str()))
        return Diagnosis();
    return Diagnose(file);
}

std::string DamageText(const Diagnosis& diagnosis)
{
    switch (diagnosis.damage) {
    case Damage::kNone:
        return std::string();
    case Damage::kNotMp4:
        return "The file is no MP4 recording, or it could not be read.";
    case Damage::kNoMediaData:
        return "The recording holds no media data: there is nothing to recover.";
    case Damage::kIndexMissing:
        return "The recording was cut off before the camera finished it: its index is missing.";
    case Damage::kIndexCut:
        return "The recording was cut off before the camera finished it: its index is cut short.";
    case Damage::kMediaCut:
        return "The recording was cut off before the camera finished it: its media data is cut short.";
    }
    return std::string();
}

}  // namespace repair
