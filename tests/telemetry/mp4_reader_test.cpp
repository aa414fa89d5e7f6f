/*
 * Checks LocateGPSText and ReadFramRecords on MP4 files assembled in memory, mostly damaged or
 * unusual ones. Two tables pair a built file with its expected result, and small helpers wrap each
 * file in a MemoryByteSource and run one call on it. The later tests follow the two-step use of
 * ReadFramRecords: a call with a null buffer counts, then a call with a buffer and a capacity
 * reads. GuardedBuffer shows whether that second call writes too far, while two hand-made sources
 * deliver less than their size promises or fail at a chosen byte.
 */
#include "telemetry/mp4_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mp4_builder.h"
#include "telemetry/byte_source.h"

namespace {

using namespace mp4;

// Stands for "the size of the file" in the expectation column.
constexpr std::int64_t kWholeFile = -1000;

// Takes 16 bytes, so in the tables below the atom after it starts at offset 16 and its type at
// offset 20.
const Bytes kFtyp = Atom("ftyp", Bytes{'i', 's', 'o', 'm', 0, 0, 0, 0});

std::int64_t Locate(const Bytes& file)
{
    MemoryByteSource s(file.data(), file.size());
    return LocateGPSText(s);
}

std::int32_t Count(const Bytes& file)
{
    MemoryByteSource s(file.data(), file.size());
    return ReadFramRecords(s, nullptr, 0);
}

std::vector<GPSRecord> ReadAll(const Bytes& file, std::int32_t capacity, std::int32_t* result)
{
    // At least one element is allocated, so data() is not null even for a capacity of 0; a null
    // buffer would turn the reading call into a counting call.
    std::vector<GPSRecord> records(capacity > 0 ? static_cast<std::size_t>(capacity) : 1);
    MemoryByteSource s(file.data(), file.size());
    *result = ReadFramRecords(s, records.data(), capacity);
    return records;
}

// One row of the table: expected is an absolute position, -1 for a refused file, or kWholeFile,
// which the test replaces by the size of that row's file.
struct LocateCase {
    std::string name;
    Bytes file;
    std::int64_t expected;
};

std::vector<LocateCase> LocateCases()
{
    // The NMEA text sits inside the payload, which the walk steps over by size. A search through
    // the bytes would stop there instead of reaching the end of the file.
    const Bytes mdat = Atom("mdat", Cat({Zeros(20), Text("$GPRMC,120000,A"), Zeros(5)}));
    // Positions count from the start of the file. "$GP" in place of a type gives the position of
    // the text, 16 + 4 = 20, and a free atom of size 0 gives the position behind its header, 16 +
    // 8 = 24. The atom one byte too long starts at 16 and declares 17, so it ends at 33 in a file
    // of 32. The size (1 << 32) + 24 catches a reader that drops the high word: 24 alone would end
    // exactly at the end of the file and be accepted.
    std::vector<LocateCase> cases = {
        {"chain ends at the end of the file", Cat({kFtyp, mdat, Moov({Atom("fram", RecordBytes(2))})}),
         kWholeFile},
        {"chain without any $GP text", Cat({kFtyp, Atom("free", Zeros(30))}), kWholeFile},
        {"one empty atom of 8 bytes", Header(8, "free"), 8},
        {"$GP where a type is expected", Cat({kFtyp, Be32(0x2c2c2c2c), Text("$GPRMC,1")}), 20},
        {"$GP at the start, fourth byte not examined", Cat({Be32(7), Text("$GP"), Zeros(9)}), 4},
        {"$G and another letter is no NMEA text", Cat({kFtyp, Be32(100), Text("$GQR")}), -1},
        {"mdat of size 0 was never closed", Cat({kFtyp, Header(0, "mdat"), Zeros(40)}), -1},
        {"free of size 0 ends the walk behind its type", Cat({kFtyp, Header(0, "free"), Zeros(40)}), 24},
        {"size 0 at the very start", Cat({Header(0, "skip"), Zeros(3)}), 8},
        {"atom one byte past the end", Cat({kFtyp, Header(9 + 8, "free"), Zeros(8)}), -1},
        {"atom of 4 GiB in a small file", Cat({kFtyp, Header(0xffffffffu, "mdat"), Zeros(8)}), -1},
        {"64-bit size walked big-endian", Cat({kFtyp, Atom64("mdat", Zeros(100)), Atom("moov", Zeros(4))}),
         kWholeFile},
        {"64-bit size of an empty atom", Cat({kFtyp, Header64(16, "mdat")}), kWholeFile},
        {"64-bit size with a high word past the end", Cat({kFtyp, Header64((1ull << 32) + 24, "mdat"), Zeros(8)}),
         -1},
        {"64-bit size 2^63", Cat({kFtyp, Header64(1ull << 63, "mdat"), Zeros(8)}), -1},
        {"64-bit size 2^64-1", Cat({kFtyp, Header64(~0ull, "mdat"), Zeros(8)}), -1},
        {"64-bit size 2^63-1", Cat({kFtyp, Header64((1ull << 63) - 1, "mdat"), Zeros(8)}), -1},
        {"64-bit size 0", Cat({kFtyp, Header64(0, "mdat"), Zeros(32)}), -1},
        {"64-bit size 8", Cat({kFtyp, Header64(8, "mdat"), Zeros(32)}), -1},
        {"64-bit size 15", Cat({kFtyp, Header64(15, "mdat"), Zeros(32)}), -1},
        {"64-bit size cut short", Cat({kFtyp, Header(1, "mdat"), Zeros(4)}), -1},
        {"header cut after the size", Cat({kFtyp, Be32(8)}), -1},
        {"header cut inside the type", Cat({kFtyp, Be32(8), Text("fr")}), -1},
        {"header cut inside the size", Cat({kFtyp, Zeros(2)}), -1},
        {"file of 7 bytes", Zeros(7), -1},
        {"empty file", Bytes{}, -1},
    };
    // Sizes that count less than their own header, first and later atoms.
    for (std::uint32_t size = 2; size <= 7; ++size) {
        // Sizes 0 and 1 have rows of their own above, and 8 is the smallest size that covers the
        // header, which leaves 2 to 7.
        cases.push_back({"top-level size " + std::to_string(size) + " first", Cat({Header(size, "free"), Zeros(16)}),
                         -1});
        cases.push_back(
            {"top-level size " + std::to_string(size) + " later", Cat({kFtyp, Header(size, "free"), Zeros(16)}), -1});
    }
    return cases;
}

TEST(TelemetryMp4Locate, Table)
{
    for (const LocateCase& c : LocateCases()) {
        // The marker is resolved here because the size is known only once the row's file has been
        // built.
        std::int64_t expected = c.expected == kWholeFile ? static_cast<std::int64_t>(c.file.size()) : c.expected;
        EXPECT_EQ(Locate(c.file), expected) << c.name;
    }
}

// One row for ReadFramRecords: -1 means that the walk was refused or found no "fram" where it
// looks, while 0 means that "fram" was found but gave no whole record.
struct FramCase {
    std::string name;
    Bytes file;
    std::int32_t expected;
};

std::vector<FramCase> FramCases()
{
    const Bytes fram3 = Atom("fram", RecordBytes(3));
    // Five units of 40 bytes; the rows below also use one and two units, to check that the walk
    // gets past "gxyz" to the atom behind it.
    const Bytes gxyz = Atom("gxyz", Zeros(40 * 5));
    // Each level has its own rules. Size 1 announces a 64-bit size at the top level, but inside
    // moov it is refused. The size of "fram" is a limit and not a promise: the capped row declares
    // 1000 records but has 2 * 88 + 87 = 263 bytes, which hold 2 whole ones. A "fram" of size 0
    // gives 0 even though a record follows it. In the row cut inside udta, the walk leaves "cprt"
    // and meets a header of just 6 bytes.
    std::vector<FramCase> cases = {
        {"moov after mdat", Cat({kFtyp, Atom("mdat", Zeros(64)), Moov({fram3})}), 3},
        {"moov before mdat", Cat({kFtyp, Moov({fram3}), Atom("mdat", Zeros(64))}), 3},
        {"180 records", Cat({kFtyp, Moov({Atom("fram", RecordBytes(180))})}), 180},
        {"gxyz then fram", Cat({Moov({gxyz, fram3})}), 3},
        {"one gxyz record", Cat({Moov({Atom("gxyz", Zeros(40)), fram3})}), 3},
        {"gxyz with no fram", Cat({kFtyp, Moov({gxyz})}), -1},
        {"gxyz stepping exactly to the end", Cat({Moov({Atom("gxyz", Zeros(40 * 2))})}), -1},
        {"gxyz declared past the end", Cat({Moov({Header(8 + 40 * 1000, "gxyz"), Zeros(40)})}), -1},
        {"gxyz of 4 GiB", Cat({Moov({Header(0xffffffffu, "gxyz"), Zeros(40)})}), -1},
        {"other udta child before fram", Cat({Moov({Atom("cprt", Zeros(13)), fram3})}), 3},
        {"other moov child before udta", Cat({Atom("moov", Cat({Atom("mvhd", Zeros(100)), Atom("udta", fram3)}))}),
         3},
        {"64-bit atom before moov", Cat({kFtyp, Atom64("mdat", Zeros(50)), Moov({fram3})}), 3},
        {"64-bit size absurd", Cat({kFtyp, Header64(~0ull, "mdat"), Moov({fram3})}), -1},
        {"64-bit size 2^63", Cat({kFtyp, Header64(1ull << 63, "mdat"), Moov({fram3})}), -1},
        {"64-bit size below its header", Cat({kFtyp, Header64(15, "mdat"), Moov({fram3})}), -1},
        {"64-bit size cut short", Cat({kFtyp, Header(1, "mdat"), Zeros(3)}), -1},
        {"size 0 at the top ends the walk", Cat({kFtyp, Header(0, "mdat"), Moov({fram3})}), -1},
        {"size 0 inside moov", Cat({Atom("moov", Cat({Header(0, "mvhd"), Atom("udta", fram3)}))}), -1},
        {"size 1 inside moov is not a 64-bit size",
         Cat({Atom("moov", Cat({Header64(24, "mvhd"), Zeros(8), Atom("udta", fram3)}))}), -1},
        {"size 0 inside udta", Cat({Moov({Header(0, "cprt"), fram3})}), -1},
        {"udta child past the end", Cat({Moov({Header(1000, "cprt"), fram3})}), -1},
        {"udta outside moov is not looked into", Cat({kFtyp, Atom("udta", fram3)}), -1},
        {"moov without udta", Cat({kFtyp, Atom("moov", Atom("mvhd", Zeros(20)))}), -1},
        {"fram at the top level", Cat({kFtyp, fram3}), -1},
        // The descent never climbs back: atoms after "moov" are read as its
        // children, whatever size "moov" declared.
        {"udta after moov read as its child", Cat({Atom("moov", Atom("mvhd", Zeros(4))), Atom("udta", fram3)}), 3},
        {"fram declared past the end is capped", Cat({Moov({Header(8 + 88 * 1000, "fram"), RecordBytes(2), Zeros(87)})}),
         2},
        {"fram of 4 GiB is capped", Cat({Moov({Header(0xffffffffu, "fram"), RecordBytes(1)})}), 1},
        {"fram with a part record", Cat({Moov({Atom("fram", Cat({RecordBytes(2), Zeros(50)}))})}), 2},
        {"fram of size 0", Cat({Moov({Header(0, "fram"), RecordBytes(1)})}), 0},
        {"fram with an empty payload", Cat({Moov({Header(8, "fram")})}), 0},
        {"header cut inside udta", Cat({Moov({Atom("cprt", Zeros(4))}), Be32(96), Text("fr")}), -1},
        {"file of 7 bytes", Zeros(7), -1},
        {"empty file", Bytes{}, -1},
    };
    for (std::uint32_t size = 2; size <= 7; ++size) {
        const std::string s = std::to_string(size);
        // The same bad size is placed at each depth in turn, with a good "fram" behind it in the
        // first three rows, so a walk that merely skipped the atom could return something other
        // than -1.
        cases.push_back({"top-level size " + s, Cat({kFtyp, Header(size, "free"), Zeros(8), Moov({fram3})}), -1});
        cases.push_back({"moov child size " + s,
                         Cat({Atom("moov", Cat({Header(size, "mvhd"), Zeros(8), Atom("udta", fram3)}))}), -1});
        cases.push_back({"udta child size " + s, Cat({Moov({Header(size, "cprt"), Zeros(8), fram3})}), -1});
        // Without the refusal these two would count 0 and then find "fram".
        cases.push_back({"gxyz size " + s, Cat({Moov({Header(size, "gxyz"), fram3})}), -1});
        cases.push_back({"fram size " + s, Cat({Moov({Header(size, "fram"), RecordBytes(1)})}), -1});
    }
    return cases;
}

TEST(TelemetryMp4Fram, CountingAndReadingCallsAgree)
{
    for (const FramCase& c : FramCases()) {
        EXPECT_EQ(Count(c.file), c.expected) << c.name;
        std::int32_t read = 0;
        // Rows that expect 0 or -1 get room for 4 records, so their result comes from the file and
        // not from a lack of space.
        ReadAll(c.file, c.expected > 0 ? c.expected : 4, &read);
        EXPECT_EQ(read, c.expected) << c.name << " (reading call)";
    }
}

TEST(TelemetryMp4Fram, RecordsAreReadAtThePayloadStartInFileOrder)
{
    const Bytes records = RecordBytes(180);
    // A "gxyz" before and an mdat behind the records make a wrong start or a read too far visible
    // in the comparison.
    const Bytes file = Cat({kFtyp, Moov({Atom("gxyz", Zeros(80)), Atom("fram", records)}), Atom("mdat", Zeros(32))});
    ASSERT_EQ(Count(file), 180);
    std::int32_t read = 0;
    std::vector<GPSRecord> got = ReadAll(file, 180, &read);
    ASSERT_EQ(read, 180);
    EXPECT_EQ(std::memcmp(got.data(), records.data(), records.size()), 0);
    EXPECT_EQ(got[0].latitude, 1000.0);
    // MakeRecord adds the index to 1000 in the latitude, so the last of 180 records has 1000 + 179
    // = 1179.
    EXPECT_EQ(got[179].latitude, 1179.0);
    EXPECT_EQ(got[179].status, 'A');
}

TEST(TelemetryMp4Fram, ReadingCallStopsRightAfterTheRecords)
{
    const Bytes file = Cat({kFtyp, Moov({Atom("fram", RecordBytes(3))}), Atom("mdat", Zeros(64))});
    // The ftyp atom, the moov, udta and fram headers, and three records of 88 bytes: 16 + 24 + 264
    // = 304. The mdat behind them must stay unread.
    const std::int64_t recordsEnd = static_cast<std::int64_t>(kFtyp.size()) + 8 + 8 + 8 + 3 * 88;
    MemoryByteSource s(file.data(), file.size());
    GPSRecord buf[3];
    ASSERT_EQ(ReadFramRecords(s, buf, 3), 3);
    EXPECT_EQ(s.Tell(), recordsEnd);
}

// Room for `capacity` records plus one guard record that must stay intact.
struct GuardedBuffer {
    // The extra element at the back is the guard. Tests must pass the capacity they asked for, not
    // records.size(), or the guard would count as room.
    explicit GuardedBuffer(std::int32_t capacity) : records(static_cast<std::size_t>(capacity) + 1)
    {
        // The pattern also fills the real slots, so a slot that was never written does not look
        // like a zeroed record.
        std::memset(records.data(), 0xAB, records.size() * sizeof(GPSRecord));
    }
    bool GuardIntact() const
    {
        // Compared byte by byte, so even a write of a single byte into the guard, padding
        // included, is noticed.
        const auto* b = reinterpret_cast<const std::uint8_t*>(&records.back());
        for (std::size_t i = 0; i < sizeof(GPSRecord); ++i)
            if (b[i] != 0xAB)
                return false;
        return true;
    }
    std::vector<GPSRecord> records;
};

TEST(TelemetryMp4Fram, ReadingCallNeverWritesPastCapacity)
{
    const Bytes file = Cat({kFtyp, Moov({Atom("fram", RecordBytes(10))})});
    ASSERT_EQ(Count(file), 10);
    // Each capacity is below the ten records present, so it alone decides the result. With a
    // buffer that is not null, 0 means no room and gives 0, where the counting call above gave 10.
    for (std::int32_t capacity : {0, 1, 4, 9}) {
        GuardedBuffer buf(capacity);
        MemoryByteSource s(file.data(), file.size());
        EXPECT_EQ(ReadFramRecords(s, buf.records.data(), capacity), capacity) << capacity;
        EXPECT_TRUE(buf.GuardIntact()) << capacity;
        if (capacity > 0) {
            // The last slot in use must hold the matching record: for capacity 4 that is slot 3
            // with latitude 1003.
            EXPECT_EQ(buf.records[static_cast<std::size_t>(capacity) - 1].latitude, 1000.0 + capacity - 1);
        }
    }
    GuardedBuffer none(0);
    MemoryByteSource s(file.data(), file.size());
    // A negative capacity counts as no room; taken as an unsigned number it would be a huge one.
    EXPECT_EQ(ReadFramRecords(s, none.records.data(), -5), 0);
    EXPECT_TRUE(none.GuardIntact());
}

TEST(TelemetryMp4Fram, FileChangedBetweenTheCalls)
{
    const Bytes before = Cat({Moov({Atom("fram", RecordBytes(4))})});
    const Bytes grown = Cat({Moov({Atom("fram", RecordBytes(12))})});
    const std::int32_t count = Count(before);
    ASSERT_EQ(count, 4);
    GuardedBuffer buf(count);
    MemoryByteSource s(grown.data(), grown.size());
    // The file now has 12 records, but the buffer was sized from the earlier count, so the
    // capacity has to win.
    EXPECT_EQ(ReadFramRecords(s, buf.records.data(), count), 4);
    EXPECT_TRUE(buf.GuardIntact());

    // Cut inside the records: only the whole records that were there count.
    Bytes shrunk = grown;
    // Keeps 240 bytes: 24 of headers, two records and 40 bytes of a third. The "fram" header still
    // declares all twelve, so the result must come from what is there.
    shrunk.resize(8 + 8 + 8 + 2 * 88 + 40);
    GuardedBuffer buf2(12);
    MemoryByteSource s2(shrunk.data(), shrunk.size());
    EXPECT_EQ(ReadFramRecords(s2, buf2.records.data(), 12), 2);
    EXPECT_TRUE(buf2.GuardIntact());
}

// A source whose size says more than it delivers, as a file cut while the
// walk runs.
class ShrinkingSource : public ByteSource {
public:
    // Keeps a reference to the bytes, so they must outlive the source. The deliverable length must
    // not exceed their size, since Read copies up to it without another check.
    ShrinkingSource(const Bytes& bytes, std::size_t deliverable) : bytes_(bytes), limit_(deliverable) {}
    std::size_t Read(void* dst, std::size_t n) override
    {
        // Also protects the subtraction below: with the position past the limit, the unsigned
        // difference would wrap to a huge length.
        if (pos_ >= static_cast<std::int64_t>(limit_))
            return 0;
        std::size_t k = std::min(n, limit_ - static_cast<std::size_t>(pos_));
        std::memcpy(dst, bytes_.data() + pos_, k);
        pos_ += static_cast<std::int64_t>(k);
        return k;
    }
    // The comma expression moves the position only when p is not negative, and then yields true; a
    // refused seek leaves the position alone. Positions past the end are accepted.
    bool Seek(std::int64_t p) override { return p >= 0 && (pos_ = p, true); }
    std::int64_t Tell() const override { return pos_; }
    // Reports the full length, not the limit, so a walk that plans by size runs into the short
    // read.
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }

private:
    const Bytes& bytes_;
    std::size_t limit_;
    std::int64_t pos_ = 0;
};

TEST(TelemetryMp4Fram, RecordsCutWhileReadingAreNotCounted)
{
    const Bytes file = Cat({Moov({Atom("fram", RecordBytes(6))})});
    // Delivers 24 bytes of headers, three records and 10 bytes of the fourth, while the size still
    // promises six records.
    ShrinkingSource s(file, 24 + 3 * 88 + 10);
    GuardedBuffer buf(6);
    EXPECT_EQ(ReadFramRecords(s, buf.records.data(), 6), 3);
    EXPECT_TRUE(buf.GuardIntact());
}

// The bytes in memory until `failAt`: a read that reaches it delivers what
// lies before and fails there, as a card going bad from one block on.
class FailingByteSource final : public ByteSource {
public:
    // Holds a reference like ShrinkingSource, so the bytes must outlive it. A failAt equal to
    // their size means that no read fails.
    FailingByteSource(const Bytes& bytes, std::int64_t failAt) : bytes_(bytes), failAt_(failAt) {}
    std::size_t Read(void* dst, std::size_t n) override
    {
        const auto size = static_cast<std::int64_t>(bytes_.size());
        const std::int64_t stop = std::min(failAt_, size);
        // Comparing first keeps the difference positive before it becomes unsigned; at or past the
        // stop nothing is delivered.
        std::size_t k = pos_ < stop ? std::min(n, static_cast<std::size_t>(stop - pos_)) : 0;
        if (k > 0)
            std::memcpy(dst, bytes_.data() + pos_, k);
        pos_ += static_cast<std::int64_t>(k);
        // Four conditions make a failure: the read came up short, it reached failAt_, failAt_ lies
        // inside the data, and no failure was noted before. The third separates a failure from the
        // plain end of the file. What is stored is the position of the read, so after a seek
        // beyond failAt_ it is larger than failAt_.
        if (k < n && pos_ >= failAt_ && failAt_ < size && failedAt_ < 0)
            failedAt_ = pos_;
        return k;
    }
    bool Seek(std::int64_t p) override { return p >= 0 && (pos_ = p, true); }
    std::int64_t Tell() const override { return pos_; }
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    // Stays -1 until a read fails and then keeps the first position, since Seek does not clear it.
    std::int64_t FailedAt() const override { return failedAt_; }

private:
    const Bytes& bytes_;
    std::int64_t failAt_;
    std::int64_t pos_ = 0;
    std::int64_t failedAt_ = -1;
};

// A read that fails is told apart from the end of the file, wherever it
// lies: only the bytes a walk reads can fail it (a payload it seeks over
// cannot, the next header can), and the records before a failure inside
// "fram" are kept.
TEST(TelemetryMp4ReadError, WhereTheFailureLies)
{
    const Bytes mdat = Atom("mdat", Zeros(300));
    // Used for its length alone, to step over two headers of 8 bytes.
    const Bytes udtaHead = Zeros(16);  // moov and udta headers
    const Bytes file = Cat({kFtyp, mdat, Moov({Atom("gxyz", Zeros(80)), Atom("fram", RecordBytes(5))})});
    const auto moovAt = static_cast<std::int64_t>(kFtyp.size() + mdat.size());
    // With these payloads moov starts at 16 + 308 = 324, "fram" at 324 + 16 + 88 = 428, and its
    // records at 436.
    const std::int64_t framAt = moovAt + static_cast<std::int64_t>(udtaHead.size()) + 8 + 80;
    const std::int64_t recordsAt = framAt + 8;
    struct Row {
        const char* what;
        std::int64_t failAt;
        std::int64_t locate;      // kWholeFile: the file's size
        std::int64_t locateFail;  // where the walk met the failure; -1 none
        std::int32_t count;
        std::int32_t read;
        // Expected from the counting call when that call returns -1, otherwise from the reading
        // call.
        std::int64_t readFail;
    };
    // With failAt 8 the first header is read whole and the walk seeks to 16, so the failure shows
    // at 16. With failAt 100 the mdat payload is stepped over and the next read, at moovAt, fails.
    // LocateGPSText still succeeds when the "fram" header is bad, because it steps over moov as a
    // whole. A failure in the third record leaves the count at 5, as counting does not read the
    // records, but reading keeps just 2.
    const Row rows[] = {
        {"the first byte", 0, -1, 0, -1, -1, 0},
        {"the second header", 8, -1, 16, -1, -1, 16},
        {"inside media data: the next header", 100, -1, moovAt, -1, -1, moovAt},
        {"the moov header", moovAt, -1, moovAt, -1, -1, moovAt},
        {"the fram header", framAt + 2, kWholeFile, -1, -1, -1, framAt + 2},
        {"inside the third record", recordsAt + 2 * 88 + 30, kWholeFile, -1, 5, 2, recordsAt + 2 * 88 + 30},
        {"past the end", static_cast<std::int64_t>(file.size()), kWholeFile, -1, 5, 5, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each call gets a fresh source, because the position and the noted failure would
        // otherwise carry over into the next check.
        FailingByteSource locate(file, r.failAt);
        EXPECT_EQ(LocateGPSText(locate), r.locate == kWholeFile ? static_cast<std::int64_t>(file.size()) : r.locate);
        EXPECT_EQ(locate.FailedAt(), r.locateFail);

        FailingByteSource count(file, r.failAt);
        EXPECT_EQ(ReadFramRecords(count, nullptr, 0), r.count);
        if (r.count < 0) {
            EXPECT_EQ(count.FailedAt(), r.readFail);
            // Without a count there is no size for a buffer, so the reading call is left out for
            // this row.
            continue;
        }
        GuardedBuffer buf(r.count);
        FailingByteSource read(file, r.failAt);
        EXPECT_EQ(ReadFramRecords(read, buf.records.data(), r.count), r.read);
        EXPECT_EQ(read.FailedAt(), r.readFail);
        EXPECT_TRUE(buf.GuardIntact());
    }
}

}  // namespace
