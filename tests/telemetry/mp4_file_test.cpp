// The path overloads on files on disk, including one past 4 GiB.

#include "telemetry/mp4_reader.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mp4_builder.h"
#include "temp_file.h"

namespace {

using namespace mp4;

// Sixteen bytes, an 8-byte header and 8 of payload, so whatever follows starts at offset 16.
const Bytes kFtyp = Atom("ftyp", Bytes{'i', 's', 'o', 'm', 0, 0, 0, 0});

TEST(TelemetryMp4File, PathOverloadsWalkARealFile)
{
    const Bytes records = RecordBytes(5);
    const Bytes file = Cat({kFtyp, Atom("mdat", Zeros(300)), Moov({Atom("gxyz", Zeros(120)), Atom("fram", records)})});
    TempFile tmp(file);
    ASSERT_TRUE(tmp.ok());

    // A walk that gets through the whole chain returns the position where it ended, here the file
    // size.
    EXPECT_EQ(LocateGPSText(tmp.path()), static_cast<std::int64_t>(file.size()));
    // A null buffer with capacity 0 asks for the count alone, which then sizes the buffer for the
    // second call.
    const std::int32_t count = ReadFramRecords(tmp.path(), nullptr, 0);
    ASSERT_EQ(count, 5);
    std::vector<GPSRecord> got(5);
    EXPECT_EQ(ReadFramRecords(tmp.path(), got.data(), count), 5);
    EXPECT_EQ(std::memcmp(got.data(), records.data(), records.size()), 0);
}

TEST(TelemetryMp4File, RefusedFilesOnDisk)
{
    // An mdat of size 0 is refused by both calls, although 100 bytes follow its header.
    TempFile unclosed(Cat({kFtyp, Header(0, "mdat"), Zeros(100)}));
    // Six bytes end inside the type, before the 8-byte header is complete.
    TempFile tiny(Bytes{0, 0, 0, 8, 'f', 'r'});
    ASSERT_TRUE(unclosed.ok() && tiny.ok());
    EXPECT_EQ(LocateGPSText(unclosed.path()), -1);
    EXPECT_EQ(ReadFramRecords(unclosed.path(), nullptr, 0), -1);
    EXPECT_EQ(LocateGPSText(tiny.path()), -1);
    EXPECT_EQ(ReadFramRecords(tiny.path(), nullptr, 0), -1);
}

TEST(TelemetryMp4File, UnreadablePaths)
{
    const std::string missing = testing::TempDir() + "orvana_missing_recording.mp4";
    // A FIFO without a writer is refused at once, not waited on.
    const std::string fifo = testing::TempDir() + "orvana_fifo_recording.MP4";
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    GPSRecord buf[1];
    for (const char* path : {missing.c_str(), testing::TempDir().c_str(), fifo.c_str(), "/dev/zero",
                             static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(LocateGPSText(path), -1) << (path ? path : "null");
        EXPECT_EQ(ReadFramRecords(path, nullptr, 0), -1) << (path ? path : "null");
        EXPECT_EQ(ReadFramRecords(path, buf, 1), -1) << (path ? path : "null");
        // Starts at a value other than -1, so the check below proves that the call wrote its
        // result.
        std::int64_t failedAt = 5;
        EXPECT_EQ(LocateGPSText(path, &failedAt), -1);
        EXPECT_EQ(failedAt, -1) << (path ? path : "null") << ": refused, no read failed";
    }
    ::unlink(fifo.c_str());
}

// A sparse file of 5 GiB: a 64-bit "mdat" spanning the hole and the
// records behind it, where 32-bit positions would go wrong.
TEST(TelemetryMp4File, FileLargerThan4GiB)
{
    TempFile tmp(Bytes{});
    // The test writes through the descriptor itself, so the path alone would not do.
    ASSERT_NE(tmp.fd(), -1);
    const std::uint64_t mdatSize = (5ull << 30);
    const Bytes head = Cat({kFtyp, Header64(mdatSize, "mdat")});
    const Bytes records = RecordBytes(2);
    const Bytes tail = Moov({Atom("fram", records)});
    // The mdat size counts its own 16-byte header, so the next atom starts at 16 + 5368709120 =
    // 5368709136. Cut to 32 bits that would be 1073741840, inside the hole.
    const off_t tailAt = static_cast<off_t>(kFtyp.size() + mdatSize);
    // Extending the file this way leaves the middle unwritten and reading as zeros. A file system
    // that refuses the length skips the test instead of failing it.
    if (::ftruncate(tmp.fd(), tailAt) != 0)
        GTEST_SKIP() << "no room for a sparse 5 GiB file: " << std::strerror(errno);
    // Just the two ends are written: here 32 bytes, the whole ftyp atom and the 16-byte mdat
    // header.
    ASSERT_EQ(::pwrite(tmp.fd(), head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::pwrite(tmp.fd(), tail.data(), tail.size(), tailAt), static_cast<ssize_t>(tail.size()));

    const std::int64_t fileSize = static_cast<std::int64_t>(tailAt) + static_cast<std::int64_t>(tail.size());
    EXPECT_EQ(LocateGPSText(tmp.path()), fileSize);
    ASSERT_EQ(ReadFramRecords(tmp.path(), nullptr, 0), 2);
    GPSRecord got[2];
    EXPECT_EQ(ReadFramRecords(tmp.path(), got, 2), 2);
    EXPECT_EQ(std::memcmp(got, records.data(), records.size()), 0);
}

}  // namespace
