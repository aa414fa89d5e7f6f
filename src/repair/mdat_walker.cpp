// The H.264 sample walk over lost-index media data: each candidate access
// unit is checked by its NAL headers and the start of its slice header
// against the reference's parameter sets, and the bytes between two of them
// are divided into audio frames by the caller's splitter.

#include "repair/mdat_walker.h"

#include <algorithm>
#include <cstring>

#include "telemetry/byte_source.h"

namespace repair {

// Takes bits from the most significant end of each byte and leaves `*value` untouched on failure.
// n = 0 succeeds with 0, which Ue relies on for a code without leading zeros.
bool BitReader::Bits(int n, std::uint32_t* value)
{
    // The test of bit_ comes before the subtraction: in the failed state bit_ is size_ * 8 + 1,
    // and size_ * 8 - bit_ would wrap to a huge count.
    if (n < 0 || n > 32 || bit_ > size_ * 8 || static_cast<std::size_t>(n) > size_ * 8 - bit_) {
        bit_ = size_ * 8 + 1;  // stays failed
        return false;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit_)
        v = (v << 1) | ((data_[bit_ >> 3] >> (7 - (bit_ & 7))) & 1u);
    *value = v;
    return true;
}

// Counts the zeros before the first 1 bit, then reads as many bits again; the value is 2^zeros - 1
// plus those bits. 00101 has two zeros and the rest 01, so 3 + 1 = 4.
bool BitReader::Ue(std::uint32_t* value)
{
    int zeros = 0;
    std::uint32_t b = 0;
    for (;;) {
        if (!Bits(1, &b))
            return false;
        if (b)
            break;
        // 32 leading zeros would not fit a 32-bit value.
        if (++zeros > 31)
            return false;
    }
    std::uint32_t rest = 0;
    if (!Bits(zeros, &rest))
        return false;
    *value = static_cast<std::uint32_t>((std::uint64_t{1} << zeros) - 1 + rest);
    return true;
}

// Maps the unsigned code to alternating signs: 1, 2, 3, 4 become 1, -1, 2, -2, and 0 stays 0.
bool BitReader::Se(std::int32_t* value)
{
    std::uint32_t u = 0;
    if (!Ue(&u))
        return false;
    // Widened first, because the largest code Ue returns is 2^32 - 2; halved after adding one it
    // gives 2147483647, which still fits the result with either sign.
    const std::int64_t magnitude = (static_cast<std::int64_t>(u) + 1) / 2;
    *value = static_cast<std::int32_t>(u & 1 ? magnitude : -magnitude);
    return true;
}

bool BitReader::Skip(std::size_t n)
{
    if (bit_ > size_ * 8 || n > size_ * 8 - bit_) {
        bit_ = size_ * 8 + 1;
        return false;
    }
    bit_ += n;
    return true;
}

// `limit` counts bytes written, not bytes read. 00 00 03 01 comes out as 00 00 01.
std::vector<std::uint8_t> Unescape(const std::uint8_t* data, std::size_t size, std::size_t limit)
{
    std::vector<std::uint8_t> out;
    out.reserve(std::min(size, limit));
    int zeros = 0;
    for (std::size_t i = 0; i < size && out.size() < limit; ++i) {
        if (zeros >= 2 && data[i] == 3) {
            // The run of zeros starts anew after a dropped byte; otherwise the second 03 of 00 00
            // 03 03 would be lost as well.
            zeros = 0;
            continue;
        }
        zeros = data[i] == 0 ? zeros + 1 : 0;
        out.push_back(data[i]);
    }
    return out;
}

namespace {

// For n up to 4, the most the 32-bit result holds. The caller makes sure that n bytes are there.
std::uint32_t BigEndian(const std::uint8_t* b, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | b[i];
    return v;
}

// The values are not kept; the list is followed only because the number of codes in it depends on
// them. Once `next` is 0 no further delta is stored: a first delta of -8 gives (8 - 8 + 256) % 256
// = 0, so a list of 16 takes a single code.
bool SkipScalingList(BitReader& r, int size)
{
    std::int32_t last = 8, next = 8;
    for (int j = 0; j < size; ++j) {
        if (next != 0) {
            std::int32_t delta = 0;
            if (!r.Se(&delta) || delta < -128 || delta > 127)
                return false;
            next = (last + delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
    return true;
}

// Every field up to the cropping has to be read in its order, wanted or not, since the
// variable-length codes give no other way to find the next one. What follows the cropping is not
// read.
bool ParseSps(const std::uint8_t* nal, std::size_t size, VideoSetup* setup)
{
    if (size < 4)
        return false;
    const std::vector<std::uint8_t> rbsp = Unescape(nal + 1, size - 1, 4096);
    BitReader r(rbsp.data(), rbsp.size());
    std::uint32_t profile = 0, skip = 0, v = 0;
    // The 16 bits are the constraint flags and the level; the code after them is the set's own id.
    if (!r.Bits(8, &profile) || !r.Bits(16, &skip) || !r.Ue(&v))
        return false;
    // Profiles outside the list below do not store the chroma format; it is then 4:2:0, which is
    // 1.
    std::uint32_t chroma = 1;
    bool separate = false;
    // These profiles store the chroma format, bit depths and scaling lists here. A profile missing
    // from the list would have those bits taken for the frame number length.
    static const std::uint32_t kHigh[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    if (std::find(std::begin(kHigh), std::end(kHigh), profile) != std::end(kHigh)) {
        if (!r.Ue(&chroma) || chroma > 3)
            return false;
        if (chroma == 3) {
            if (!r.Bits(1, &v))
                return false;
            separate = v != 0;
        }
        std::uint32_t matrix = 0;
        if (!r.Ue(&v) || !r.Ue(&v) || !r.Bits(1, &v) || !r.Bits(1, &matrix))
            return false;
        if (matrix)
            for (int i = 0; i < (chroma == 3 ? 12 : 8); ++i) {
                // The first six lists have 16 entries (4x4), the later ones 64 (8x8); only 4:4:4
                // has twelve lists in place of eight.
                std::uint32_t present = 0;
                if (!r.Bits(1, &present))
                    return false;
                if (present && !SkipScalingList(r, i < 6 ? 16 : 64))
                    return false;
            }
    }
    std::uint32_t log2MaxFrameNum = 0, pocType = 0;
    if (!r.Ue(&log2MaxFrameNum) || log2MaxFrameNum > 12 || !r.Ue(&pocType) || pocType > 2)
        return false;
    // The picture order fields differ by type, and type 2 has none. They are read only to reach
    // the picture size.
    if (pocType == 0) {
        if (!r.Ue(&v) || v > 12)
            return false;
    } else if (pocType == 1) {
        std::int32_t s = 0;
        std::uint32_t cycle = 0;
        if (!r.Bits(1, &v) || !r.Se(&s) || !r.Se(&s) || !r.Ue(&cycle) || cycle > 255)
            return false;
        for (std::uint32_t i = 0; i < cycle; ++i)
            if (!r.Se(&s))
                return false;
    }
    std::uint32_t widthMbs = 0, heightUnits = 0, frameMbsOnly = 0;
    if (!r.Ue(&v) || !r.Bits(1, &v) || !r.Ue(&widthMbs) || !r.Ue(&heightUnits) || !r.Bits(1, &frameMbsOnly))
        return false;
    // Bounds the int arithmetic below: at most 1024 x 2048 macroblocks, 16384 x 32768 pixels.
    if (widthMbs > 1023 || heightUnits > 1023)
        return false;
    // This flag is stored only when field coding is allowed.
    if (!frameMbsOnly && !r.Bits(1, &v))
        return false;
    std::uint32_t cropping = 0, left = 0, right = 0, top = 0, bottom = 0;
    if (!r.Bits(1, &v) || !r.Bits(1, &cropping))
        return false;
    if (cropping && (!r.Ue(&left) || !r.Ue(&right) || !r.Ue(&top) || !r.Ue(&bottom)))
        return false;
    // Where field coding is allowed, the height is stored in units of two macroblock rows.
    const int heightMbs = static_cast<int>(heightUnits + 1) * (frameMbsOnly ? 1 : 2);
    const int cropX = chroma == 0 || separate ? 1 : 2;
    const int cropY = (chroma == 1 ? 2 : 1) * (frameMbsOnly ? 1 : 2);
    setup->profile = static_cast<int>(profile);
    setup->log2MaxFrameNum = static_cast<int>(log2MaxFrameNum) + 4;
    setup->separateColourPlane = separate;
    setup->macroblocks = static_cast<int>(widthMbs + 1) * heightMbs;
    setup->width = static_cast<int>(widthMbs + 1) * 16 - cropX * static_cast<int>(std::min<std::uint32_t>(left + right, 1024));
    // For 4:2:0 frames the crop counts in steps of two rows: 68 macroblock rows are 1088 lines,
    // and a bottom crop of 4 leaves 1088 - 2 * 4 = 1080. The cap of 1024 keeps the product small
    // whatever the file says.
    setup->height = heightMbs * 16 - cropY * static_cast<int>(std::min<std::uint32_t>(top + bottom, 1024));
    return setup->width > 0 && setup->height > 0;
}

// Sixteen bytes are plenty: an id up to 255 takes at most 17 bits and a sequence set id up to 31
// at most 11.
bool ParsePps(const std::uint8_t* nal, std::size_t size, int* ppsId)
{
    if (size < 2)
        return false;
    const std::vector<std::uint8_t> rbsp = Unescape(nal + 1, size - 1, 16);
    BitReader r(rbsp.data(), rbsp.size());
    std::uint32_t id = 0, sps = 0;
    if (!r.Ue(&id) || id > 255 || !r.Ue(&sps) || sps > 31)
        return false;
    *ppsId = static_cast<int>(id);
    return true;
}

}  // namespace

// Works on a local set-up and copies it out at the end, so `*setup` is unchanged after a failure.
// Only the first sequence set and the first picture set are read; `error` may be null.
bool ParseAvcConfig(const std::uint8_t* data, std::size_t size, VideoSetup* setup, std::string* error)
{
    const auto fail = [&](const char* sentence) {
        if (error)
            *error = sentence;
        return false;
    };
    if (!data || size < 7 || data[0] != 1)
        return fail("The reference's video set-up is no H.264 configuration.");
    VideoSetup s;
    // The two low bits hold the length less one: 0xFF gives 4. A length of 3 is not allowed by the
    // format.
    s.lengthSize = (data[4] & 3) + 1;
    if (s.lengthSize == 3)
        return fail("The reference's video set-up is no H.264 configuration.");
    // The size of at least 7 checked above covers the bytes up to the first set. From here `at`
    // stays at or below `size`, as each length is compared with what is left before it is added,
    // so `size - at` cannot wrap.
    std::size_t at = 5;
    const int spsCount = data[at++] & 0x1F;
    bool haveSps = false;
    for (int i = 0; i < spsCount; ++i) {
        if (size - at < 2)
            return fail("The reference's video set-up is cut short.");
        const std::size_t n = BigEndian(data + at, 2);
        at += 2;
        if (n > size - at)
            return fail("The reference's video set-up is cut short.");
        // Further sequence sets are stepped over by their length, to reach the picture sets behind
        // them.
        if (!haveSps) {
            if (!ParseSps(data + at, n, &s))
                return fail("The reference's sequence parameter set cannot be read.");
            haveSps = true;
        }
        at += n;
    }
    if (!haveSps || size - at < 1)
        return fail("The reference's video set-up holds no parameter sets.");
    const int ppsCount = data[at++];
    if (ppsCount < 1 || size - at < 2)
        return fail("The reference's video set-up holds no picture parameter set.");
    const std::size_t n = BigEndian(data + at, 2);
    at += 2;
    if (n > size - at || !ParsePps(data + at, n, &s.ppsId))
        return fail("The reference's picture parameter set cannot be read.");
    *setup = s;
    return true;
}

namespace {

// The start of one access unit as read at a position.
struct Candidate {
    // Valid but not whole means that the data ends inside this unit, or too early to tell; `size`
    // is then still 0 and must not be used to step on.
    bool valid = false;
    bool whole = false;  // every unit of it lies before the end of the data
    std::int64_t size = 0;
    bool key = false;
    bool reference = false;
    std::uint32_t frameNum = 0;
};

struct SliceStart {
    std::uint32_t firstMb = 0, sliceType = 0, ppsId = 0, frameNum = 0;
};

// Reads of another source served from one large window read at once: the
// walk goes forward through the media data, a few headers and the sound at
// a time.
class WindowSource final : public ByteSource {
public:
    explicit WindowSource(ByteSource& source) : source_(source) {}

    // Small reads are copied from the window, which is refilled from the current position when it
    // does not hold all of the request. Fewer bytes than asked for come back at the end of the
    // data, so callers compare the count.
    std::size_t Read(void* dst, std::size_t n) override
    {
        if (position_ < 0)
            return 0;
        if (window_.empty()) {
            // No larger than the data (the fuzzer's inputs are small).
            const std::int64_t size = source_.Size();
            window_.resize(size < 0 ? kWindow : static_cast<std::size_t>(std::clamp<std::int64_t>(size, 64, kWindow)));
        }
        // A large read goes straight to the source and leaves the window as it is, so the small
        // reads around it may still be served.
        if (n > window_.size() / 2) {
            if (!source_.Seek(position_))
                return 0;
            const std::size_t got = source_.Read(dst, n);
            position_ += static_cast<std::int64_t>(got);
            return got;
        }
        if (position_ < windowAt_ || static_cast<std::int64_t>(n) > windowAt_ + windowLength_ - position_) {
            windowAt_ = position_;
            windowLength_ =
                source_.Seek(position_) ? static_cast<std::int64_t>(source_.Read(window_.data(), window_.size())) : 0;
        }
        const std::int64_t held = std::max<std::int64_t>(0, windowAt_ + windowLength_ - position_);
        const std::size_t got = static_cast<std::size_t>(std::min<std::int64_t>(held, static_cast<std::int64_t>(n)));
        if (got > 0)
            std::memcpy(dst, window_.data() + (position_ - windowAt_), got);
        position_ += static_cast<std::int64_t>(got);
        return got;
    }
    // Moves only the position kept here. The source is sought when bytes are fetched, so a seek it
    // refuses shows up as a read of 0 bytes.
    bool Seek(std::int64_t position) override
    {
        if (position < 0)
            return false;
        position_ = position;
        return true;
    }
    std::int64_t Tell() const override { return position_; }
    std::int64_t Size() const override { return source_.Size(); }
    std::int64_t FailedAt() const override { return source_.FailedAt(); }

private:
    static constexpr std::size_t kWindow = 1 << 20;
    ByteSource& source_;
    std::vector<std::uint8_t> window_;
    std::int64_t windowAt_ = 0, windowLength_ = 0, position_ = 0;
};

class Walker {
public:
    Walker(ByteSource& source, std::int64_t start, std::int64_t end, const VideoSetup& setup, const WalkLimits& limits,
           const FrameSplitter& splitter)
        : source_(source), start_(start), end_(end), setup_(setup), limits_(limits), splitter_(splitter)
    {
    }

    WalkResult Run(const std::function<bool(const WalkItem&)>& sink, int maxVideo);

private:
    struct Gap {
        enum { kFound, kAtEnd, kDamage } how = kDamage;
        std::int64_t at = 0;  // where the next sample starts / the walk stopped
        Candidate next;
        std::vector<WalkItem> items;
        std::int64_t leftover = 0;  // bytes before the end that are no whole frame
    };

    // Cuts each read at `end_`: the source may hold more behind the media data, such as an index,
    // which must not be taken for samples.
    std::size_t ReadAt(std::int64_t position, void* dst, std::size_t n)
    {
        if (position < 0 || position >= end_ || !source_.Seek(position))
            return 0;
        n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), end_ - position));
        return source_.Read(dst, n);
    }
    bool NalHeaderPlausible(std::uint8_t header) const;
    // The slice header's first fields from the bytes after the NAL header.
    bool ReadSliceStart(std::int64_t payload, std::int64_t length, SliceStart* slice, bool* enough);
    Candidate Check(std::int64_t at, bool requireKey);
    Gap Cross(std::int64_t from, bool requireKey);
    // Reads the whole gap into `run_`, whose memory is reused from call to call. Cross calls this
    // with no more than `maxGap` bytes, which bounds the allocation; a short read counts as not
    // divisible.
    bool Split(std::int64_t from, std::int64_t size, bool toEnd, std::vector<std::int64_t>* frames)
    {
        run_.resize(static_cast<std::size_t>(size));
        return ReadAt(from, run_.data(), run_.size()) == run_.size() &&
               splitter_(run_.data(), from, size, toEnd, frames);
    }

    ByteSource& source_;
    std::int64_t start_, end_;
    VideoSetup setup_;
    WalkLimits limits_;
    const FrameSplitter& splitter_;
    std::uint32_t previousReference_ = 0;  // frame_num of the last reference picture
    std::vector<std::uint8_t> run_;        // the bytes the splitter divides
};

// The cheap first test on a byte that may start a unit. Parameter sets and IDR slices must have a
// non-zero reference field, SEI and delimiters a zero one: 0x65 (type 5, reference 3) passes, 0x05
// does not. Other unit types are refused, so a sample holding one is not recognised.
bool Walker::NalHeaderPlausible(std::uint8_t header) const
{
    if (header & 0x80)
        return false;
    const int type = header & 0x1F, refIdc = (header >> 5) & 3;
    switch (type) {
    case 1:
        return true;
    case 5:
    case 7:
    case 8:
        return refIdc != 0;
    case 6:
    case 9:
        return refIdc == 0;
    default:
        return false;
    }
}

// Reads the few fields at the front of the header, up to frame_num. `enough` is false only when
// they could not be read and the data ended before the bytes wanted; Check then treats the unit as
// cut, not as wrong.
bool Walker::ReadSliceStart(std::int64_t payload, std::int64_t length, SliceStart* slice, bool* enough)
{
    std::uint8_t raw[48];
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(length, sizeof raw));
    const std::size_t got = ReadAt(payload, raw, want);
    const std::vector<std::uint8_t> rbsp = Unescape(raw, got, sizeof raw);
    BitReader r(rbsp.data(), rbsp.size());
    std::uint32_t plane = 0;
    // The order is that of the stream: the two plane bits stand before frame_num and exist only
    // with separate colour planes.
    const bool ok = r.Ue(&slice->firstMb) && r.Ue(&slice->sliceType) && r.Ue(&slice->ppsId) &&
                    (!setup_.separateColourPlane || r.Bits(2, &plane)) &&
                    r.Bits(setup_.log2MaxFrameNum, &slice->frameNum);
    // A failure on the last bytes of a cut file proves nothing either way.
    *enough = ok || got == want;
    return ok;
}

// Tells whether an access unit starts at `at`: up to eight leading units, a first slice that fits
// the stream's numbering, then the picture's other slices. It changes no state of the walker, so
// Cross can try it at place after place; Run alone moves `previousReference_` on.
Candidate Walker::Check(std::int64_t at, bool requireKey)
{
    Candidate c;
    const int ls = setup_.lengthSize;
    const std::int64_t begin = at;
    const std::uint32_t maxFrameNum = 1u << setup_.log2MaxFrameNum;
    int prefixUnits = 0;
    // Leading units that carry no picture (SEI, parameter sets, delimiter).
    for (;;) {
        std::uint8_t h[5];
        if (end_ - at < ls + 1) {
            // Cut between the units of one sample: a sample, but not whole.
            if (at == begin)
                return c;
            c.valid = true;
            return c;
        }
        if (ReadAt(at, h, static_cast<std::size_t>(ls) + 1) != static_cast<std::size_t>(ls) + 1)
            return c;
        const std::int64_t length = BigEndian(h, ls);
        // The length counts the NAL header byte, so 1 is the least. The size limit turns away most
        // random prefixes before any slice is read.
        if (length < 1 || length > limits_.maxSampleSize || !NalHeaderPlausible(h[ls]))
            return c;
        const bool fits = length <= end_ - at - ls;
        const int type = h[ls] & 0x1F;
        if (type == 1 || type == 5) {
            if (requireKey && type != 5)
                return c;
            SliceStart s;
            bool enough = false;
            if (!ReadSliceStart(at + ls + 1, length - 1, &s, &enough)) {
                // With all the wanted bytes there, or the unit within the data, unreadable fields
                // mean that this is no slice.
                if (enough || fits)
                    return c;
                c.valid = true;  // too little of it left to tell
                return c;
            }
            const std::uint32_t kind = s.sliceType % 5;
            if (s.firstMb != 0 || s.sliceType > 9 || s.ppsId != static_cast<std::uint32_t>(setup_.ppsId))
                return c;
            // B and switching slices: this camera writes none, and their order would need more than this walk.
            if (kind == 1 || kind == 3 || kind == 4)
                return c;
            if (type == 5 ? (kind != 2 || s.frameNum != 0) : s.frameNum != (previousReference_ + 1) % maxFrameNum)
                return c;
            c.key = type == 5;
            c.reference = (h[ls] >> 5) != 0;
            c.frameNum = s.frameNum;
            c.valid = true;
            if (!fits)
                return c;
            at += ls + length;
            // Further slices of the same picture.
            std::uint32_t lastMb = 0;
            // A slice belongs to the picture while its type, parameter set and frame number match
            // and its first macroblock rises. A new picture starts at macroblock 0 and so ends the
            // loop, as do sound bytes that fail a check; the sample ends before them.
            while (end_ - at >= ls + 1) {
                if (ReadAt(at, h, static_cast<std::size_t>(ls) + 1) != static_cast<std::size_t>(ls) + 1)
                    break;
                const std::int64_t more = BigEndian(h, ls);
                if (more < 2 || more > limits_.maxSampleSize || !NalHeaderPlausible(h[ls]) || (h[ls] & 0x1F) != type)
                    break;
                SliceStart next;
                bool nextEnough = false;
                if (!ReadSliceStart(at + ls + 1, more - 1, &next, &nextEnough) || next.firstMb <= lastMb ||
                    next.firstMb >= static_cast<std::uint32_t>(std::max(setup_.macroblocks, 1)) ||
                    next.ppsId != s.ppsId || next.frameNum != s.frameNum || next.sliceType % 5 == 1)
                    break;
                if (more > end_ - at - ls)
                    return c;  // the picture is cut
                lastMb = next.firstMb;
                at += ls + more;
            }
            c.size = at - begin;
            // Each unit was within the limit by itself, but their sum may not be.
            if (c.size > limits_.maxSampleSize) {
                c.valid = false;
                return c;
            }
            c.whole = true;
            return c;
        }
        if (++prefixUnits > 8)
            return c;
        if (!fits) {
            c.valid = true;  // cut inside its leading units
            return c;
        }
        at += ls + length;
    }
}

// Searches byte by byte from `from` for the next picture. With no bytes between, a valid candidate
// is taken at once; otherwise the splitter must divide the bytes before it exactly, which weeds
// out look-alikes within the sound.
Walker::Gap Walker::Cross(std::int64_t from, bool requireKey)
{
    Gap g;
    std::vector<std::int64_t> frames;
    const auto audio = [&](std::int64_t at) {
        for (std::int64_t n : frames) {
            g.items.push_back({WalkItem::kAudio, at, n, false});
            at += n;
        }
        return at;
    };
    // The bytes ahead, read a block at a time: most places fail the first
    // test, the length prefix and NAL header, without another read.
    const int ls = setup_.lengthSize;
    std::uint8_t ahead[4096];
    std::int64_t aheadAt = from;
    std::size_t got = 0;
    std::int64_t fallback = -1;
    Candidate fallbackCandidate;
    for (std::int64_t at = from;; ++at) {
        if (at + ls + 1 > aheadAt + static_cast<std::int64_t>(got) && at < end_) {
            aheadAt = at;
            got = ReadAt(at, ahead, sizeof ahead);
        }
        const std::size_t i = static_cast<std::size_t>(at - aheadAt);
        bool worth = true;
        // Close to the end the block may not hold a full prefix and header; `worth` then stays
        // true and Check decides, as it knows a cut sample from no sample.
        if (i + static_cast<std::size_t>(ls) < got) {
            const std::int64_t length = BigEndian(&ahead[i], ls);
            worth = length >= 1 && length <= limits_.maxSampleSize && NalHeaderPlausible(ahead[i + ls]);
        }
        const Candidate c = worth ? Check(at, requireKey) : Candidate();
        if (c.valid) {
            const std::int64_t size = at - from;
            if (size == 0 || (splitter_ && Split(from, size, false, &frames))) {
                if (size > 0)
                    audio(from);
                g.how = Gap::kFound;
                g.at = at;
                g.next = c;
                return g;
            }
            // Sound that will not divide here: perhaps a picture's look-alike
            // inside it. A later place may do better.
            if (fallback < 0) {
                // Only the first such place is kept; it is used if no later one divides the sound.
                fallback = at;
                fallbackCandidate = c;
            }
        }
        // Tested after the candidate, so a picture exactly `maxGap` bytes on is still found.
        if (at >= end_ || at - from >= limits_.maxGap) {
            if (fallback >= 0) {
                g.items.push_back({WalkItem::kUnsplit, from, fallback - from, false});
                g.how = Gap::kFound;
                g.at = fallback;
                g.next = fallbackCandidate;
                return g;
            }
            if (at < end_) {
                g.how = Gap::kDamage;
                g.at = from;
                return g;
            }
            // The end of the data: the whole frames before it.
            g.how = Gap::kAtEnd;
            g.at = at;
            // Stays at `from` without a splitter or a whole frame, and all the bytes then count as
            // left over. With 1000 bytes and two frames of 400, `whole` is 800 further on and 200
            // are left over.
            std::int64_t whole = from;
            if (at > from && splitter_ && Split(from, at - from, true, &frames))
                whole = audio(from);
            g.leftover = at - whole;
            return g;
        }
    }
}

// Keeps one picture in hand: `before` is the sound in front of it, `current` the picture itself.
// Both go to the sink only after Cross has looked behind the picture, so the sink sees file order
// and no picture with damage right after it.
WalkResult Walker::Run(const std::function<bool(const WalkItem&)>& sink, int maxVideo)
{
    WalkResult r;
    r.stoppedAt = start_;
    // Check depends on these ranges: its header buffer has room for a four-byte prefix, and the
    // frame number length is used as a shift. The result keeps its default, kNoStart.
    if (start_ < 0 || end_ <= start_ || setup_.lengthSize < 1 || setup_.lengthSize > 4 || setup_.log2MaxFrameNum < 4 ||
        setup_.log2MaxFrameNum > 16)
        return r;
    // The counts and `stoppedAt` move only after the sink accepts an item, so a refused one is not
    // counted and `stoppedAt` stays at its start.
    const auto emit = [&](const WalkItem& item) {
        if (!sink(item))
            return false;
        if (item.kind == WalkItem::kVideo) {
            ++r.videoSamples;
            r.keySamples += item.key ? 1 : 0;
        }
        r.stoppedAt = item.offset + item.size;
        return true;
    };
    const auto emitAll = [&](const std::vector<WalkItem>& items) {
        for (const WalkItem& item : items)
            if (!emit(item))
                return false;
        return true;
    };

    // Only an IDR picture can open the walk, as there is no earlier frame number to compare with.
    Gap first = Cross(start_, true);
    if (first.how != Gap::kFound)
        return r;  // kNoStart
    std::vector<WalkItem> before = std::move(first.items);
    std::int64_t at = first.at;
    Candidate current = first.next;
    for (;;) {
        // The sound before a cut picture is whole and still handed out; the picture is not, and
        // `stoppedAt` stays at its start.
        if (!current.whole) {
            r.end = emitAll(before) ? WalkEnd::kCut : WalkEnd::kCancelled;
            return r;
        }
        // The numbering must be brought up to date before Cross below, whose checks compare the
        // next picture's number with it.
        if (current.key)
            previousReference_ = 0;
        if (current.reference)
            previousReference_ = current.frameNum;
        const WalkItem video{WalkItem::kVideo, at, current.size, current.key};
        Gap g = Cross(at + current.size, false);
        // The picture in hand is dropped here, since what follows it cannot be explained and its
        // own bytes may be damaged; the sound before it is kept.
        if (g.how == Gap::kDamage) {
            r.end = emitAll(before) ? WalkEnd::kDamage : WalkEnd::kCancelled;
            return r;
        }
        if (!emitAll(before) || !emit(video)) {
            r.end = WalkEnd::kCancelled;
            return r;
        }
        if (g.how == Gap::kAtEnd) {
            // The sound after the last picture. Bytes left behind its whole frames mean that the
            // last frame was cut.
            r.end = emitAll(g.items) ? (g.leftover > 0 ? WalkEnd::kCut : WalkEnd::kEnd) : WalkEnd::kCancelled;
            return r;
        }
        // Stops before `g.items` is handed out, so the sound behind the last picture is left out
        // and `stoppedAt` is that picture's end.
        if (maxVideo >= 0 && r.videoSamples >= maxVideo) {
            r.end = WalkEnd::kEnd;
            return r;
        }
        before = std::move(g.items);
        at = g.at;
        current = g.next;
    }
}

}  // namespace

// A negative size means unknown, and `end` is then used as given. The walker keeps references to
// the window and the splitter, both of which outlive the single Run.
WalkResult WalkMedia(ByteSource& source, std::int64_t start, std::int64_t end, const VideoSetup& setup,
                     const WalkLimits& limits, const FrameSplitter& splitter,
                     const std::function<bool(const WalkItem&)>& sink, int maxVideo)
{
    const std::int64_t size = source.Size();
    if (size >= 0)
        end = std::min(end, size);
    WindowSource window(source);
    Walker walker(window, start, end, setup, limits, splitter);
    return walker.Run(sink, maxVideo);
}

}  // namespace repair
