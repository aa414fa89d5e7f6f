// ReadTsGpsRecords over a scripted demuxer: the steps, the diagnostic
// lines, which payloads count and where their records land.

#include "telemetry/ts_reader.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stderr_capture.h"
#include "telemetry/ts_demuxer.h"

namespace {

// With telemetry true by default, a unit written as just a payload belongs to the telemetry
// stream.
struct FakeUnit {
    std::vector<std::uint8_t> payload;
    bool telemetry = true;
};

// Plays back a fixed list of units and logs each operation asked of it.
class FakeDemuxer : public TsDemuxer {
public:
    bool openOk = true;
    bool prepareOk = true;
    // A negative value stands for an unknown duration.
    std::int64_t durationMs = 4321;
    std::vector<FakeUnit> units;
    // Holds Open, Prepare, ReadNext and Close in call order. The duration and error queries are
    // not logged, so tests of the sequence do not depend on them.
    std::vector<std::string> calls;
    // A read of the file fails: at Open when openOk is false, else once
    // the units run out (then ReadNext's false is no end of the file).
    std::int64_t failAt = -1;

    bool Open(const char* path) override
    {
        calls.push_back(std::string("Open ") + path);
        // Rewinding here lets one fake serve a counting call and then a reading call over the same
        // units, as a reopened file would.
        next_ = 0;
        return openOk;
    }
    std::int64_t DurationMs() const override { return durationMs; }
    bool Prepare() override
    {
        calls.push_back("Prepare");
        return prepareOk;
    }
    bool ReadNext(TsAccessUnit* unit) override
    {
        // Logged before the end is checked, so the call that returns false counts too: one unit
        // read to the end gives two entries.
        calls.push_back("ReadNext");
        if (next_ >= units.size())
            return false;
        const FakeUnit& u = units[next_++];
        unit->stream = u.telemetry ? 2 : 0;
        unit->telemetry = u.telemetry;
        // The payload is lent, not copied: it points into units, which must not be changed while a
        // call is using it.
        unit->payload = u.payload.data();
        unit->size = u.payload.size();
        return true;
    }
    void Close() override { calls.push_back("Close"); }
    // Gives -1 while units remain after a good open, and failAt once they run out. With two units
    // and failAt 30000000, the answer is -1 after the first ReadNext and 30000000 after the
    // second. When the open fails, failAt applies at once, whatever units are left.
    std::int64_t ReadErrorAt() const override { return openOk && next_ < units.size() ? -1 : failAt; }
    int LastError() const override
    {
        ++lastErrorAsked;
        return -5;
    }
    // Mutable because the const LastError counts its own calls.
    mutable int lastErrorAsked = 0;

private:
    std::size_t next_ = 0;
};

// A payload of `size` bytes whose every byte tells its unit and offset.
std::vector<std::uint8_t> Payload(int unit, std::size_t size)
{
    std::vector<std::uint8_t> p(size);
    // The sum wraps at 256: unit 7 at offset 40 gives 217 + 40 = 257, stored as 1, while unit 0
    // has 40 there. A record taken from the wrong unit or offset therefore differs.
    for (std::size_t i = 0; i < size; ++i)
        p[i] = static_cast<std::uint8_t>(unit * 31 + i);
    return p;
}

// Includes the final ReadNext that returned false, if the reader got that far.
int CountReads(const std::vector<std::string>& calls)
{
    int n = 0;
    for (const std::string& c : calls)
        n += c == "ReadNext";
    return n;
}

TEST(TsReader, OnlyWhole128BytePayloadsOfTheTelemetryStreamCount)
{
    struct Row {
        std::size_t size;
        bool telemetry;
        bool counted;
    };
    // The sizes sit around the limit: one byte less, one more, none, twice as many, and 88, which
    // is the record without the 40 bytes before it. A payload of 256 must not count as two, and
    // 128 bytes on another stream must not count at all.
    const Row rows[] = {
        {128, true, true}, {127, true, false}, {129, true, false}, {0, true, false},
        {256, true, false}, {128, false, false}, {88, true, false}, {128, true, true},
    };
    FakeDemuxer demuxer;
    std::vector<int> countedUnits;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // The row index seeds the payload. Rows 0 and 7 count, so unit 7 must land in slot 1,
        // right behind unit 0, with no gaps for the units skipped between them.
        demuxer.units.push_back({Payload(static_cast<int>(i), rows[i].size), rows[i].telemetry});
        if (rows[i].counted)
            countedUnits.push_back(static_cast<int>(i));
    }

    std::int32_t duration = 0;
    EXPECT_EQ(ReadTsGpsRecords(demuxer, "a.ts", nullptr, 0, &duration), 2);

    // One slot more than needed, so that a stray write shows.
    std::vector<GPSRecord> records(3);
    std::memset(records.data(), 0xEE, records.size() * sizeof(GPSRecord));
    ASSERT_EQ(ReadTsGpsRecords(demuxer, "a.ts", records.data(), 3, &duration), 2);
    for (std::size_t k = 0; k < countedUnits.size(); ++k) {
        const std::vector<std::uint8_t> p = Payload(countedUnits[k], 128);
        // The record is the payload's bytes from 40 on, taken over unchanged.
        EXPECT_EQ(std::memcmp(&records[k], p.data() + 40, sizeof(GPSRecord)), 0) << "record " << k;
    }
    const std::vector<std::uint8_t> untouched(sizeof(GPSRecord), 0xEE);
    EXPECT_EQ(std::memcmp(&records[2], untouched.data(), sizeof(GPSRecord)), 0);
}

TEST(TsReader, StepsAndLinesOfASuccessfulCall)
{
    FakeDemuxer demuxer;
    demuxer.units.push_back({Payload(1, 128)});
    std::int32_t duration = -7;
    StderrCapture err;
    EXPECT_EQ(ReadTsGpsRecords(demuxer, "/cards/Camera/normal/x.ts", nullptr, 0, &duration), 1);
    EXPECT_EQ(err.Text(), "Open File: \"/cards/Camera/normal/x.ts\" \r\n");
    EXPECT_EQ(duration, 4321);
    // One unit takes two reads, since only the second tells the reader that the stream has ended;
    // Close comes after that.
    EXPECT_EQ(demuxer.calls,
              (std::vector<std::string>{"Open /cards/Camera/normal/x.ts", "Prepare", "ReadNext", "ReadNext", "Close"}));
}

TEST(TsReader, OpenFailureWritesInitFailedAndLeavesTheDuration)
{
    FakeDemuxer demuxer;
    demuxer.openOk = false;
    // A countable unit is waiting, so a result of 0 can come only from the failed open.
    demuxer.units.push_back({Payload(1, 128)});
    std::int32_t duration = 99;
    GPSRecord record{};
    // The null buffer makes a counting call, the other a reading call; both must fail alike.
    for (GPSRecord* buffer : {static_cast<GPSRecord*>(nullptr), &record}) {
        demuxer.calls.clear();
        StderrCapture err;
        EXPECT_EQ(ReadTsGpsRecords(demuxer, "text.ts", buffer, 1, &duration), 0);
        EXPECT_EQ(err.Text(), "Open File: \"text.ts\" \r\nInit Failed!\n");
        EXPECT_EQ(duration, 99);
        // After a failed open the reader goes no further with the demuxer, and that includes
        // Close.
        EXPECT_EQ(demuxer.calls, (std::vector<std::string>{"Open text.ts"}));
    }
}

TEST(TsReader, NullPathIsRefusedLikeAnUnopenableFile)
{
    FakeDemuxer demuxer;
    std::int32_t duration = 5;
    StderrCapture err;
    EXPECT_EQ(ReadTsGpsRecords(demuxer, nullptr, nullptr, 0, &duration), 0);
    EXPECT_EQ(err.Text(), "Open File: \"\" \r\nInit Failed!\n");
    // The null path never reaches the demuxer, yet the lines match those of a failed open, with an
    // empty name.
    EXPECT_TRUE(demuxer.calls.empty());
    EXPECT_EQ(duration, 5);
}

TEST(TsReader, PrepareFailureAsksTheErrorOnceClosesAndStaysQuiet)
{
    FakeDemuxer demuxer;
    demuxer.prepareOk = false;
    demuxer.units.push_back({Payload(1, 128)});
    std::int32_t duration = 0;
    StderrCapture err;
    EXPECT_EQ(ReadTsGpsRecords(demuxer, "p.ts", nullptr, 0, &duration), 0);
    EXPECT_EQ(err.Text(), "Open File: \"p.ts\" \r\n");
    EXPECT_EQ(demuxer.lastErrorAsked, 1);
    EXPECT_EQ(duration, 4321) << "the duration is stored before preparing";
    // Unlike a failed open, a failed Prepare is followed by Close, because the file was already
    // open by then.
    EXPECT_EQ(demuxer.calls, (std::vector<std::string>{"Open p.ts", "Prepare", "Close"}));
}

TEST(TsReader, DurationIsWrittenOnlyWhenKnownAndSaturates)
{
    struct Row {
        std::int64_t reported;
        std::int32_t expected;
    };
    // A negative duration leaves the caller's 77 in place, while 0 is a known value and is stored.
    // One past INT_MAX is held at INT_MAX instead of wrapping to a negative number.
    const Row rows[] = {
        {-1, 77}, {0, 0}, {150189, 150189}, {INT_MAX, INT_MAX}, {std::int64_t{INT_MAX} + 1, INT_MAX},
    };
    for (const Row& r : rows) {
        FakeDemuxer demuxer;
        demuxer.durationMs = r.reported;
        std::int32_t duration = 77;
        ReadTsGpsRecords(demuxer, "d.ts", nullptr, 0, &duration);
        EXPECT_EQ(duration, r.expected) << r.reported;
        // A null duration argument is not written through.
        EXPECT_EQ(ReadTsGpsRecords(demuxer, "d.ts", nullptr, 0, nullptr), 0);
    }
}

TEST(TsReader, ReadingCallNeverWritesPastItsCapacity)
{
    FakeDemuxer demuxer;
    for (int i = 0; i < 6; ++i)
        demuxer.units.push_back({Payload(i, 128)});
    struct Row {
        std::int32_t capacity;
        std::int32_t read;
    };
    // Capacity 9 stops at the 6 units there are. With a buffer given, 0 and -3 still make a
    // reading call that stores nothing; they do not turn it into a counting call.
    const Row rows[] = {{6, 6}, {9, 6}, {4, 4}, {1, 1}, {0, 0}, {-3, 0}};
    for (const Row& r : rows) {
        std::vector<GPSRecord> records(8);
        std::memset(records.data(), 0xEE, records.size() * sizeof(GPSRecord));
        demuxer.calls.clear();
        EXPECT_EQ(ReadTsGpsRecords(demuxer, "g.ts", records.data(), r.capacity, nullptr), r.read) << r.capacity;
        // Looking at the first byte is enough: the records of units 0 to 5 start with 40, 71, 102,
        // 133, 164 and 195, none of which is the fill value 0xEE.
        for (std::size_t k = static_cast<std::size_t>(r.read); k < records.size(); ++k)
            EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&records[k])[0], 0xEE) << r.capacity << " slot " << k;
        // A full buffer ends the reading: nothing more is asked of the file.
        if (r.capacity >= 0 && r.capacity < 6) {
            // The reader must stop as soon as the last slot is filled, without one more read to
            // look for the end; a capacity of 0 means no read at all.
            EXPECT_EQ(CountReads(demuxer.calls), r.capacity) << r.capacity;
        }
        EXPECT_EQ(demuxer.calls.back(), "Close");
    }
    // Counting is not bounded by a capacity.
    EXPECT_EQ(ReadTsGpsRecords(demuxer, "g.ts", nullptr, 2, nullptr), 6);
}

// The offset of a failed read reaches the caller from every step it can
// happen at; the records before it are counted and read as usual.
TEST(TsReader, AReadErrorIsReportedWithItsOffset)
{
    struct Row {
        const char* what;
        bool openOk;
        std::int64_t failAt;
        std::int32_t count;
        const char* err;
    };
    // A failure during the pass changes neither the count nor the lines, so the offset is the only
    // sign of it. Offset 0 is a real failure position; -1 means there was none.
    const Row rows[] = {
        {"no failure", true, -1, 2, "Open File: \"r.ts\" \r\n"},
        {"during the pass", true, 30000000, 2, "Open File: \"r.ts\" \r\n"},
        {"at the open", false, 0, 0, "Open File: \"r.ts\" \r\nInit Failed!\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FakeDemuxer demuxer;
        demuxer.openOk = r.openOk;
        demuxer.failAt = r.failAt;
        demuxer.units = {{Payload(1, 128)}, {Payload(2, 128)}};
        std::int32_t duration = 0;
        // 77 matches no expected offset, so the check also proves that -1 is written when nothing
        // failed. It is set again before the reading call for the same reason.
        std::int64_t failedAt = 77;
        StderrCapture err;
        EXPECT_EQ(ReadTsGpsRecords(demuxer, "r.ts", nullptr, 0, &duration, &failedAt), r.count);
        EXPECT_EQ(failedAt, r.failAt);
        std::vector<GPSRecord> records(2);
        failedAt = 77;
        EXPECT_EQ(ReadTsGpsRecords(demuxer, "r.ts", records.data(), 2, &duration, &failedAt), r.count);
        EXPECT_EQ(failedAt, r.failAt);
        EXPECT_EQ(err.Text(), std::string(r.err) + r.err);
    }
}

TEST(TsReader, TelemetryRegistrationMark)
{
    struct Row {
        std::uint8_t type;
        std::vector<std::uint8_t> bytes;
        bool match;
    };
    // The first five bytes decide, and whatever follows them is ignored. Four bytes are too few,
    // letters must match in case, and the right bytes under another stream type do not count.
    const Row rows[] = {
        {0x06, {'T', 'C', 'T', 'P', 0xE1}, true},
        {0x06, {'T', 'C', 'T', 'P', 0xE1, 0x01, 0x00, 0x00}, true},
        {0x06, {'T', 'C', 'T', 'P', 0xE2, 0x01, 0x00, 0x00}, false},
        {0x06, {'T', 'C', 'T', 'P'}, false},
        {0x06, {'t', 'c', 't', 'p', 0xE1}, false},
        {0x06, {'T', 'C', 'T', 'Q', 0xE1}, false},
        {0x15, {'T', 'C', 'T', 'P', 0xE1}, false},
        {0x00, {'T', 'C', 'T', 'P', 0xE1}, false},
        {0x06, {}, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsTelemetryRegistration(r.type, r.bytes.data(), r.bytes.size()), r.match)
            << "type " << int(r.type) << ", " << r.bytes.size() << " bytes";
    // The length alone would allow the comparison, so the null pointer has to be refused before
    // any byte is read.
    EXPECT_FALSE(IsTelemetryRegistration(0x06, nullptr, 5));
}

}  // namespace
