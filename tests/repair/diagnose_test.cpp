// The diagnosis of a doubtful MP4 from its top-level atom headers: atom
// layouts built in memory, and the fixture tool's real cut recordings.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "repair/diagnose.h"
#include "telemetry/byte_source.h"

namespace {

using repair::Damage;
using repair::Diagnosis;

// One top-level atom: its declared size (0: to the end; -1: the bytes it
// holds plus its header), the bytes present, and a 64-bit size field.
struct Atom {
    // Build copies exactly four characters from here, so a shorter string would be read past its
    // end.
    const char* type;
    std::int64_t declared;
    // Set apart from the declared size so that a cut can be built: 5000 declared with 100 held is
    // an atom whose end lies past the file.
    std::size_t held;
    bool large = false;
};

// Turns the atoms into the bytes of a file, one after the other with no gaps, so each offset
// follows from the sizes before it.
std::vector<std::uint8_t> Build(const std::vector<Atom>& atoms)
{
    std::vector<std::uint8_t> out;
    // Writes the highest byte first, the order MP4 uses for its numbers.
    const auto put = [&](std::uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (const Atom& a : atoms) {
        const std::size_t header = a.large ? 16 : 8;
        // With -1 the header is counted in, as MP4 sizes do: 24 bytes held give a size of 32, or
        // 40 with a 64-bit size field.
        const std::uint64_t size = a.declared < 0 ? header + a.held : static_cast<std::uint64_t>(a.declared);
        // A size of 1 in the 32-bit field says that the real size follows the type in 8 bytes,
        // which makes the header 16 bytes long.
        put(a.large ? 1 : size, 4);
        out.insert(out.end(), a.type, a.type + 4);
        if (a.large)
            put(size, 8);
        out.insert(out.end(), a.held, 0xAB);
    }
    return out;
}

// The offsets count from the start of the file. The media range covers the data without its
// header, while indexStart is where the index atom's header begins, or -1 without one.
struct Layout {
    const char* label;
    std::vector<Atom> atoms;
    std::size_t trailing;  // bytes of a header cut short after the atoms
    Damage damage;
    std::int64_t mediaStart, mediaEnd, indexStart;
    bool indexFirst;
};

TEST(Diagnose, AtomLayouts)
{
    // In the first row ftyp takes 8 + 24 = 32 bytes, the mdat header ends at 40, its data at 140,
    // and moov starts there. Where the media is cut its end is the end of the file, whatever size
    // was declared. An unknown type ends the walk, so an mdat behind it is not found. The strange
    // type is written as two literals because "\x02ab" would take a and b as further hex digits.
    const Layout layouts[] = {
        {"moov last, whole", {{"ftyp", -1, 24}, {"mdat", -1, 100}, {"moov", -1, 50}}, 0, Damage::kNone, 40, 140, 140,
         false},
        {"moov first, whole", {{"ftyp", -1, 24}, {"moov", -1, 50}, {"mdat", -1, 100}}, 0, Damage::kNone, 98, 198, 32,
         true},
        {"index missing, media whole", {{"ftyp", -1, 24}, {"free", -1, 0}, {"mdat", -1, 100}}, 0,
         Damage::kIndexMissing, 48, 148, -1, false},
        {"index missing, media cut", {{"ftyp", -1, 24}, {"mdat", 5000, 100}}, 0, Damage::kIndexMissing, 40, 140, -1,
         false},
        {"index missing, media to the end", {{"ftyp", -1, 24}, {"mdat", 0, 100}}, 0, Damage::kIndexMissing, 40, 140,
         -1, false},
        {"index missing, half a header after", {{"ftyp", -1, 24}, {"mdat", -1, 100}}, 5, Damage::kIndexMissing, 40,
         140, -1, false},
        {"index cut", {{"ftyp", -1, 24}, {"mdat", -1, 100}, {"moov", 900, 50}}, 0, Damage::kIndexCut, 40, 140, 140,
         false},
        {"index with a 64-bit size past the end", {{"ftyp", -1, 24}, {"mdat", -1, 100}, {"moov", 1ll << 40, 0, true}}, 0,
         Damage::kIndexCut, 40, 140, 140, false},
        {"media cut after the index", {{"ftyp", -1, 24}, {"moov", -1, 50}, {"mdat", 9000, 100}}, 0, Damage::kMediaCut,
         98, 198, 32, true},
        {"64-bit media size, whole", {{"ftyp", -1, 24}, {"mdat", -1, 100, true}, {"moov", -1, 10}}, 0, Damage::kNone,
         48, 148, 148, false},
        {"64-bit media size, cut", {{"ftyp", -1, 24}, {"mdat", 1ll << 33, 100, true}}, 0, Damage::kIndexMissing, 48,
         148, -1, false},
        {"no media data", {{"ftyp", -1, 24}, {"moov", -1, 50}}, 0, Damage::kNoMediaData, 0, 0, 32, true},
        {"index first and cut: no media data", {{"ftyp", -1, 24}, {"moov", 4000, 50}}, 0, Damage::kNoMediaData, 0, 0,
         32, true},
        {"only the media header", {{"ftyp", -1, 24}, {"mdat", 5000, 0}}, 0, Damage::kIndexMissing, 40, 40, -1, false},
        {"an atom smaller than its header", {{"ftyp", 4, 24}}, 0, Damage::kNotMp4, 0, 0, -1, false},
        {"nothing", {}, 0, Damage::kNotMp4, 0, 0, -1, false},
        {"text that reads as a header", {{"This", -1, 30}}, 0, Damage::kNotMp4, 0, 0, -1, false},
        {"a strange atom after a known one", {{"ftyp", -1, 24}, {"\x01\x02" "ab", -1, 10}, {"mdat", -1, 10}}, 0,
         Damage::kNoMediaData, 0, 0, -1, false},
        {"less than a header", {}, 7, Damage::kNotMp4, 0, 0, -1, false},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.label);
        std::vector<std::uint8_t> bytes = Build(l.atoms);
        // Added before the source is given the pointer, as growing the vector may move its bytes.
        bytes.insert(bytes.end(), l.trailing, 0);
        MemoryByteSource source(bytes.data(), bytes.size());
        const Diagnosis d = repair::Diagnose(source);
        EXPECT_EQ(d.damage, l.damage);
        EXPECT_EQ(d.fileSize, static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(d.mediaStart, l.mediaStart);
        EXPECT_EQ(d.mediaEnd, l.mediaEnd);
        EXPECT_EQ(d.indexStart, l.indexStart);
        // Without an index there is no order to compare, so indexFirst is left unchecked.
        if (l.indexStart >= 0) {
            EXPECT_EQ(d.indexFirst, l.indexFirst);
        }
        // Only the three damages that come from a recording ending early count as cut; a file
        // without media data or one that is no MP4 does not, though both still have a text.
        EXPECT_EQ(d.Cut(), l.damage == Damage::kIndexMissing || l.damage == Damage::kIndexCut ||
                               l.damage == Damage::kMediaCut);
        EXPECT_EQ(repair::DamageText(d).empty(), l.damage == Damage::kNone);
    }
}

// Only the damage is set and the offsets keep their initial values, so these sentences must depend
// on the kind of damage alone.
TEST(Diagnose, TextNamesWhatTheCutTook)
{
    Diagnosis d;
    d.damage = Damage::kIndexMissing;
    EXPECT_EQ(repair::DamageText(d), "The recording was cut off before the camera finished it: its index is missing.");
    d.damage = Damage::kIndexCut;
    EXPECT_EQ(repair::DamageText(d), "The recording was cut off before the camera finished it: its index is cut short.");
    d.damage = Damage::kMediaCut;
    EXPECT_EQ(repair::DamageText(d),
              "The recording was cut off before the camera finished it: its media data is cut short.");
}

const std::string kFixtures = ORVANA_FIXTURES_DIR;

TEST(Diagnose, FixtureRecordings)
{
    // A transport stream and a file that does not exist both give kNotMp4: the diagnosis by path
    // reports a failed open as a result like the others.
    const struct {
        const char* name;
        Damage damage;
    } cases[] = {
        {"drive_moov_last.mp4", Damage::kNone},
        {"drive_moov_first.mp4", Damage::kNone},
        {"other_size.mp4", Damage::kNone},
        {"cut_short.mp4", Damage::kIndexCut},
        {"cut_in_video.mp4", Damage::kIndexMissing},
        {"cut_in_audio.mp4", Damage::kIndexMissing},
        {"cut_after_mdat_header.mp4", Damage::kIndexMissing},
        {"cut_garbage.mp4", Damage::kIndexMissing},
        {"cut_in_moov.mp4", Damage::kIndexCut},
        {"cut_in_fram.mp4", Damage::kIndexCut},
        {"not_a_stream.ts", Damage::kNotMp4},
        {"drive.ts", Damage::kNotMp4},
        {"no_such_file.mp4", Damage::kNotMp4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Diagnosis d = repair::Diagnose(kFixtures + "/" + c.name);
        EXPECT_EQ(d.damage, c.damage);
        // A file that is no MP4 has no media range to check. In the others the data starts behind
        // an atom header of at least 8 bytes and cannot end past the file.
        if (c.damage != Damage::kNotMp4) {
            EXPECT_GE(d.mediaStart, 8);
            EXPECT_LE(d.mediaEnd, d.fileSize);
        }
    }
    // The cut in the index leaves the media data whole: it ends where the
    // index starts.
    const Diagnosis inMoov = repair::Diagnose(kFixtures + "/cut_in_moov.mp4");
    EXPECT_EQ(inMoov.mediaEnd, inMoov.indexStart);
    EXPECT_FALSE(inMoov.indexFirst);
    const Diagnosis inVideo = repair::Diagnose(kFixtures + "/cut_in_video.mp4");
    // With the cut inside the media there is nothing after it, so what is left of the data runs to
    // the end of the file.
    EXPECT_EQ(inVideo.mediaEnd, inVideo.fileSize);
}

}  // namespace
