// A recording's track read as the folder reader does, on the fixture tool's
// real recordings, and the block cache under the MP4 walkers.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "drives/folder_reader.h"
#include "support/desktop/temp_dir.h"
#include "telemetry/byte_source.h"
#include "telemetry/mp4_reader.h"

namespace {

// Checks one recording's read from end to end, then the pieces below it. The first tests hand
// ReadFolderRecording a folder and a file name and compare the FolderRecording it fills. The cache
// tests run the same calls over a plain in-memory source and over a cached one and demand equal
// answers. The last test builds small MP4 headers in memory, so broken values need no fixture. The
// tests share only the fixture folder below, whose path the build supplies.
const std::string kFixtures = ORVANA_FIXTURES_DIR;

std::vector<char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReadFolderRecording, TheFixturesRecordsAndLengths)
{
    struct Case {
        const char* name;
        // True even where records is 0: no_gps.mp4 counts as read and still has its 5 s length,
        // while missing.mp4 and drive.csv are refused with their figures at zero.
        bool read;
        int records, fixes;
        double seconds;  // the recording's length, within 0.2 s
    } cases[] = {
        {"drive_moov_last.mp4", true, 10, 10, 10},
        {"drive_moov_first.mp4", true, 10, 10, 10},
        {"south_west.mp4", true, 5, 5, 5},
        {"no_fix.mp4", true, 5, 0, 5},
        {"no_gps.mp4", true, 0, 0, 5},
        {"gxyz_only.mp4", true, 0, 0, 5},
        {"midnight.mp4", true, 5, 5, 5},
        {"drive.ts", true, 10, 10, 10},
        {"south_west.ts", true, 5, 5, 5},
        {"no_registration.ts", true, 0, 0, 5},
        {"missing.mp4", false, 0, 0, 0},
        {"drive.csv", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        drives::FolderRecording r;
        EXPECT_EQ(drives::ReadFolderRecording(kFixtures, c.name, &r), c.read) << c.name;
        EXPECT_EQ(r.read, c.read) << c.name;
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.track.figures.records, c.records) << c.name;
        EXPECT_EQ(r.track.figures.fixes, c.fixes) << c.name;
        EXPECT_NEAR(r.track.figures.durationS, c.seconds, 0.2) << c.name;
        // The fixtures drive at 30 to 60 km/h.
        if (c.fixes > 1) {
            EXPECT_GT(r.track.figures.avgKmh, 25.0) << c.name;
            EXPECT_LT(r.track.figures.maxKmh, 65.0) << c.name;
        }
    }
}

// Recordings the camera never finished are marked, whatever the cut took;
// healthy ones, and a transport stream cut short, are not.
TEST(ReadFolderRecording, CutRecordingsAreMarked)
{
    struct Case {
        const char* name;
        bool cut;
    } cases[] = {
        {"cut_in_video.mp4", true},  {"cut_in_audio.mp4", true}, {"cut_after_mdat_header.mp4", true},
        {"cut_in_moov.mp4", true},   {"cut_in_fram.mp4", true},  {"cut_short.mp4", true},
        {"drive_moov_last.mp4", false}, {"drive_moov_first.mp4", false}, {"no_gps.mp4", false},
        {"cut.ts", false},           {"drive.ts", false},
    };
    for (const Case& c : cases) {
        drives::FolderRecording r;
        // The returned value is left unchecked: this test asks only for the cut mark, whether or
        // not the damaged file could be read.
        drives::ReadFolderRecording(kFixtures, c.name, &r);
        EXPECT_EQ(r.cut, c.cut) << c.name;
    }
}

TEST(ReadFolderRecording, WhatIsNoRecordingFileIsRefusedAtOnce)
{
    desktop::TempDir dir("orvana-drive-read");
    const std::string d = dir.Path();
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // reader that opened it like a plain file would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo((d + "/fifo.MP4").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((d + "/fifo.ts").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((d + "/folder.MP4").c_str(), 0700), 0);
    std::fclose(std::fopen((d + "/empty.MP4").c_str(), "w"));
    std::fclose(std::fopen((d + "/empty.ts").c_str(), "w"));
    for (const char* name : {"fifo.MP4", "fifo.ts", "folder.MP4", "empty.MP4", "empty.ts"}) {
        drives::FolderRecording r;
        EXPECT_FALSE(drives::ReadFolderRecording(d, name, &r)) << name;
        EXPECT_FALSE(r.read) << name;
        EXPECT_TRUE(r.track.points.empty()) << name;
    }
}

TEST(ReadFolderRecording, ACancelledReadKeepsNothing)
{
    // Set before the call, so the outcome does not depend on timing. Uncancelled, drive.ts gives
    // 10 records, so the 0 below comes from the cancel.
    std::atomic<bool> cancel{true};
    drives::FolderRecording r;
    EXPECT_FALSE(drives::ReadFolderRecording(kFixtures, "drive.ts", &r, &cancel));
    EXPECT_FALSE(r.read);
    EXPECT_EQ(r.track.figures.records, 0);
}

TEST(CachedByteSource, ReadsAsTheSourceItself)
{
    const std::vector<char> data = Bytes(kFixtures + "/drive_moov_last.mp4");
    ASSERT_GT(data.size(), 10000u);
    MemoryByteSource direct(data.data(), data.size());
    // The cache gets a source of its own: sharing one with the direct reads would let each side
    // move the other's position.
    MemoryByteSource under(data.data(), data.size());
    CachedByteSource cached(under);
    std::mt19937 random(7);
    // Positions reach 3000 bytes past the end, so seeks beyond the data and reads cut off by its
    // end must match as well.
    std::uniform_int_distribution<std::int64_t> at(0, static_cast<std::int64_t>(data.size()) + 3000);
    std::uniform_int_distribution<int> size(0, 3000);
    for (int i = 0; i < 2000; ++i) {
        // Every third read goes on from where the last one stopped; the others jump. Every fifth
        // may be up to 3000 bytes long, the rest stay below 40.
        const std::int64_t position = i % 3 == 0 ? cached.Tell() : at(random);
        const std::size_t n = static_cast<std::size_t>(i % 5 == 0 ? size(random) : size(random) % 40);
        // Both buffers start as zeros, so after a short read the untouched tails compare equal.
        std::vector<char> a(n), b(n);
        ASSERT_TRUE(direct.Seek(position));
        ASSERT_TRUE(cached.Seek(position));
        ASSERT_EQ(direct.Read(a.data(), n), cached.Read(b.data(), n)) << position << "+" << n;
        ASSERT_EQ(a, b) << position << "+" << n;
        ASSERT_EQ(direct.Tell(), cached.Tell());
    }
}

TEST(CachedByteSource, TheWalkersAnswerAsOverTheFile)
{
    for (const char* name : {"drive_moov_last.mp4", "drive_moov_first.mp4", "no_gps.mp4", "gxyz_only.mp4",
                             "cut_short.mp4", "midnight.mp4"}) {
        const std::vector<char> data = Bytes(kFixtures + "/" + name);
        MemoryByteSource plain(data.data(), data.size());
        MemoryByteSource under(data.data(), data.size());
        CachedByteSource cached(under);
        // Called with no buffer and room for 0, for the count alone, which then sizes the two
        // arrays for the second call.
        const std::int32_t count = ReadFramRecords(plain, nullptr, 0);
        EXPECT_EQ(ReadFramRecords(cached, nullptr, 0), count) << name;
        if (count > 0) {
            std::vector<GPSRecord> a(static_cast<std::size_t>(count)), b(a.size());
            EXPECT_EQ(ReadFramRecords(plain, a.data(), count), ReadFramRecords(cached, b.data(), count)) << name;
            EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(GPSRecord)), 0) << name;
        }
        EXPECT_EQ(ReadMovieDurationMs(plain), ReadMovieDurationMs(cached)) << name;
    }
}

TEST(ReadMovieDurationMs, HeadersOfBothVersionsAndBrokenOnes)
{
    // ftyp, then moov holding only mvhd.
    auto movie = [](int version, std::uint32_t timescale, std::uint64_t duration, int cut = 0) {
        std::vector<std::uint8_t> m{0, 0, 0, 16, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 0, 0};
        // Bytes from the version to the duration: version 0 has 4 + 8 + 4 + 4 = 20, version 1 has
        // 4 + 16 + 4 + 8 = 32. With its 8-byte header and the 80 bytes after the duration, mvhd is
        // 108 or 120 bytes, and moov 8 more.
        const std::uint32_t body = version == 1 ? 32 : 20;
        const std::uint32_t mvhd = 8 + body + 80;
        auto be = [&](std::uint64_t v, int bytes) {
            for (int i = bytes - 1; i >= 0; --i)
                m.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        be(8 + mvhd, 4);
        m.insert(m.end(), {'m', 'o', 'o', 'v'});
        be(mvhd, 4);
        m.insert(m.end(), {'m', 'v', 'h', 'd'});
        be(static_cast<std::uint64_t>(version) << 24, 4);
        m.resize(m.size() + (version == 1 ? 16 : 8), 0);  // creation and change times
        be(timescale, 4);
        be(duration, version == 1 ? 8 : 4);
        m.resize(m.size() + 80, 0);
        // Only the bytes are cut; the sizes in the headers still claim the whole. A cut of 100
        // leaves 32 of 132 bytes: ftyp's 16 and the headers of moov and mvhd, with the version and
        // all after it gone.
        m.resize(m.size() - static_cast<std::size_t>(cut));
        return m;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // Duration * 1000 / timescale: 5535000 units at 90000 a second give 61500. The answer is
        // -1 without a complete header, and also for a zero timescale, which cannot be divided by,
        // and for a version 0 duration of all ones.
        std::int64_t ms;
    } cases[] = {
        {"version 0", movie(0, 1000, 60000), 60000},
        {"version 0, 90 kHz", movie(0, 90000, 90000 * 61 + 45000), 61500},
        {"version 1", movie(1, 600, 600ull * 3600 * 10), 36000000},
        {"no timescale", movie(0, 0, 1000), -1},
        {"unknown duration", movie(0, 1000, 0xffffffffu), -1},
        {"cut inside mvhd", movie(0, 1000, 60000, 100), -1},
        {"nothing", {}, -1},
    };
    for (const Case& c : cases) {
        MemoryByteSource source(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(ReadMovieDurationMs(source), c.ms) << c.what;
    }
}

}  // namespace
