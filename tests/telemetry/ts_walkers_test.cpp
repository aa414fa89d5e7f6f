// The transport-stream walkers over streams held in memory: the packet
// layout, the program tables (one row per malformed PAT or PMT), the
// duration, and the PES pass (one row per damaged PES), plus what a read
// error does to a pass.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "telemetry/positioned_source.h"
#include "telemetry/ts/packets.h"
#include "telemetry/ts/pes_pass.h"
#include "telemetry/ts/programs.h"
#include "ts_builder.h"

namespace {

using tsb::Bytes;
using tsb::Stream;

// The bytes in memory until `failAt`; a read that reaches it delivers what
// lies before it and reports an error.
class FailingSource final : public PositionedSource {
public:
    FailingSource(const Bytes& bytes, std::int64_t failAt) : memory_(bytes.data(), bytes.size()), failAt_(failAt) {}

    ReadResult ReadAt(std::int64_t offset, void* dst, std::size_t n) const override
    {
        // A read that starts at or past the failing offset delivers nothing. This check also keeps
        // the subtraction below positive, so its cast to an unsigned size cannot wrap.
        if (offset >= failAt_)
            return {0, true};
        const auto room = static_cast<std::size_t>(failAt_ - offset);
        // Clipping the request gives the bytes before the failure first. With failAt_ at 564, a
        // read of 1000 bytes at offset 500 brings 64 bytes and the error flag.
        ReadResult r = memory_.ReadAt(offset, dst, std::min(n, room));
        // The flag needs a request that goes beyond failAt_ and a failAt_ inside the data. With
        // failAt_ equal to the size, a read that starts before the end and runs over it stays an
        // ordinary short read, which is what the "no error" row of the PES tests relies on.
        r.error = n > room && failAt_ < memory_.Size();
        return r;
    }
    std::int64_t Size() const override { return memory_.Size(); }

private:
    MemoryPositionedSource memory_;
    std::int64_t failAt_;
};

// ---------------------------------------------------------------- layout

TEST(TsLayout, StrideAndFirstPacket)
{
    Stream s;
    s.Tables();
    for (int i = 0; i < 4; ++i)
        s.Video(90000 + 3600 * i);
    const Bytes plain = s.bytes();
    // The 77 junk bytes hold no 0x47, and 77 is no multiple of a packet size, so the expected
    // first packet can only come from searching.
    Bytes junkFirst(77, 0x00);
    junkFirst.insert(junkFirst.end(), plain.begin(), plain.end());
    // A stray sync byte before the packets is not followed by another.
    Bytes strayFirst(10, 0x00);
    // A packet starting at byte 3 would need its next sync byte at 191, which is byte 181 of the
    // first real packet. The finder must give up byte 3 and settle on 10, the length of the junk.
    strayFirst[3] = 0x47;
    strayFirst.insert(strayFirst.end(), plain.begin(), plain.end());

    struct Row {
        const char* what;
        Bytes bytes;
        bool found;
        int stride;
        std::int64_t first;
    };
    const Row rows[] = {
        {"188-byte packets", plain, true, 188, 0},
        {"192: a 4-byte prefix", s.Bytes_(192), true, 192, 4},
        {"204: 16 bytes after each packet", s.Bytes_(204), true, 204, 0},
        {"junk before the first packet", junkFirst, true, 188, 77},
        {"a stray sync byte in the junk", strayFirst, true, 188, 10},
        {"a single packet", Bytes(plain.begin(), plain.begin() + 188), true, 188, 0},
        {"less than a packet", Bytes(plain.begin(), plain.begin() + 187), false, 0, 0},
        {"no sync byte", Bytes(1000, 0x00), false, 0, 0},
    };
    for (const Row& r : rows) {
        ts::TsLayout layout;
        // The result is compared with found, so the rows that must be refused are checked here
        // too. Stride and first packet are compared only for rows with a layout.
        ASSERT_EQ(ts::FindTsLayout(r.bytes.data(), r.bytes.size(), &layout), r.found) << r.what;
        if (r.found) {
            EXPECT_EQ(layout.stride, r.stride) << r.what;
            EXPECT_EQ(layout.first, r.first) << r.what;
        }
    }
}

// ---------------------------------------------------------------- program tables

// The bytes of a PAT section listing (program, map PID) pairs.
Bytes PatSection(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& programs)
{
    // The buffer has room for the largest section, as the final size is known only after the
    // length is set. Zeroing it keeps bytes that no setter touches the same from run to run.
    std::uint8_t s[PSI_MAX_SIZE + PSI_HEADER_SIZE] = {};
    pat_init(s);
    psi_set_tableidext(s, 1);
    psi_set_current(s);
    // The length has to be set before the loop: pat_get_program checks each entry against it and
    // returns null for one that lies past the end.
    pat_set_length(s, static_cast<std::uint16_t>(programs.size() * PAT_PROGRAM_SIZE));
    std::uint8_t n = 0;
    for (const auto& [program, pid] : programs) {
        std::uint8_t* p = pat_get_program(s, n++);
        patn_init(p);
        patn_set_program(p, program);
        patn_set_pid(p, pid);
    }
    // The CRC covers everything before it, the length and the entries included, so it is set last.
    psi_set_crc(s);
    // The section length counts the bytes after the 3-byte header. One program gives 5 + 4 + 4 =
    // 13, so 16 bytes are returned.
    return Bytes(s, s + psi_get_length(s) + PSI_HEADER_SIZE);
}

// A section changed after its CRC was set, then given a fresh CRC, so that
// only the change itself is wrong.
Bytes Recrc(Bytes section)
{
    // psi_set_crc finds the place of the CRC from the section's own length field, so that field
    // must still match the size of the vector. The section is taken by value, which leaves the
    // caller's copy as it was.
    psi_set_crc(section.data());
    return section;
}

// The order matters twice. MalformedTables expects the elementary PIDs as video, then telemetry,
// and the row on the last ES_info length counts back from the end of the section to reach the
// telemetry entry.
const std::vector<tsb::Es> kCameraStreams = {{0x1B, tsb::kVideoPid, {}},
                                            {0x06, tsb::kTelemetryPid, tsb::Registration()}};

// The camera's PMT section with `change` applied to its bytes (CRC redone).
template <typename Change>
Bytes ChangedPmt(Change change)
{
    Bytes pmt = Stream::PmtSection(kCameraStreams);
    // The change may alter any byte but must leave a section length that fits the vector, because
    // the CRC is then written where that length points.
    change(pmt);
    return Recrc(pmt);
}

// A section in one packet whose payload is a pointer field, `before` bytes
// and the section.
void PointedSection(Stream& s, std::uint16_t pid, std::uint8_t pointer, const Bytes& before, const Bytes& section)
{
    // The pointer is written as given and is not derived from the size of `before`, so a test can
    // make the two disagree. A reader looks for the section at payload byte 1 + pointer.
    Bytes payload{pointer};
    payload.insert(payload.end(), before.begin(), before.end());
    payload.insert(payload.end(), section.begin(), section.end());
    s.Packet(pid, true, payload.data(), payload.size());
}

// Video and telemetry after the tables, so a scan that found them has
// something to see.
Bytes AfterTables(Stream& s)
{
    s.Video(90000);
    s.Telemetry(0, 90000);
    s.Video(180000);
    return s.bytes();
}

// Each packet of `bytes` (188-byte stride) whose PID is `pid`, by number.
std::vector<std::size_t> PacketsOf(const Bytes& bytes, std::uint16_t pid)
{
    std::vector<std::size_t> at;
    // The values collected are byte offsets: a match in the third packet gives 376. WithoutPacket
    // and WithPacketTwice take such an offset as `at`. The loop condition leaves out a tail
    // shorter than a packet.
    for (std::size_t p = 0; p + 188 <= bytes.size(); p += 188) {
        if (ts_get_pid(bytes.data() + p) == pid)
            at.push_back(p);
    }
    return at;
}

// The packets that remain keep their continuity counters, so a reader sees the loss as a gap on
// that PID.
Bytes WithoutPacket(Bytes bytes, std::size_t at)
{
    bytes.erase(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + 188));
    return bytes;
}

// The second copy carries the same continuity counter as the first, which is how a transport
// stream marks a repeated packet.
Bytes WithPacketTwice(Bytes bytes, std::size_t at)
{
    // The packet is copied out first, because a vector may not insert a range of its own elements.
    const Bytes copy(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + 188));
    bytes.insert(bytes.begin() + static_cast<long>(at + 188), copy.begin(), copy.end());
    return bytes;
}

// A PMT over 184 bytes, so it takes two packets.
Bytes LongLoop()
{
    // Each round adds one well-formed 6-byte descriptor, a tag, the length 4 and four data bytes.
    // Forty of them make 240 bytes, more than the 184 a packet can carry.
    Bytes loop;
    for (int i = 0; i < 40; ++i)
        loop.insert(loop.end(), {0x0A, 4, 'e', 'n', 'g', 0});
    return loop;
}

Bytes TwoPacketPmtStream()
{
    Stream s;
    s.Pat();
    s.Pmt({{0x1B, tsb::kVideoPid, LongLoop()}, {0x06, tsb::kTelemetryPid, tsb::Registration()}});
    return AfterTables(s);
}

Bytes TwoPacketPatStream()
{
    // Programs 2..60 have no map: only program 1's is needed.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> programs{{1, tsb::kPmtPid}};
    // Sixty programs make a section of 8 + 60 * 4 + 4 = 252 bytes, which spills into a second
    // packet. Program 1 is listed first, so its entry is already in the first packet, yet the
    // section cannot be checked against its CRC until the second arrives.
    for (std::uint16_t n = 2; n <= 60; ++n)
        programs.emplace_back(n, static_cast<std::uint16_t>(0x1100 + n));
    Stream s;
    s.Section(0, PatSection(programs));
    s.Pmt(kCameraStreams);
    return AfterTables(s);
}

// One stream and what ScanPrograms must make of it. A telemetryPid of -1 means that the tables are
// good but no stream in them is marked as telemetry.
struct TableRow {
    const char* what;
    Bytes bytes;
    bool found;        // ScanPrograms succeeds
    int telemetryPid;  // when found
};

std::vector<TableRow> TableRows()
{
    std::vector<TableRow> rows;
    auto add = [&](const char* what, Bytes bytes, bool found, int pid = tsb::kTelemetryPid) {
        rows.push_back({what, std::move(bytes), found, pid});
    };
    // Only the PAT varies here and the map after it is good, so a failed scan can be blamed on the
    // PAT. withPmt does the same for the map.
    auto withPat = [](const Bytes& pat) {
        Stream s;
        s.Section(0, pat);
        s.Pmt(kCameraStreams);
        return AfterTables(s);
    };
    auto withPmt = [](const Bytes& pmt) {
        Stream s;
        s.Pat();
        s.Section(tsb::kPmtPid, pmt);
        return AfterTables(s);
    };
    const Bytes pat = PatSection({{1, tsb::kPmtPid}});
    const Bytes pmt = Stream::PmtSection(kCameraStreams);

    add("the camera's tables", withPat(pat), true);
    {
        Stream s;
        // The argument changes the registration that marks the telemetry stream. The scan still
        // succeeds and lists both PIDs, but it must leave the telemetry PID at -1.
        s.Tables(tsb::Registration(0xE2));
        add("no stream carries the mark", AfterTables(s), true, -1);
    }

    // Program association table.
    {
        Bytes bad = pat;
        // Flipping bits in the last byte touches only the CRC, so the table itself still reads
        // correctly. Recrc is left out, as it would undo the damage.
        bad.back() ^= 0xFF;
        add("PAT: bad CRC", withPat(bad), false);
    }
    {
        Bytes other = pat;
        other[0] = PMT_TABLE_ID;
        add("PAT: another table id on PID 0", withPat(Recrc(other)), false);
    }
    {
        Bytes noSyntax = pat;
        // The section syntax indicator is the top bit of the second byte. The low bits of that
        // byte belong to the section length, which the mask keeps.
        noSyntax[1] &= 0x7F;
        add("PAT: section syntax bit clear", withPat(Recrc(noSyntax)), false);
    }
    {
        // Declares 400 bytes; the packet holds the rest of its 184 as
        // stuffing and nothing continues it.
        Bytes longer = pat;
        // No fresh CRC here: with a length of 400 it would be written at byte 399, far beyond the
        // 16 bytes of this vector.
        psi_set_length(longer.data(), 400);
        add("PAT: section length past the packet", withPat(longer), false);
    }
    {
        Stream s;
        // A packet holds 184 bytes of payload, so a pointer of 200 leads outside it whatever
        // follows.
        PointedSection(s, 0, 200, {}, pat);
        s.Pmt(kCameraStreams);
        add("PAT: pointer field past the payload", AfterTables(s), false);
    }
    {
        Stream s;
        PointedSection(s, 0, 3, {0xFF, 0xFF, 0xFF}, pat);
        s.Pmt(kCameraStreams);
        add("PAT: pointer field skips bytes before the section", AfterTables(s), true);
    }
    {
        Stream s;
        // Three stuffing bytes but a pointer of 2: the section is looked for at payload byte 3,
        // the last 0xFF, while its table id sits at byte 4. The row before has a pointer of 3 and
        // lands on the table id.
        PointedSection(s, 0, 2, {0xFF, 0xFF, 0xFF}, pat);
        s.Pmt(kCameraStreams);
        add("PAT: pointer field one short of the section", AfterTables(s), false);
    }
    // Program number 0 names the network PID and not a program map. The scan must not follow it,
    // although a good map does arrive on that PID.
    add("PAT: only the network program", withPat(PatSection({{0, tsb::kPmtPid}})), false);
    add("PAT: map on the PAT's own PID", withPat(PatSection({{1, 0}})), false);
    {
        Bytes flagged = withPat(pat);
        // The PAT is the first packet, so byte 1 of the stream is its second header byte, whose
        // top bit is the transport error indicator.
        flagged[1] |= 0x80;
        add("PAT: packet flagged with a transport error", flagged, false);
    }
    {
        Stream s;
        s.Pmt(kCameraStreams);
        add("no PAT at all", AfterTables(s), false);
    }
    {
        const Bytes whole = TwoPacketPatStream();
        const std::vector<std::size_t> packets = PacketsOf(whole, 0);
        // The rows below index the second packet and mean what their names say only while the PAT
        // fills exactly two.
        EXPECT_EQ(packets.size(), 2u);
        add("PAT across two packets", whole, true);
        add("PAT across two packets, the second lost", WithoutPacket(whole, packets[1]), false);
        add("PAT across two packets, the first repeated", WithPacketTwice(whole, packets[0]), true);
    }

    // Program map table.
    {
        Bytes bad = pmt;
        bad.back() ^= 0xFF;
        add("PMT: bad CRC", withPmt(bad), false);
        Stream s;
        s.Pat();
        // The damaged map comes first and a good one follows on the same PID, so one bad copy must
        // not end the search.
        s.Section(tsb::kPmtPid, bad);
        s.Pmt(kCameraStreams);
        add("PMT: bad CRC, then a good copy", AfterTables(s), true);
    }
    add("PMT: table id of a PAT", withPmt(ChangedPmt([](Bytes& b) { b[0] = PAT_TABLE_ID; })), false);
    {
        Bytes longer = pmt;
        psi_set_length(longer.data(), 400);
        add("PMT: section length past the packet", withPmt(longer), false);
    }
    {
        Stream s;
        s.Pat();
        PointedSection(s, tsb::kPmtPid, 190, {}, pmt);
        add("PMT: pointer field past the payload", AfterTables(s), false);
    }
    {
        // The telemetry entry's loop says 10 bytes; its descriptor says 12.
        Bytes descs = tsb::Registration();
        // Byte 1 is the descriptor's own length. With its 2-byte header the descriptor now claims
        // 12 bytes, while the entry's ES_info length still counts the 10 that are there.
        descs[1] = 10;
        Stream s;
        s.Pat();
        s.Pmt({{0x1B, tsb::kVideoPid, {}}, {0x06, tsb::kTelemetryPid, descs}});
        add("PMT: descriptor longer than its ES_info loop", AfterTables(s), false);
    }
    {
        // Cut inside the descriptor header: a tag with no length byte.
        Stream s;
        s.Pat();
        s.Pmt({{0x1B, tsb::kVideoPid, {0x0A}}, {0x06, tsb::kTelemetryPid, tsb::Registration()}});
        add("PMT: ES_info loop ends inside a descriptor header", AfterTables(s), false);
    }
    add("PMT: last ES_info length past the section", withPmt(ChangedPmt([](Bytes& b) {
            // The telemetry entry is the last: its ES_info_length sits 4
            // bytes before its descriptors, 10 bytes before the CRC.
            const std::size_t entry = b.size() - 4 - 10 - PMT_ES_SIZE;
            // Only 10 bytes of descriptors lie between this entry and the CRC, so a length of 40
            // runs over the end of the section. ChangedPmt then renews the CRC, which leaves the
            // length as the only thing wrong.
            pmtn_set_desclength(b.data() + entry, 40);
        })),
        false);
    add("PMT: program_info length past the section",
        withPmt(ChangedPmt([](Bytes& b) { pmt_set_desclength(b.data(), 200); })), false);
    // The PAT sends the reader to 0x1001, while the good map arrives on kPmtPid. The scan must not
    // accept a map merely because it looks right.
    add("PMT: on a PID the PAT does not list", withPat(PatSection({{1, 0x1001}})), false);
    {
        const Bytes whole = TwoPacketPmtStream();
        const std::vector<std::size_t> packets = PacketsOf(whole, tsb::kPmtPid);
        EXPECT_EQ(packets.size(), 2u);
        add("PMT across two packets", whole, true);
        add("PMT across two packets, the second lost", WithoutPacket(whole, packets[1]), false);
        add("PMT across two packets, the first repeated", WithPacketTwice(whole, packets[0]), true);
        Bytes flagged = whole;
        // The packets are found by offset, and the byte after the sync byte holds the error bit. A
        // flagged second half must count as lost, so the map stays incomplete.
        flagged[packets[1] + 1] |= 0x80;
        add("PMT across two packets, the second flagged with an error", flagged, false);
    }
    {
        // Over the 1024 bytes a PMT may have; CRC and loops are right.
        Bytes loop;
        // 180 descriptors of 6 bytes make a loop of 1080 bytes, over the limit before the headers
        // are counted. The check below builds the section with the video entry alone and so proves
        // the row really passes 1024.
        for (int i = 0; i < 180; ++i)
            loop.insert(loop.end(), {0x0A, 4, 'e', 'n', 'g', 0});
        Stream s;
        s.Pat();
        s.Pmt({{0x1B, tsb::kVideoPid, loop}, {0x06, tsb::kTelemetryPid, tsb::Registration()}});
        EXPECT_GT(Stream::PmtSection({{0x1B, tsb::kVideoPid, loop}}).size(), 1024u);
        add("PMT: longer than 1024 bytes", AfterTables(s), false);
    }
    return rows;
}

TEST(TsPrograms, MalformedTables)
{
    for (const TableRow& r : TableRows()) {
        const MemoryPositionedSource source(r.bytes.data(), r.bytes.size());
        // A fresh info for each row keeps the PIDs of one stream from passing for the result of
        // the next.
        ts::TsProgramInfo info;
        EXPECT_EQ(ts::ScanPrograms(source, &info), r.found) << r.what;
        if (r.found) {
            EXPECT_TRUE(info.programMap) << r.what;
            EXPECT_EQ(info.telemetryPid, r.telemetryPid) << r.what;
            EXPECT_EQ(info.elementaryPids, (std::vector<std::uint16_t>{tsb::kVideoPid, tsb::kTelemetryPid}))
                << r.what;
        }
    }
}

TEST(TsPrograms, DurationFromTheFirstAndLastPresentationTimes)
{
    // Presentation times are 33-bit counts of a 90 kHz clock, so they return to 0 after 2^33 and
    // 90 ticks make a millisecond.
    const std::int64_t wrap = std::int64_t{1} << 33;
    struct Row {
        const char* what;
        std::vector<std::int64_t> videoPts;
        std::int64_t duration;
    };
    // The duration runs from the earliest time to the latest, not from the first packet's. In the
    // B-frame row 990000 - 90000 is 900000 ticks, or 10000 ms, though 93600 comes first. Over the
    // wrap, 90000 ticks before it and 360000 after it make 450000, or 5000 ms. A single picture
    // gives 0, and -1 is kept for a stream without times.
    const Row rows[] = {
        {"ten seconds", {90000, 450000, 990000}, 10000},
        {"B-frames shown before the first picture", {93600, 90000, 91800, 990000}, 10000},
        {"over the 33-bit wrap", {wrap - 90000, 30000, 360000}, 5000},
        {"one picture", {90000}, 0},
        {"no presentation times", {-1, -1}, -1},
    };
    for (const Row& r : rows) {
        Stream s;
        s.Tables();
        for (std::int64_t pts : r.videoPts)
            s.Video(pts);
        const MemoryPositionedSource source(s.bytes().data(), s.bytes().size());
        ts::TsProgramInfo info;
        ASSERT_TRUE(ts::ScanPrograms(source, &info)) << r.what;
        EXPECT_EQ(ts::ScanDurationMs(source, info), r.duration) << r.what;
    }
}

TEST(TsPrograms, OnlyTheMappedStreamsTellTheDuration)
{
    Stream s;
    s.Tables();
    s.Video(90000);
    s.Video(450000);
    // A PID no map lists, and a PES whose header is cut before its time.
    s.Pes(0x200, Stream::PesBytes(tsb::kVideoStreamId, Bytes(100, 0x55), 9000000));
    const Bytes cut = Stream::PesBytes(tsb::kVideoStreamId, Bytes(100, 0x55), 8000000);
    // A PES header has nine fixed bytes and then five for the presentation time. Twelve bytes end
    // inside the time, so the reader must drop it and not build a value from what is left.
    s.Packet(tsb::kVideoPid, true, cut.data(), 12);
    const MemoryPositionedSource source(s.bytes().data(), s.bytes().size());
    ts::TsProgramInfo info;
    ASSERT_TRUE(ts::ScanPrograms(source, &info));
    EXPECT_EQ(ts::ScanDurationMs(source, info), 4000);
}

TEST(TsPrograms, AnUnreadableStartIsNoStream)
{
    Stream s;
    s.Tables();
    s.Video(90000);
    const Bytes b = AfterTables(s);
    // Three whole packets, the tables among them, come before the error.
    const FailingSource failing(b, 3 * 188);
    ts::TsProgramInfo info;
    // The first three packets are readable and hold both tables, yet the scan must still fail once
    // a read reports an error. The offset it gives is where the data stopped.
    EXPECT_FALSE(ts::ScanPrograms(failing, &info));
    EXPECT_EQ(info.readErrorAt, 3 * 188) << "a read error, not a file without tables";

    const MemoryPositionedSource whole(b.data(), b.size());
    // The same info is used again, so the scan has to put readErrorAt back to -1 and not leave the
    // earlier offset in place.
    EXPECT_TRUE(ts::ScanPrograms(whole, &info));
    EXPECT_EQ(info.readErrorAt, -1);
}

// A tail that cannot be read gives no duration, and says where it failed,
// rather than the latest time of what came before the failure.
TEST(TsPrograms, AnUnreadableTailHasNoDuration)
{
    Stream s;
    s.Tables();
    for (std::int64_t pts : {90000, 450000, 990000})
        s.Video(pts);
    const Bytes b = s.bytes();
    const MemoryPositionedSource whole(b.data(), b.size());
    ts::TsProgramInfo info;
    ASSERT_TRUE(ts::ScanPrograms(whole, &info));
    // Starting from a value that is neither -1 nor a packet boundary shows that the scan writes
    // failedAt on success as well.
    std::int64_t failedAt = 5;
    ASSERT_EQ(ts::ScanDurationMs(whole, info, &failedAt), 10000);
    EXPECT_EQ(failedAt, -1);

    const auto lastPacket = static_cast<std::int64_t>(b.size()) - 188;
    const FailingSource failing(b, lastPacket);
    // The tables come from the whole source, so only the search for the last time meets the error.
    // The latest time still readable is 450000, and a scan that ignored the error would answer
    // 4000 ms.
    EXPECT_EQ(ts::ScanDurationMs(failing, info, &failedAt), -1);
    EXPECT_EQ(failedAt, lastPacket);
}

// ---------------------------------------------------------------- PES pass

// A delivered PES: the first payload byte names it.
struct Unit {
    // A PES with an empty payload has no first byte and gets the tag -1, a value no real byte can
    // have. The size catches stuffing taken in or bytes lost.
    int tag;
    std::size_t size;
    std::int64_t pts;
    bool operator==(const Unit& o) const { return tag == o.tag && size == o.size && pts == o.pts; }
};

// gtest finds this overload through the type's namespace and prints the three values in failure
// messages, where it would otherwise dump raw bytes.
void PrintTo(const Unit& u, std::ostream* os)
{
    *os << "{" << u.tag << ", " << u.size << ", " << u.pts << "}";
}

struct PassResult {
    std::vector<Unit> units;
    bool failed = false;
    std::int64_t errorAt = -1;
};

PassResult Pass(const PositionedSource& source, const Bytes& bytes, const std::atomic<bool>* cancel = nullptr)
{
    PassResult r;
    ts::TsLayout layout;
    // The layout is worked out from the bytes in memory and not from the source, so a failing
    // source meets its error inside the pass, even at offset 0. Without a layout the result stays
    // empty and not failed.
    if (!ts::FindTsLayout(bytes.data(), bytes.size(), &layout))
        return r;
    ts::TsPesPass pass;
    // The flag is set before Start, so a cancel raised beforehand is in place for the whole pass.
    pass.SetCancel(cancel);
    if (!pass.Start(&source, layout, static_cast<std::int64_t>(bytes.size()), tsb::kTelemetryPid))
        return r;
    ts::TsPes pes;
    // Only plain values are kept from each PES, and nothing points into its payload once Next is
    // called again.
    while (pass.Next(&pes))
        r.units.push_back({pes.size > 0 ? pes.payload[0] : -1, pes.size, pes.pts});
    // Next returns false at the end of the data, on a read error and on a cancel alike. These two
    // calls after the loop tell them apart.
    r.failed = pass.Failed();
    r.errorAt = pass.ReadErrorAt();
    return r;
}

PassResult Pass(const Bytes& bytes)
{
    const MemoryPositionedSource source(bytes.data(), bytes.size());
    return Pass(source, bytes);
}

constexpr std::uint16_t kPid = tsb::kTelemetryPid;

Bytes Payload(std::uint8_t tag, std::size_t size = 128)
{
    return Bytes(size, tag);
}

// With a time the header takes 14 bytes, so the default PES has 142 and fits one packet, 300 bytes
// of payload need two and 400 need three. A `pts` of -1 leaves the time out, and `bounded` false
// makes a PES that does not declare its length.
Bytes Pes(std::uint8_t tag, std::int64_t pts = 90000, std::size_t size = 128, bool bounded = true)
{
    return Stream::PesBytes(tsb::kPrivateStream1, Payload(tag, size), pts, bounded);
}

// The PES split at `at`: its head in one packet, the rest in the next.
void Split(Stream& s, const Bytes& pes, std::size_t at)
{
    // Only the head carries the unit start flag. Both parts must fit the 184 bytes of a packet, so
    // `at` suits PES up to 368 bytes.
    s.Packet(kPid, true, pes.data(), at);
    s.Packet(kPid, false, pes.data() + at, pes.size() - at);
}

// A packet of the PID with an adaptation field and no payload; such
// packets keep the counter of the one before.
Bytes AdaptationOnly(std::uint8_t cc)
{
    std::uint8_t p[TS_SIZE];
    ts_init(p);
    ts_set_pid(p, kPid);
    ts_set_cc(p, cc);
    // The field's length byte is not counted in its length, so 188 - 4 - 1 = 183 fills the packet
    // to its end and leaves no room for payload.
    ts_set_adaptation(p, TS_SIZE - TS_HEADER_SIZE - 1);
    return Bytes(p, p + TS_SIZE);
}

struct PesRow {
    const char* what;
    Bytes bytes;
    std::vector<Unit> units;
};

std::vector<PesRow> PesRows()
{
    std::vector<PesRow> rows;
    const Unit a{0xA1, 128, 90000};
    const Unit b{0xB2, 128, 180000};
    auto stream = [] {
        Stream s;
        s.Tables();
        return s;
    };

    {
        Stream s = stream();
        s.Pes(kPid, Pes(0xA1));
        s.Video(90000);
        s.Pes(kPid, Pes(0xB2, 180000));
        rows.push_back({"whole PES, other PIDs between", s.bytes(), {a, b}});
    }
    {
        Stream s = stream();
        s.Pes(kPid, Pes(0xA1, 90000, 400));
        rows.push_back({"one PES over three packets", s.bytes(), {{0xA1, 400, 90000}}});
    }
    {
        Stream s = stream();
        const Bytes pes = Pes(0xA1);
        s.Packet(kPid, true, pes.data(), 100);
        s.Video(93600);
        s.Packet(kPid, false, pes.data() + 100, pes.size() - 100);
        rows.push_back({"split with a video PES between its packets", s.bytes(), {a}});
    }
    {
        Stream s = stream();
        s.Pes(kPid, Pes(0xA1, 90000, 128, false));
        s.Pes(kPid, Pes(0xB2, 180000));
        rows.push_back({"open-ended, ended by the next PES", s.bytes(), {a, b}});
    }
    {
        Stream s = stream();
        s.Pes(kPid, Pes(0xA1, 90000, 128, false));
        rows.push_back({"open-ended, ended by the file", s.bytes(), {a}});
    }
    {
        // An open-ended PES may pass 184 bytes; each packet's payload is
        // whole, so none of the stuffing is taken into it.
        Stream s = stream();
        s.Pes(kPid, Pes(0xA1, 90000, 300, false));
        s.Pes(kPid, Pes(0xB2, 180000));
        rows.push_back({"open-ended over two packets", s.bytes(), {{0xA1, 300, 90000}, b}});
    }
    {
        Stream s = stream();
        // The PES length field has 16 bits, so no PES that declares its length can reach 70000
        // bytes. The reader must drop this one whole, deliver no part of it, and go on with the
        // next.
        s.Pes(kPid, Pes(0xA1, 90000, 70000, false));
        s.Pes(kPid, Pes(0xB2, 180000));
        rows.push_back({"open-ended past the largest PES", s.bytes(), {b}});
    }
    {
        Stream s = stream();
        s.Pes(kPid, Pes(0xA1));
        const Bytes pes = Pes(0xB2, 180000);
        s.Packet(kPid, true, pes.data(), 100);
        rows.push_back({"PES length past the data: cut short by the file", s.bytes(), {a}});
    }
    {
        Stream s = stream();
        const Bytes pes = Pes(0xA1);
        s.Packet(kPid, true, pes.data(), 100);
        s.Pes(kPid, Pes(0xB2, 180000));
        rows.push_back({"PES length past the data: the next PES begins", s.bytes(), {b}});
    }
    {
        // 40 bytes after the declared end: stuffing, not payload.
        Bytes pes = Pes(0xA1);
        pes.insert(pes.end(), 40, 0xFF);
        Stream s = stream();
        s.Pes(kPid, pes);
        rows.push_back({"PES length short of the data", s.bytes(), {a}});
    }
    {
        Stream s = stream();
        const Bytes pes = Pes(0xA1, 90000, 300);
        s.Packet(kPid, true, pes.data(), 184);
        // The 184 and 130 bytes on both sides of the gap still add up to the declared length, so
        // only the jump in the continuity counter shows that something is missing.
        s.Lose(kPid);
        s.Packet(kPid, false, pes.data() + 184, pes.size() - 184);
        s.Pes(kPid, Pes(0xB2, 180000));
        rows.push_back({"continuity gap inside a bounded PES", s.bytes(), {b}});
    }
    {
        // Alone, the bytes after the gap would make up a whole payload.
        Stream s = stream();
        const Bytes open = Pes(0xA1, 90000, 128, false);
        s.Packet(kPid, true, open.data(), 100);
        s.Lose(kPid);
        s.Packet(kPid, false, open.data() + 100, open.size() - 100);
        s.Pes(kPid, Pes(0xB2, 180000));
        rows.push_back({"continuity gap inside an open-ended PES", s.bytes(), {b}});
    }
    {
        Stream s = stream();
        s.Pes(kPid, Pes(0xA1));
        // The first PES is complete by its declared length before the gap, and the second begins
        // with its own start flag. Neither may be dropped.
        s.Lose(kPid);
        s.Pes(kPid, Pes(0xB2, 180000));
        rows.push_back({"continuity gap between whole PES", s.bytes(), {a, b}});
    }
    {
        Stream s = stream();
        Split(s, Pes(0xA1), 100);
        Bytes bytes = s.bytes();
        // The split pair is the last two packets of the stream, so two packets back from the end
        // is the head.
        bytes = WithPacketTwice(bytes, bytes.size() - 2 * 188);
        rows.push_back({"the first packet repeated", bytes, {a}});
    }
    {
        Stream s = stream();
        const Bytes pes = Pes(0xA1);
        s.Packet(kPid, true, pes.data(), 100);
        // The 0 must equal the counter of the head, the first packet on this PID. Any other value
        // would turn the row into one about a continuity gap.
        s.Raw(AdaptationOnly(0));
        s.Packet(kPid, false, pes.data() + 100, pes.size() - 100);
        rows.push_back({"an adaptation-only packet between", s.bytes(), {a}});
    }
    {
        Stream s = stream();
        s.Pes(kPid, Pes(0xA1));
        Split(s, Pes(0xC3), 100);
        s.Pes(kPid, Pes(0xB2, 180000));
        Bytes bytes = s.bytes();
        // The packets end with the two halves of 0xC3 and then 0xB2, so this hits the second half.
        // Its loss must cost only 0xC3.
        bytes[bytes.size() - 2 * 188 + 1] |= 0x80;
        rows.push_back({"a packet flagged with a transport error", bytes, {a, b}});
    }
    {
        Stream s = stream();
        s.Pes(kPid, Pes(0xA1));
        Split(s, Pes(0xC3), 100);
        s.Pes(kPid, Pes(0xB2, 180000));
        Bytes bytes = s.bytes();
        std::uint8_t* second = bytes.data() + bytes.size() - 2 * 188;
        // Bit 0x20 announces an adaptation field and the next byte gives its length. A packet has
        // at most 183 bytes for it, so 200 leaves no payload that could be trusted to finish the
        // PES.
        second[3] |= 0x20;
        second[4] = 200;
        rows.push_back({"a payload hidden by an overlong adaptation field", bytes, {a, b}});
    }
    {
        Bytes broken = Pes(0xC3);
        broken[2] = 0x02;
        Stream s = stream();
        s.Pes(kPid, broken);
        s.Pes(kPid, Pes(0xB2, 180000));
        rows.push_back({"PES start code broken", s.bytes(), {b}});
    }
    {
        Bytes noMarker = Pes(0xC3);
        noMarker[6] = 0x00;
        Stream s = stream();
        s.Pes(kPid, noMarker);
        s.Pes(kPid, Pes(0xB2, 180000));
        rows.push_back({"optional header without its '10' marker", s.bytes(), {b}});
    }
    {
        Bytes past = Pes(0xC3);
        // Byte 8 gives the length of the optional header fields. With 200 the payload would begin
        // at byte 209 of a PES that has 142.
        past[8] = 200;
        Stream s = stream();
        s.Pes(kPid, past);
        s.Pes(kPid, Pes(0xB2, 180000));
        rows.push_back({"header data length past the PES", s.bytes(), {b}});
    }
    {
        Stream s = stream();
        s.Pes(kPid, Pes(0xA1));
        s.Pes(kPid, Stream::PesBytes(PES_STREAM_ID_PADDING, Payload(0xC3), -1));
        rows.push_back({"a padding PES", s.bytes(), {a}});
    }
    {
        // private_stream_2 has no optional header: the payload starts at 6.
        Bytes pes{0, 0, 1, PES_STREAM_ID_PRIVATE_2, 0, 128};
        const Bytes payload = Payload(0xD4);
        pes.insert(pes.end(), payload.begin(), payload.end());
        Stream s = stream();
        s.Pes(kPid, pes);
        rows.push_back({"a private_stream_2 PES", s.bytes(), {{0xD4, 128, -1}}});
    }
    {
        Stream s = stream();
        s.Pes(kPid, Pes(0xA1, -1));
        rows.push_back({"no presentation time", s.bytes(), {{0xA1, 128, -1}}});
    }
    {
        Stream s = stream();
        // All 33 bits are set, so a reader that loses a bit while joining the parts of the time,
        // or takes the value for -1, shows up here.
        s.Pes(kPid, Pes(0xA1, (std::int64_t{1} << 33) - 1));
        rows.push_back({"the largest presentation time", s.bytes(), {{0xA1, 128, (std::int64_t{1} << 33) - 1}}});
    }
    {
        Stream s = stream();
        s.Pes(kPid, Stream::PesBytes(tsb::kPrivateStream1, {}, 90000));
        rows.push_back({"an empty payload", s.bytes(), {{-1, 0, 90000}}});
    }

    // Junk inside the file: the reader finds the packets again after it.
    // Junk that starts with a sync byte passes for a packet and takes the
    // packet it overlaps with it.
    struct Junk {
        const char* whatBetween;
        const char* whatInside;
        std::uint8_t fill;
        std::vector<Unit> between;
        std::vector<Unit> inside;
    };
    const Unit c{0xC3, 128, 270000};
    const Junk junks[] = {
        {"zero junk between two PES", "zero junk inside a PES", 0x00, {a, b, c}, {a, c}},
        {"0xFF junk between two PES", "0xFF junk inside a PES", 0xFF, {a, b, c}, {a, c}},
        {"sync-byte junk between two PES", "sync-byte junk inside a PES", 0x47, {a, c}, {a, c}},
    };
    // Each kind of junk is put into two copies of the same stream, once before the head of 0xB2
    // and once before its second half. The 77 bytes shift all later packets off the stride.
    for (const Junk& j : junks) {
        Stream s = stream();
        s.Pes(kPid, Pes(0xA1));
        // Taken before 0xB2 is added, this is the offset of its head. `inside` is taken after it
        // and steps back one packet, to its second half.
        const std::size_t between = s.bytes().size();
        Split(s, Pes(0xB2, 180000), 100);
        const std::size_t inside = s.bytes().size() - 188;
        s.Pes(kPid, Pes(0xC3, 270000));
        const Bytes whole = s.bytes();
        Bytes junkBetween = whole;
        // Sync-byte junk here makes a false packet of the 77 bytes and the first 111 of the head.
        // The second half then has no beginning, so 0xB2 is lost, while junk without a sync byte
        // is passed over and costs nothing.
        junkBetween.insert(junkBetween.begin() + static_cast<long>(between), 77, j.fill);
        rows.push_back({j.whatBetween, junkBetween, j.between});
        Bytes junkInside = whole;
        // Here 0xB2 is lost whatever the junk is made of: a PES that is still being gathered is
        // given up when the packets have to be found again.
        junkInside.insert(junkInside.begin() + static_cast<long>(inside), 77, j.fill);
        rows.push_back({j.whatInside, junkInside, j.inside});
    }
    return rows;
}

TEST(TsPesPass, DamagedAndUnusualPes)
{
    for (const PesRow& r : PesRows()) {
        const PassResult got = Pass(r.bytes);
        EXPECT_EQ(got.units, r.units) << r.what;
        EXPECT_FALSE(got.failed) << r.what;
    }
}

TEST(TsPesPass, PacketLayouts)
{
    Stream s;
    s.Tables();
    s.Pes(kPid, Pes(0xA1));
    s.Video(90000);
    s.Pes(kPid, Pes(0xB2, 180000, 300));
    // The same packets are wrapped three ways and must give the same units. The second PES takes
    // two packets, so the step from one to the next is tested within a PES too.
    for (int stride : {188, 192, 204}) {
        const Bytes bytes = s.Bytes_(stride);
        EXPECT_EQ(Pass(bytes).units, (std::vector<Unit>{{0xA1, 128, 90000}, {0xB2, 300, 180000}})) << stride;
    }
}

// A read error ends the pass as failed: an open-ended PES the error cuts is
// not taken as ended by the file.
TEST(TsPesPass, AReadErrorIsNoEndOfFile)
{
    Stream s;
    s.Tables();
    s.Pes(kPid, Pes(0xA1));
    s.Pes(kPid, Pes(0xB2, 180000, 300, false));
    const Bytes bytes = s.bytes();
    const auto size = static_cast<std::int64_t>(bytes.size());
    // The second PES has 314 bytes in two packets, so the last packet is its tail and an error
    // there cuts it open.
    const auto lastPacket = size - 188;
    struct Row {
        const char* what;
        std::int64_t failAt;
        std::vector<Unit> units;
        bool failed;
    };
    // Where the read fails, the first PES is still delivered if it was complete. The error at
    // lastPacket + 50 must be reported at that very byte and not at the start of its packet.
    const Row rows[] = {
        {"no error", size, {{0xA1, 128, 90000}, {0xB2, 300, 180000}}, false},
        {"error in the last packet", lastPacket + 50, {{0xA1, 128, 90000}}, true},
        {"error at the last packet", lastPacket, {{0xA1, 128, 90000}}, true},
        {"error at the start", 0, {}, true},
    };
    for (const Row& r : rows) {
        const FailingSource source(bytes, r.failAt);
        const PassResult got = Pass(source, bytes);
        EXPECT_EQ(got.units, r.units) << r.what;
        EXPECT_EQ(got.failed, r.failed) << r.what;
        EXPECT_EQ(got.errorAt, r.failed ? r.failAt : -1) << r.what;
    }
}

TEST(TsPesPass, ACancelFlagSetBeforehandStopsThePass)
{
    Stream s;
    s.Tables();
    s.Pes(kPid, Pes(0xA1));
    const Bytes bytes = s.bytes();
    const MemoryPositionedSource source(bytes.data(), bytes.size());
    // The stream holds a whole PES that would otherwise be delivered, so an empty result shows
    // that the flag is looked at before the first one is handed out.
    const std::atomic<bool> cancel{true};
    const PassResult got = Pass(source, bytes, &cancel);
    EXPECT_TRUE(got.units.empty());
    // A cancelled pass counts as failed, so that its units are not taken for the whole file. The
    // offset of -1 sets it apart from a read error.
    EXPECT_TRUE(got.failed);
    EXPECT_EQ(got.errorAt, -1) << "a cancelled pass met no read error";
}

}  // namespace
