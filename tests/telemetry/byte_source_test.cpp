/*
 * Holds a source in memory and a source on disk to one contract by passing both, filled with the
 * same ten bytes, through CheckSemantics. The remaining tests cover what differs by kind: a memory
 * source without data, and a file source that fails to open or is opened twice. CheckSemantics
 * moves one position along, so its steps depend on their order.
 */
#include "telemetry/byte_source.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "temp_file.h"

namespace {

// Each byte equals its offset, so a value in the buffer tells where it was read from.
const std::vector<std::uint8_t> kTen = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// The walkers rely on these semantics from every kind of source alike.
void CheckSemantics(ByteSource& s)
{
    EXPECT_EQ(s.Size(), 10);
    EXPECT_EQ(s.Tell(), 0);

    std::uint8_t buf[16] = {};
    EXPECT_EQ(s.Read(buf, 4), 4u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[3], 3);
    EXPECT_EQ(s.Tell(), 4);

    ASSERT_TRUE(s.Seek(7));
    EXPECT_EQ(s.Read(buf, 8), 3u) << "a read at the end delivers what is left";
    EXPECT_EQ(buf[0], 7);
    EXPECT_EQ(buf[2], 9);
    EXPECT_EQ(s.Tell(), 10);
    EXPECT_FALSE(s.ReadExact(buf, 1));

    ASSERT_TRUE(s.Seek(5));
    // Reading 5 bytes from offset 5 ends exactly at the size, which still counts as a full read.
    EXPECT_TRUE(s.ReadExact(buf, 5));
    EXPECT_EQ(buf[4], 9);

    ASSERT_TRUE(s.Seek(std::int64_t{1} << 40)) << "positions past the end are allowed, as for files";
    EXPECT_EQ(s.Tell(), std::int64_t{1} << 40);
    EXPECT_EQ(s.Read(buf, 4), 0u);

    EXPECT_FALSE(s.Seek(-1));
    ASSERT_TRUE(s.Seek(0));
    EXPECT_EQ(s.Read(buf, 0), 0u);
    EXPECT_EQ(s.Tell(), 0);
}

TEST(TelemetryByteSource, MemorySourceSemantics)
{
    MemoryByteSource s(kTen.data(), kTen.size());
    CheckSemantics(s);
}

TEST(TelemetryByteSource, FileSourceSemantics)
{
    TempFile file(kTen);
    ASSERT_TRUE(file.ok());
    FileByteSource s;
    ASSERT_TRUE(s.Open(file.path()));
    CheckSemantics(s);
}

TEST(TelemetryByteSource, EmptyMemorySource)
{
    // A null pointer makes the source empty whatever length is passed, so the 5 is not reported.
    MemoryByteSource s(nullptr, 5);
    EXPECT_EQ(s.Size(), 0);
    std::uint8_t b = 0;
    EXPECT_EQ(s.Read(&b, 1), 0u);
}

TEST(TelemetryByteSource, FileOpenFailures)
{
    FileByteSource s;
    EXPECT_FALSE(s.Open(nullptr));
    EXPECT_FALSE(s.Open((testing::TempDir() + "orvana_no_such_file.mp4").c_str()));
    EXPECT_FALSE(s.Open(testing::TempDir().c_str())) << "a folder is not a recording";
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.Size(), -1);
    EXPECT_EQ(s.Tell(), -1);
    std::uint8_t b = 0;
    EXPECT_EQ(s.Read(&b, 1), 0u);
    EXPECT_FALSE(s.Seek(0));
}

TEST(TelemetryByteSource, ReopenStartsAtTheBeginning)
{
    TempFile a(kTen);
    TempFile b(std::vector<std::uint8_t>{42, 43});
    ASSERT_TRUE(a.ok() && b.ok());
    FileByteSource s;
    ASSERT_TRUE(s.Open(a.path()));
    // Leaves the position at 6, past the end of the second file, so a position carried over would
    // show.
    ASSERT_TRUE(s.Seek(6));
    ASSERT_TRUE(s.Open(b.path()));
    EXPECT_EQ(s.Tell(), 0);
    EXPECT_EQ(s.Size(), 2);
    std::uint8_t v = 0;
    EXPECT_TRUE(s.ReadExact(&v, 1));
    EXPECT_EQ(v, 42);
}

}  // namespace
