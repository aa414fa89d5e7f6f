// The walk of lost-index media data over hand-made H.264 samples and
// audio frames: gaps, cuts, damage, and the slice-header checks that tell a
// picture from the bytes around it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "repair/mdat_walker.h"
#include "telemetry/byte_source.h"

namespace {

using repair::WalkEnd;
using repair::WalkItem;

// Packs bits with the highest first, the order in which H.264 headers are read, so that parameter
// sets and slice headers can be built field by field. It inserts no emulation prevention bytes, so
// callers must choose values that need none.
class BitWriter {
public:
    // Bits of v above the low n are dropped, so 17 in four bits comes out as 0001. An n of 0
    // writes nothing, which Ue relies on for the value 0.
    void Bits(std::uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            Bit((v >> i) & 1u);
    }
    void Ue(std::uint32_t v)
    {
        // Unsigned Exp-Golomb: v + 1 in binary, behind one zero for each bit after its first. For
        // 3, x is 4 and n ends as 2, so 00 and then 100 are written.
        const std::uint32_t x = v + 1;
        int n = 0;
        while ((x >> n) > 1)
            ++n;
        Bits(0, n);
        Bits(x, n + 1);
    }
    // The stop bit and zero alignment.
    std::vector<std::uint8_t> Finish()
    {
        // The stop bit becomes part of the stream, so Finish belongs after the last field and is
        // called once.
        Bit(1);
        while (bits_ % 8)
            Bit(0);
        return bytes_;
    }

private:
    void Bit(std::uint32_t b)
    {
        // A byte is opened only when a bit arrives for it, which keeps bits_ % 8 the position
        // inside the last byte.
        if (bits_ % 8 == 0)
            bytes_.push_back(0);
        if (b)
            bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (bits_ % 8));
        ++bits_;
    }
    std::vector<std::uint8_t> bytes_;
    std::size_t bits_ = 0;
};

// A baseline SPS of 320x240 (20x15 macroblocks), log2_max_frame_num 4, and
// a PPS with the given id; as an avcC with `lengthSize`.
std::vector<std::uint8_t> AvcConfig(int lengthSize = 4, int ppsId = 0)
{
    BitWriter sps;
    // Profile 66 has no chroma format or bit depth fields, so the SPS id comes straight after the
    // level.
    sps.Bits(66, 8);
    sps.Bits(0xC0, 8);
    sps.Bits(30, 8);
    sps.Ue(0);   // sps id
    sps.Ue(0);   // log2_max_frame_num - 4
    // Type 2 brings no fields of its own; types 0 and 1 would need more written before the
    // reference frame count.
    sps.Ue(2);   // pic_order_cnt_type
    sps.Ue(1);   // max_num_ref_frames
    sps.Bits(0, 1);
    // 19 + 1 and 14 + 1 macroblocks of 16 pixels give 320 and 240, and 20 x 15 the 300 macroblocks
    // that slice addresses must stay below.
    sps.Ue(19);  // width in macroblocks - 1
    sps.Ue(14);  // height in map units - 1
    sps.Bits(1, 1);  // frame_mbs_only
    sps.Bits(1, 1);
    sps.Bits(0, 1);  // no cropping
    sps.Bits(0, 1);  // no VUI
    std::vector<std::uint8_t> spsNal{0x67};
    for (std::uint8_t b : sps.Finish())
        spsNal.push_back(b);
    BitWriter pps;
    pps.Ue(static_cast<std::uint32_t>(ppsId));
    // The id of the SPS this PPS refers to. Nothing beyond the two ids is written, and that is
    // enough for ParseAvcConfig to accept the set.
    pps.Ue(0);
    std::vector<std::uint8_t> ppsNal{0x68};
    for (std::uint8_t b : pps.Finish())
        ppsNal.push_back(b);

    // The low two bits of the fifth byte hold lengthSize - 1, so 4 gives 0xFF and 2 gives 0xFD.
    // The low five bits of the sixth count the SPS units, here one.
    std::vector<std::uint8_t> c{1, 66, 0xC0, 30, static_cast<std::uint8_t>(0xFC | (lengthSize - 1)), 0xE1};
    // Sizes are 16 bits, high byte first, and count the NAL header byte: this SPS is 8 bytes long,
    // stored as 00 08.
    c.push_back(static_cast<std::uint8_t>(spsNal.size() >> 8));
    c.push_back(static_cast<std::uint8_t>(spsNal.size()));
    c.insert(c.end(), spsNal.begin(), spsNal.end());
    c.push_back(1);
    c.push_back(static_cast<std::uint8_t>(ppsNal.size() >> 8));
    c.push_back(static_cast<std::uint8_t>(ppsNal.size()));
    c.insert(c.end(), ppsNal.begin(), ppsNal.end());
    return c;
}

repair::VideoSetup AvcSetup(int lengthSize = 4)
{
    const std::vector<std::uint8_t> config = AvcConfig(lengthSize);
    repair::VideoSetup s;
    std::string error;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a refusal is recorded here
    // and the test carries on with the setup as it is.
    EXPECT_TRUE(repair::ParseAvcConfig(config.data(), config.size(), &s, &error)) << error;
    return s;
}

// A piece as the walk should hand it out. The size of a picture takes in the length prefixes of
// its units.
struct Expected {
    WalkItem::Kind kind;
    std::int64_t offset, size;
    bool key;
};

// Media data built piece by piece, remembering where each piece lies.
class Media {
public:
    explicit Media(int lengthSize = 4) : lengthSize_(lengthSize) {}

    // One NAL unit: header byte, slice header fields, then filler.
    void Unit(std::uint8_t header, std::uint32_t firstMb, std::uint32_t sliceType, std::uint32_t ppsId,
              std::uint32_t frameNum, std::size_t filler)
    {
        BitWriter w;
        w.Ue(firstMb);
        w.Ue(sliceType);
        w.Ue(ppsId);
        // Four bits because AvcConfig declares log2_max_frame_num as 4; the two have to change
        // together.
        w.Bits(frameNum, 4);
        std::vector<std::uint8_t> nal{header};
        for (std::uint8_t b : w.Finish())
            nal.push_back(b);
        // The filler runs from 0x11 to 0xD8 and starts over, so it holds neither a zero, which
        // could call for an escape, nor the 0xFF that opens an audio frame.
        for (std::size_t i = 0; i < filler; ++i)
            nal.push_back(static_cast<std::uint8_t>(0x11 + i % 200));
        // The stored length covers the header byte but not itself. An IDR slice with 300 bytes of
        // filler is 1 + 2 + 300 = 303 bytes, so four-byte lengths write 00 00 01 2F.
        Length(nal.size());
        bytes.insert(bytes.end(), nal.begin(), nal.end());
    }
    // A picture: an IDR (I slices) or a P picture, of `slices` slices, with
    // an SEI unit before it when asked.
    void Picture(bool idr, std::uint32_t frameNum, std::size_t filler = 300, int slices = 1, bool sei = false,
                 std::uint32_t sliceType = 0)
    {
        // Taken before the SEI unit, so that unit counts as part of the picture's sample.
        const std::size_t at = bytes.size();
        if (sei) {
            Length(6);
            const std::uint8_t s[] = {0x06, 0x05, 0x02, 0xAA, 0xBB, 0x80};
            bytes.insert(bytes.end(), s, s + sizeof s);
        }
        for (int i = 0; i < slices; ++i)
            Unit(idr ? 0x65 : 0x41, static_cast<std::uint32_t>(i * 100), sliceType ? sliceType : (idr ? 7 : 5), 0,
                 frameNum, filler);
        expected.push_back({WalkItem::kVideo, static_cast<std::int64_t>(at),
                            static_cast<std::int64_t>(bytes.size() - at), idr});
    }
    // An audio frame the test splitter knows: 0xFF, its size, filler.
    void Audio(std::uint8_t size = 40)
    {
        // The size includes the marker and the size byte, which is why the filler starts at 2.
        expected.push_back({WalkItem::kAudio, static_cast<std::int64_t>(bytes.size()), size, false});
        bytes.push_back(0xFF);
        bytes.push_back(size);
        for (int i = 2; i < size; ++i)
            bytes.push_back(static_cast<std::uint8_t>(0x20 + i));
    }

    std::vector<std::uint8_t> bytes;
    std::vector<Expected> expected;

private:
    void Length(std::size_t n)
    {
        // High byte first, in as many bytes as the setup given to Walk must declare.
        for (int i = lengthSize_ - 1; i >= 0; --i)
            bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    }
    int lengthSize_;
};

// The test's sound: frames of 0xFF, their size, filler.
repair::FrameSplitter Splitter(const std::vector<std::uint8_t>& bytes)
{
    // The splitter keeps a reference to the bytes and reads them by absolute offset, so the vector
    // has to outlive it and be the very one that is walked.
    return [&bytes](const std::uint8_t* data, std::int64_t offset, std::int64_t size, bool toEnd,
                    std::vector<std::int64_t>* frames) {
        // Handed the very bytes of the run.
        EXPECT_EQ(std::memcmp(data, bytes.data() + offset, static_cast<std::size_t>(size)), 0);
        frames->clear();
        std::int64_t at = offset;
        const std::int64_t end = offset + size;
        while (at < end) {
            const auto i = static_cast<std::size_t>(at);
            // Fewer than two bytes left is tested first, so the size byte is read only inside the
            // run. Refusing sizes below 2 also keeps the loop moving, since a size of 0 would
            // never advance it. A broken tail is accepted only in a run that reaches the end and
            // after at least one whole frame.
            if (end - at < 2 || bytes[i] != 0xFF || bytes[i + 1] < 2 || bytes[i + 1] > end - at)
                return toEnd && !frames->empty();
            frames->push_back(bytes[i + 1]);
            at += bytes[i + 1];
        }
        return true;
    };
}

struct Walked {
    repair::WalkResult result;
    std::vector<WalkItem> items;
};

// Runs the walk over the whole buffer and collects what it hands out. By default neither maxVideo
// nor stopAfter limits it.
Walked Walk(const std::vector<std::uint8_t>& bytes, const repair::FrameSplitter& splitter,
            const repair::VideoSetup& setup = AvcSetup(), int maxVideo = -1, int stopAfter = -1)
{
    Walked w;
    MemoryByteSource source(bytes.data(), bytes.size());
    repair::WalkLimits limits;
    // The longest run of sound in Drive is 79 bytes, well inside this gap;
    // SoundThatCannotBeToldApart goes over it on purpose.
    limits.maxGap = 200;
    limits.maxSampleSize = 1 << 16;
    w.result = repair::WalkMedia(source, 0, static_cast<std::int64_t>(bytes.size()), setup, limits, splitter,
                                 [&](const WalkItem& item) {
                                     w.items.push_back(item);
                                     // The item is stored before the answer is given, so with
                                     // stopAfter at 3 the third item is kept and its call returns
                                     // false.
                                     return stopAfter < 0 || static_cast<int>(w.items.size()) < stopAfter;
                                 },
                                 maxVideo);
    return w;
}

void ExpectItems(const Walked& w, const std::vector<Expected>& expected, std::size_t count)
{
    // A wrong count leaves this function at once, before the loop could index past the items. Only
    // the first `count` expected pieces are compared, so a cut walk can be held against the whole
    // list.
    ASSERT_EQ(w.items.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.items[i].kind, expected[i].kind);
        EXPECT_EQ(w.items[i].offset, expected[i].offset);
        EXPECT_EQ(w.items[i].size, expected[i].size);
        EXPECT_EQ(w.items[i].key, expected[i].key);
    }
}

// Two groups of pictures with sound between, as the camera interleaves.
Media Drive(int pictures = 8, bool leadingAudio = true)
{
    Media m;
    if (leadingAudio)
        m.Audio(50);
    for (int i = 0; i < pictures; ++i) {
        // Every fourth picture is an IDR and the frame number restarts at 0 with it. Sizes grow by
        // 37 bytes a picture, so a sample taken for its neighbour shows up in the comparison.
        const bool idr = i % 4 == 0;
        m.Picture(idr, static_cast<std::uint32_t>(i % 4), 200 + 37 * static_cast<std::size_t>(i), 1, i == 0);
        m.Audio(static_cast<std::uint8_t>(30 + i));
        if (i % 2)
            m.Audio(44);
    }
    return m;
}

int CountVideo(const std::vector<Expected>& e, std::size_t upTo)
{
    int n = 0;
    for (std::size_t i = 0; i < upTo && i < e.size(); ++i)
        n += e[i].kind == WalkItem::kVideo;
    return n;
}

TEST(MdatWalker, WholeMediaEveryPieceInOrder)
{
    const Media m = Drive();
    const Walked w = Walk(m.bytes, Splitter(m.bytes));
    EXPECT_EQ(w.result.end, WalkEnd::kEnd);
    EXPECT_EQ(w.result.videoSamples, 8);
    // Pictures 0 and 4 are the key frames among the eight.
    EXPECT_EQ(w.result.keySamples, 2);
    EXPECT_EQ(w.result.stoppedAt, static_cast<std::int64_t>(m.bytes.size()));
    ExpectItems(w, m.expected, m.expected.size());
}

TEST(MdatWalker, CutsAndDamage)
{
    const Media m = Drive();
    // Where each piece starts, and the last video sample.
    std::size_t lastVideo = 0;
    for (std::size_t i = 0; i < m.expected.size(); ++i)
        if (m.expected[i].kind == WalkItem::kVideo)
            lastVideo = i;
    const Expected& v = m.expected[lastVideo];
    const Expected& a = m.expected.back();
    // Each case keeps only the first `keep` bytes of the same media, and the pieces handed out
    // must be the leading ones of the uncut list.
    struct Case {
        const char* label;
        std::size_t keep;   // bytes left
        WalkEnd end;
        std::size_t items;  // leading expected pieces handed out
    } cases[] = {
        // The sound before the cut picture is whole; the picture is not.
        {"inside the last picture", static_cast<std::size_t>(v.offset + v.size / 2), WalkEnd::kCut, lastVideo},
        {"inside its length", static_cast<std::size_t>(v.offset + 2), WalkEnd::kCut, lastVideo},
        {"right after the last picture", static_cast<std::size_t>(v.offset + v.size), WalkEnd::kEnd, lastVideo + 1},
        {"inside the last audio frame", static_cast<std::size_t>(a.offset + 10), WalkEnd::kCut, m.expected.size() - 1},
        {"inside the first picture", 120, WalkEnd::kCut, 1},
        {"before any picture", 30, WalkEnd::kNoStart, 0},
        {"nothing", 0, WalkEnd::kNoStart, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A copy of its own for each case, since the splitter must see the cut bytes and not the
        // full media.
        const std::vector<std::uint8_t> bytes(m.bytes.begin(), m.bytes.begin() + static_cast<std::ptrdiff_t>(c.keep));
        const Walked w = Walk(bytes, Splitter(bytes));
        EXPECT_EQ(w.result.end, c.end);
        ExpectItems(w, m.expected, c.items);
        EXPECT_EQ(w.result.videoSamples, CountVideo(m.expected, c.items));
    }
}

TEST(MdatWalker, GarbageStopsBeforeThePictureItHit)
{
    const Media m = Drive();
    // Overwrite the middle of picture 4 (its length intact) and what follows.
    std::size_t picture = 0, seen = 0;
    // Short-circuiting makes `seen` count pictures alone, so the match is the fifth one, an IDR of
    // 355 bytes.
    for (std::size_t i = 0; i < m.expected.size(); ++i)
        if (m.expected[i].kind == WalkItem::kVideo && seen++ == 4)
            picture = i;
    std::vector<std::uint8_t> bytes = m.bytes;
    // A fixed seed gives the same garbage on every run.
    std::mt19937 random(7);
    const std::size_t from = static_cast<std::size_t>(m.expected[picture].offset + m.expected[picture].size / 2);
    // The 600 bytes cover the last 178 of the picture, the 34 of sound after it and 388 of the 392
    // in the next picture. The damaged picture keeps a sound header and length, so only what
    // follows can give it away.
    for (std::size_t i = from; i < from + 600 && i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(random());
    const Walked w = Walk(bytes, Splitter(bytes));
    EXPECT_EQ(w.result.end, WalkEnd::kDamage);
    // Everything before the damaged picture, not the picture.
    ExpectItems(w, m.expected, picture);
    EXPECT_EQ(w.result.videoSamples, 4);
}

TEST(MdatWalker, PicturesTheCheckRefuses)
{
    struct Case {
        const char* label;
        Media media;
        WalkEnd end;
        int video;
    };
    std::vector<Case> cases;
    {
        Media m;
        m.Picture(false, 1);
        cases.push_back({"no key frame first", m, WalkEnd::kNoStart, 0});
    }
    {
        Media m;
        // Unit adds nothing to `expected`, which does no harm where no picture should come out and
        // ExpectItems is skipped.
        m.Unit(0x65, 0, 7, 3, 0, 100);  // another PPS id
        cases.push_back({"another picture parameter set", m, WalkEnd::kNoStart, 0});
    }
    {
        Media m;
        m.Unit(0x05, 0, 7, 0, 0, 100);  // IDR with nal_ref_idc 0
        cases.push_back({"key frame not for reference", m, WalkEnd::kNoStart, 0});
    }
    {
        Media m;
        m.Unit(0xE5, 0, 7, 0, 0, 100);  // forbidden bit set
        cases.push_back({"forbidden bit", m, WalkEnd::kNoStart, 0});
    }
    {
        Media m;
        m.Picture(true, 0);
        m.Picture(false, 1);
        m.Picture(false, 3);  // frame 2 is missing
        m.Picture(false, 4);
        // The picture before the gap is never confirmed: a damaged stretch
        // may start anywhere in it.
        cases.push_back({"a frame number skipped", m, WalkEnd::kDamage, 1});
    }
    {
        Media m;
        m.Picture(true, 0);
        m.Picture(false, 1);
        // The frame number is the one due, so the slice type alone is what gets refused.
        m.Picture(false, 2, 300, 1, false, 6);  // B slice
        cases.push_back({"a B picture", m, WalkEnd::kDamage, 1});
    }
    {
        Media m;
        m.Picture(true, 0);
        // Six units in all, yet three pictures: a slice that starts beyond macroblock 0 continues
        // the sample before it.
        m.Picture(false, 1, 100, 3);
        m.Picture(false, 2, 100, 2);
        cases.push_back({"pictures of several slices", m, WalkEnd::kEnd, 3});
    }
    {
        Media m;
        m.Picture(true, 0);
        // Picture 16 has frame number 0 again without being an IDR, and this must not pass for a
        // skipped number.
        for (std::uint32_t i = 1; i < 20; ++i)
            m.Picture(false, i % 16);  // frame_num wraps at 16
        cases.push_back({"frame numbers wrapping", m, WalkEnd::kEnd, 20});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Walked w = Walk(c.media.bytes, Splitter(c.media.bytes));
        EXPECT_EQ(w.result.end, c.end);
        EXPECT_EQ(w.result.videoSamples, c.video);
        // These media hold no sound, so the number of pictures is also the number of leading
        // pieces to compare.
        if (c.video > 0)
            ExpectItems(w, c.media.expected, static_cast<std::size_t>(c.video));
    }
}

TEST(MdatWalker, SoundThatCannotBeToldApart)
{
    const Media m = Drive(6, false);
    // No splitter: the bytes between pictures come as undivided runs.
    const Walked w = Walk(m.bytes, nullptr);
    // The sound after the last picture cannot be vouched for: left out.
    EXPECT_EQ(w.result.end, WalkEnd::kCut);
    EXPECT_EQ(w.result.videoSamples, 6);
    std::int64_t at = 0;
    for (const WalkItem& item : w.items) {
        EXPECT_NE(item.kind, WalkItem::kAudio);
        // Contiguous: nothing skipped between the pieces.
        EXPECT_EQ(item.offset, at);
        at = item.offset + item.size;
    }
    // Picture 5 is followed by two audio frames, so the second last piece starts exactly where the
    // last picture ends.
    EXPECT_EQ(at, m.expected[m.expected.size() - 2].offset);

    // Runs longer than the camera's interleave are damage, not sound.
    Media big;
    big.Picture(true, 0);
    // Six frames of 60 bytes make 360, beyond the maxGap of 200, although the splitter could
    // divide them all. Not even the first picture comes out, as nothing within reach confirms it.
    for (int i = 0; i < 6; ++i)
        big.Audio(60);
    big.Picture(false, 1);
    const Walked far = Walk(big.bytes, Splitter(big.bytes));
    EXPECT_EQ(far.result.end, WalkEnd::kDamage);
    EXPECT_EQ(far.result.videoSamples, 0);
}

TEST(MdatWalker, TwoByteLengthsLimitsAndCancel)
{
    Media m(2);
    m.Picture(true, 0);
    m.Audio();
    m.Picture(false, 1);
    m.Picture(false, 2);
    const Walked w = Walk(m.bytes, Splitter(m.bytes), AvcSetup(2));
    EXPECT_EQ(w.result.end, WalkEnd::kEnd);
    ExpectItems(w, m.expected, m.expected.size());

    const Media d = Drive();
    // Reaching the limit on pictures counts as a normal end, although more media follows.
    const Walked two = Walk(d.bytes, Splitter(d.bytes), AvcSetup(), 2);
    EXPECT_EQ(two.result.videoSamples, 2);
    EXPECT_EQ(two.result.end, WalkEnd::kEnd);

    const Walked stopped = Walk(d.bytes, Splitter(d.bytes), AvcSetup(), -1, 3);
    EXPECT_EQ(stopped.result.end, WalkEnd::kCancelled);
    EXPECT_EQ(stopped.items.size(), 3u);
}

TEST(MdatWalker, ParameterSetsAndBitReads)
{
    const repair::VideoSetup s = AvcSetup();
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 240);
    EXPECT_EQ(s.macroblocks, 300);
    EXPECT_EQ(s.log2MaxFrameNum, 4);
    EXPECT_EQ(s.lengthSize, 4);
    const std::vector<std::uint8_t> other = AvcConfig(4, 5);
    repair::VideoSetup o;
    ASSERT_TRUE(repair::ParseAvcConfig(other.data(), other.size(), &o, nullptr));
    EXPECT_EQ(o.ppsId, 5);

    // Cut anywhere, or with a wrong version or length size, it is refused
    // with a sentence.
    const std::vector<std::uint8_t> good = AvcConfig();
    // Every proper prefix of the 21 bytes is tried, from none to 20.
    for (std::size_t n = 0; n < good.size(); ++n) {
        repair::VideoSetup x;
        std::string error;
        EXPECT_FALSE(repair::ParseAvcConfig(good.data(), n, &x, &error)) << n;
        EXPECT_FALSE(error.empty());
    }
    std::vector<std::uint8_t> bad = good;
    bad[0] = 2;
    EXPECT_FALSE(repair::ParseAvcConfig(bad.data(), bad.size(), &o, nullptr));
    // Starts again from the good bytes, so that the length size is the only thing wrong.
    bad = good;
    bad[4] = 0xFE;  // 3-byte lengths
    EXPECT_FALSE(repair::ParseAvcConfig(bad.data(), bad.size(), &o, nullptr));

    BitWriter written;
    for (std::uint32_t u : {0u, 1u, 2u, 3u})
        written.Ue(u);
    // Signed values share the unsigned codes in the order 0, 1, -1, so code 2 reads back as -1.
    written.Ue(2);  // se -1
    const std::vector<std::uint8_t> bits = written.Finish();
    repair::BitReader r(bits.data(), bits.size());
    std::uint32_t v = 0;
    for (std::uint32_t u : {0u, 1u, 2u, 3u}) {
        ASSERT_TRUE(r.Ue(&v));
        EXPECT_EQ(v, u);
    }
    std::int32_t se = 0;
    ASSERT_TRUE(r.Se(&se));
    EXPECT_EQ(se, -1);
    // The five codes take 15 bits and the stop bit fills the second byte, so a single bit is left.
    // After this failure even a read of no bits has to fail.
    EXPECT_FALSE(r.Bits(8, &v));  // past the end, and failed for good
    EXPECT_FALSE(r.Bits(0, &v));
    const std::uint8_t zeros[8] = {};
    repair::BitReader z(zeros, sizeof zeros);
    // With no 1 bit to end the prefix, the read must give up and not count zeros without limit.
    EXPECT_FALSE(z.Ue(&v));

    const std::uint8_t escaped[] = {0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x03};
    // A 03 after two zeros is dropped, also as the last byte, which leaves five of the seven. The
    // third argument caps the bytes returned.
    EXPECT_EQ(repair::Unescape(escaped, sizeof escaped, 100), (std::vector<std::uint8_t>{0, 0, 1, 0, 0}));
    EXPECT_EQ(repair::Unescape(escaped, sizeof escaped, 2).size(), 2u);
}

}  // namespace
