// The libavformat/biTStream demuxer under the reader, on small streams
// written to files: identification, packet layouts, files that are no
// stream, cuts, cancelling, and the pass kept between the counting and
// reading calls. Damaged tables and PES are ts_walkers_test's, in memory.

#include "telemetry/ts/demuxer_av.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "stderr_capture.h"
#include "telemetry/ts_reader.h"
#include "temp_file.h"
#include "ts_builder.h"

namespace {

using tsb::Bytes;
using tsb::Stream;

struct Result {
    std::int32_t count = -1;
    std::int32_t duration = -99;
    std::vector<GPSRecord> records;
    std::string err;  // what both calls wrote to standard error
};

// Counting call, then reading call, as the engine makes them.
Result ReadFile(const char* path, const ts::TsDemuxerOptions& options = {})
{
    Result r;
    StderrCapture err;
    const auto demuxer = ts::CreateTsDemuxer(options);
    r.count = ReadTsGpsRecords(*demuxer, path, nullptr, 0, &r.duration);
    r.records.resize(static_cast<std::size_t>(r.count > 0 ? r.count : 0));
    std::int32_t again = -99;
    const std::int32_t read = ReadTsGpsRecords(*demuxer, path, r.records.data(), r.count, &again);
    EXPECT_EQ(read, r.count) << "the two calls disagree";
    EXPECT_EQ(again, r.duration) << "the reading call reports another duration";
    r.err = err.Text();
    return r;
}

Result ReadBytes(const Bytes& bytes)
{
    TempFile file(bytes);
    EXPECT_TRUE(file.ok());
    return ReadFile(file.path());
}

std::vector<int> Seconds(const Result& r)
{
    std::vector<int> s;
    for (const GPSRecord& g : r.records)
        s.push_back(g.second);
    return s;
}

// Two telemetry records between video, in the camera's order.
Stream Camera(const Bytes& descriptors = tsb::Registration(), std::uint8_t type = 0x06)
{
    Stream s;
    s.Tables(descriptors, type);
    s.Video(90000);
    s.Telemetry(0, 90000);
    s.Video(93600);
    s.Telemetry(1, 180000);
    s.Video(183600);
    return s;
}

TEST(TsDemuxer, OnlyTheMarkedStreamIsTelemetry)
{
    const Bytes other = {0x0A, 4, 'e', 'n', 'g', 0};  // a language descriptor
    Bytes otherThenMark = other;
    const Bytes mark = tsb::Registration();
    otherThenMark.insert(otherThenMark.end(), mark.begin(), mark.end());
    struct Row {
        const char* what;
        Bytes descriptors;
        std::uint8_t type;
        int count;
    };
    const Row rows[] = {
        {"TCTP E1", tsb::Registration(), 0x06, 2},
        {"another descriptor first", otherThenMark, 0x06, 2},
        {"just TCTP E1", {0x05, 5, 'T', 'C', 'T', 'P', 0xE1}, 0x06, 2},
        {"TCTP E2", tsb::Registration(0xE2), 0x06, 0},
        {"TCTP without the byte", {0x05, 4, 'T', 'C', 'T', 'P'}, 0x06, 0},
        {"TCTP E1 under another tag", {0x06, 8, 'T', 'C', 'T', 'P', 0xE1, 1, 0, 0}, 0x06, 0},
        {"no descriptor", {}, 0x06, 0},
        {"stream type 0x15", tsb::Registration(), 0x15, 0},
    };
    for (const Row& r : rows) {
        const Result got = ReadBytes(Camera(r.descriptors, r.type).bytes());
        EXPECT_EQ(got.count, r.count) << r.what;
        EXPECT_EQ(got.duration, 1040) << r.what << ": the duration is reported either way";
    }
}

TEST(TsDemuxer, TheMarkOnTheProgramOrAnotherStreamDoesNotCount)
{
    Stream s;
    s.Pat();
    s.Pmt({{0x1B, tsb::kVideoPid, tsb::Registration()}, {0x06, tsb::kTelemetryPid, {}}});
    s.Telemetry(0, 90000);
    EXPECT_EQ(ReadBytes(s.bytes()).count, 0);
}

TEST(TsDemuxer, PacketLayouts)
{
    for (int stride : {188, 192, 204}) {
        const Result r = ReadBytes(Camera().Bytes_(stride));
        EXPECT_EQ(Seconds(r), (std::vector<int>{0, 1})) << stride;
        ASSERT_EQ(r.count, 2) << stride;
        const GPSRecord want = tsb::Record(1);
        EXPECT_EQ(std::memcmp(&r.records[1], &want, sizeof want), 0) << stride;
    }
}

TEST(TsDemuxer, FilesThatAreNoUsableStreamFailToOpen)
{
    Stream badCrc;
    badCrc.Pat();
    badCrc.Pmt({{0x06, tsb::kTelemetryPid, tsb::Registration()}}, tsb::kPmtPid, false);
    badCrc.Telemetry(0, 90000);

    Stream noPat;
    noPat.Pmt({{0x06, tsb::kTelemetryPid, tsb::Registration()}});
    noPat.Telemetry(0, 90000);

    Stream mapElsewhere;
    mapElsewhere.Pat(0x1001);
    mapElsewhere.Pmt({{0x06, tsb::kTelemetryPid, tsb::Registration()}});
    mapElsewhere.Telemetry(0, 90000);

    Bytes text(2000, 'G');  // sync bytes everywhere, nothing behind them
    const Bytes camera = Camera().bytes();
    const Bytes tiny(camera.begin(), camera.begin() + 187);

    struct Row {
        const char* what;
        Bytes bytes;
    };
    const Row rows[] = {
        {"bad map CRC", badCrc.bytes()}, {"no PAT", noPat.bytes()}, {"map on another PID", mapElsewhere.bytes()},
        {"all 'G'", text},              {"less than a packet", tiny}, {"empty", {}},
    };
    for (const Row& r : rows) {
        TempFile file(r.bytes);
        ASSERT_TRUE(file.ok());
        const Result got = ReadFile(file.path());
        EXPECT_EQ(got.count, 0) << r.what;
        EXPECT_EQ(got.duration, -99) << r.what << ": the duration stays as it was";
        const std::string line = std::string("Open File: \"") + file.path() + "\" \r\nInit Failed!\n";
        EXPECT_EQ(got.err, line + line) << r.what;
    }
}

TEST(TsDemuxer, PathsThatAreNoRegularFile)
{
    const std::string dir = testing::TempDir();
    const std::string fifo = dir + "orvana_ts_fifo";
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir + "orvana_no_such_file.ts", dir, fifo}) {
        const Result got = ReadFile(path.c_str());
        EXPECT_EQ(got.count, 0) << path;
        const std::string line = "Open File: \"" + path + "\" \r\nInit Failed!\n";
        EXPECT_EQ(got.err, line + line) << path;
    }
    ::unlink(fifo.c_str());
}

// Every cut of a stream yields exactly the records wholly before the cut
// (0 with "Init Failed!" while the tables themselves are cut).
TEST(TsDemuxer, EveryCutKeepsTheRecordsBeforeIt)
{
    Stream s;
    s.Tables();
    const std::size_t tables = s.bytes().size();
    std::vector<std::size_t> ends;
    for (int i = 0; i < 6; ++i) {
        s.Video(90000 + 3600 * i, 300);
        s.Telemetry(i, 90000 + 3600 * i);
        ends.push_back(s.bytes().size());
    }
    const Bytes whole = s.bytes();
    for (std::size_t cut = 0; cut <= whole.size(); cut += 13) {
        int expected = 0;
        for (std::size_t end : ends)
            expected += end <= cut;
        const Result r = ReadBytes(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        EXPECT_EQ(r.count, expected) << "cut at " << cut;
        if (cut < tables) {
            EXPECT_EQ(r.duration, -99) << "cut at " << cut;
        }
    }
}

// Rewrites the file in place with other bytes of the same size.
void Overwrite(const char* path, const Bytes& bytes)
{
    const int fd = ::open(path, O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

class TsDemuxerKeptPass : public testing::Test {
protected:
    // Short enough to wait out here; the tests do not depend on its size.
    static constexpr std::int64_t kSettleMs = 40;
    ts::TsDemuxerOptions options_{kSettleMs};

    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs + 20)); }
};

TEST_F(TsDemuxerKeptPass, AnUnchangedFileIsReadOnce)
{
    TempFile file(Camera().bytes());
    ASSERT_TRUE(file.ok());
    Settle();
    const std::uint64_t before = ts::TsDemuxerFullPasses();
    const Result r = ReadFile(file.path(), options_);
    EXPECT_EQ(ts::TsDemuxerFullPasses() - before, 1u);
    EXPECT_EQ(Seconds(r), (std::vector<int>{0, 1}));
    EXPECT_EQ(r.duration, 1040);
    // Both calls still write their line.
    const std::string line = std::string("Open File: \"") + file.path() + "\" \r\n";
    EXPECT_EQ(r.err, line + line);
}

TEST_F(TsDemuxerKeptPass, AChangedFileIsReadAgain)
{
    const Bytes marked = Camera().bytes();
    const Bytes unmarked = Camera(tsb::Registration(0xE2)).bytes();
    Stream later = Camera();
    later.Telemetry(5, 270000);
    ASSERT_EQ(marked.size(), unmarked.size());

    struct Row {
        const char* what;
        Bytes next;
        bool restoreTimes;  // set the old modification time back
        int count;
    };
    const Row rows[] = {
        {"same size, new time", unmarked, false, 0},
        {"same size, old time put back", unmarked, true, 0},
        {"grown", later.bytes(), true, 3},
    };
    for (const Row& r : rows) {
        TempFile file(marked);
        ASSERT_TRUE(file.ok());
        Settle();
        struct stat before;
        ASSERT_EQ(::stat(file.path(), &before), 0);
        StderrCapture quiet;
        const auto demuxer = ts::CreateTsDemuxer(options_);
        ASSERT_EQ(ReadTsGpsRecords(*demuxer, file.path(), nullptr, 0, nullptr), 2) << r.what;

        Overwrite(file.path(), r.next);
        if (r.restoreTimes) {
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, file.path(), times, 0), 0);
        }
        const std::uint64_t passes = ts::TsDemuxerFullPasses();
        std::vector<GPSRecord> records(4);
        EXPECT_EQ(ReadTsGpsRecords(*demuxer, file.path(), records.data(), 4, nullptr), r.count) << r.what;
        if (r.count > 0) {
            EXPECT_EQ(ts::TsDemuxerFullPasses() - passes, 1u) << r.what;
        }
    }
}

TEST(TsDemuxerFreshFile, AFileJustWrittenIsReadTwice)
{
    // Its times could still hide a change made within the same tick.
    TempFile file(Camera().bytes());
    ASSERT_TRUE(file.ok());
    const std::uint64_t before = ts::TsDemuxerFullPasses();
    EXPECT_EQ(ReadFile(file.path()).count, 2);
    EXPECT_EQ(ts::TsDemuxerFullPasses() - before, 2u);
}

// A pass stopped by its flag ends within one read of the file, keeps nothing
// for the next call, and the next pass reads the file whole again.
TEST(TsDemuxerCancel, AFlagStopsThePassWithinOneChunk)
{
    // 60 records, one per ~180 KB of video: the file spans many 1 MiB reads.
    Stream s;
    s.Tables();
    for (int i = 0; i < 60; ++i) {
        s.Telemetry(i, 90000 * (i + 1));
        for (int v = 0; v < 10; ++v)
            s.Video(90000 * (i + 1) + 3600 * v, 18000);
    }
    TempFile file(s.bytes());
    ASSERT_TRUE(file.ok());
    ASSERT_GT(s.bytes().size(), std::size_t{8} << 20);

    struct Row {
        int setAfter;  // units delivered before the flag is set; -1: set before the pass
        int most;      // units delivered in all, at most
    };
    // A 1 MiB read holds at most 6 records here: the pass runs on to the end of
    // the read it is in, never into the next one.
    const Row rows[] = {{-1, 0}, {0, 7}, {1, 8}, {30, 37}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setAfter);
        StderrCapture quiet;
        std::atomic<bool> cancel{row.setAfter < 0};
        const auto demuxer = ts::CreateTsDemuxer(ts::TsDemuxerOptions{0});
        demuxer->SetCancel(&cancel);
        ASSERT_TRUE(demuxer->Open(file.path()));
        ASSERT_TRUE(demuxer->Prepare());
        int delivered = 0;
        TsAccessUnit unit;
        while (demuxer->ReadNext(&unit)) {
            if (delivered++ == row.setAfter)
                cancel = true;
        }
        demuxer->Close();
        EXPECT_LE(delivered, row.most);
        EXPECT_LT(delivered, 60);

        // Not kept: the next call reads the file again and finds all of it.
        cancel = false;
        const std::uint64_t passes = ts::TsDemuxerFullPasses();
        EXPECT_EQ(ReadTsGpsRecords(*demuxer, file.path(), nullptr, 0, nullptr), 60);
        EXPECT_EQ(ts::TsDemuxerFullPasses() - passes, 1u);
    }
}

}  // namespace
