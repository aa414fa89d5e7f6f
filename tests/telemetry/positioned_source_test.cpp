// Reads at offsets from memory and from a file: both tell the end of the
// data from a read error in the same way.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/positioned_file.h"
#include "telemetry/positioned_source.h"
#include "temp_file.h"

namespace {

// Byte i is i * 7 + 1 modulo 256, so byte 10 is 71. As 7 is odd, the pattern repeats only after
// 256 bytes, and a read shifted by less than that gives different data.
std::vector<std::uint8_t> Counting(std::size_t n)
{
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

TEST(PositionedSource, MemoryAndFileReadAlike)
{
    const std::vector<std::uint8_t> bytes = Counting(1000);
    TempFile temp(bytes);
    ASSERT_TRUE(temp.ok());
    platform::PositionedFile file;
    ASSERT_TRUE(file.Open(temp.path()));
    const MemoryPositionedSource memory(bytes.data(), bytes.size());

    struct Row {
        const char* what;
        std::int64_t offset;
        std::size_t n;
        std::size_t size;
        bool error;
    };
    // With 1000 bytes, a read of 100 at 900 ends exactly at the end, while one at 950 finds only
    // 50. Reading at or past the end gives size 0 without the error flag; a negative offset sets
    // it.
    const Row rows[] = {
        {"inside", 10, 100, 100, false},
        {"up to the end", 900, 100, 100, false},
        {"over the end: short, no error", 950, 100, 50, false},
        {"at the end", 1000, 10, 0, false},
        {"far past the end", std::int64_t{1} << 40, 10, 0, false},
        {"nothing asked", 5, 0, 0, false},
        {"negative offset", -1, 10, 0, true},
    };
    const FilePositionedSource fromFile(file);
    const PositionedSource* sources[] = {&memory, &fromFile};
    for (const PositionedSource* source : sources) {
        EXPECT_EQ(source->Size(), 1000);
        for (const Row& r : rows) {
            // One byte more than is asked for, filled with a marker: out[got.size] stays a valid
            // index even after a full read.
            std::vector<std::uint8_t> out(r.n + 1, 0xEE);
            const ReadResult got = source->ReadAt(r.offset, out.data(), r.n);
            EXPECT_EQ(got.size, r.size) << r.what;
            EXPECT_EQ(got.error, r.error) << r.what;
            // Without this check, the row at 1 << 40 would form a pointer far outside bytes.
            if (got.size > 0) {
                EXPECT_EQ(std::memcmp(out.data(), bytes.data() + r.offset, got.size), 0) << r.what;
            }
            EXPECT_EQ(out[got.size], 0xEE) << r.what << ": nothing written past what was read";
        }
    }
}

TEST(PositionedSource, AClosedFileIsAnErrorNotAnEmptyFile)
{
    platform::PositionedFile file;
    std::uint8_t b[4];
    // The file was never opened. Size 0 alone would look like the end of the data, so the error
    // flag has to make the difference.
    const ReadResult got = file.ReadAt(0, b, sizeof b);
    EXPECT_EQ(got.size, 0u);
    EXPECT_TRUE(got.error);
    EXPECT_EQ(file.Size(), -1);
}

TEST(PositionedSource, AnEmptyFileIsTheEndNotAnError)
{
    TempFile empty({});
    ASSERT_TRUE(empty.ok());
    platform::PositionedFile file;
    ASSERT_TRUE(file.Open(empty.path()));
    std::uint8_t b[4];
    const ReadResult atEnd = file.ReadAt(0, b, sizeof b);
    EXPECT_EQ(atEnd.size, 0u);
    EXPECT_FALSE(atEnd.error);
}

}  // namespace
