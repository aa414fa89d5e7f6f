// The transport streams made by tools/make_recording.py (see
// tools/FIXTURES.md) through the reader and its demuxer, checked against
// each stream's CSV of expected records.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "stderr_capture.h"
#include "telemetry/record_time.h"
#include "telemetry/ts/demuxer_av.h"
#include "telemetry/ts_reader.h"

namespace {

// The directory macro is pasted to "/" by the compiler, which works only while the build defines
// it as a quoted string literal.
std::string Fixture(const std::string& name)
{
    return std::string(ORVANA_FIXTURES_DIR "/") + name;
}

// The reader returns a count of 0 for a missing file just as for a stream without telemetry, so
// the test asks this first to tell the two apart.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Any letter other than the positive one negates the value: with 'N' as positive, 'S' gives a
// negative latitude.
double Signed(double ddmm, char hemisphere, char positive)
{
    const double degrees = NmeaToDegrees(ddmm);
    return hemisphere == positive ? degrees : -degrees;
}

// One CSV row as the fixture tool (and orvana-gps) writes it.
std::string CsvRow(int index, const GPSRecord& r)
{
    // Rows are compared as text, so the digits here must match the CSV exactly: four decimals for
    // the raw coordinates, six for the signed degrees.
    char line[256];
    std::snprintf(line, sizeof line, "%d,%04d-%02d-%02d,%02d:%02d:%02d,%.4f,%.4f,%c,%c,%c,%.6f,%.6f", index, r.year,
                  r.month, r.day, r.hour, r.minute, r.second, r.latitude, r.longitude, r.latitudeHemisphere,
                  r.longitudeHemisphere, r.status, Signed(r.latitude, r.latitudeHemisphere, 'N'),
                  Signed(r.longitude, r.longitudeHemisphere, 'E'));
    return line;
}

// Keeps the rows in file order without the header; a CSV that holds just its header gives an empty
// list, which equals the rows of a stream with no records.
std::vector<std::string> CsvRows(const std::string& name)
{
    std::ifstream in(Fixture(name));
    std::vector<std::string> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        if (!line.empty())
            rows.push_back(line);
    }
    return rows;
}

// The starting values are ones a successful call does not report, so a duration still at -99 shows
// that the reader left it alone.
struct Read {
    std::int32_t count = -1;
    std::int32_t countDuration = -99;
    std::int32_t readDuration = -99;
    std::vector<GPSRecord> records;
    std::string err;
};

// Counting call, then reading call with exactly the room counted.
Read ReadBoth(const std::string& path)
{
    Read r;
    // One demuxer serves both calls, and one capture collects what both write, so err holds the
    // lines twice.
    const auto demuxer = ts::CreateTsDemuxer();
    StderrCapture err;
    r.count = ReadTsGpsRecords(*demuxer, path.c_str(), nullptr, 0, &r.countDuration);
    r.records.resize(static_cast<std::size_t>(r.count > 0 ? r.count : 0));
    // With a count of 0 the vector may hand over a null pointer, which asks for counting; the
    // result is 0 either way, so the comparison below still holds.
    const std::int32_t read = ReadTsGpsRecords(*demuxer, path.c_str(), r.records.data(), r.count, &r.readDuration);
    r.err = err.Text();
    EXPECT_EQ(read, r.count) << path << ": counting and reading disagree";
    return r;
}

TEST(TsFixtureFiles, RecordsMatchTheirCsv)
{
    struct Row {
        const char* ts;
        const char* csv;
        int count;
        // Independent of the count: sizes.ts lasts 6 seconds but yields 4 records, as two of its
        // payloads have the wrong size.
        int seconds;  // nominal length
    };
    const Row rows[] = {
        {"drive.ts", "drive.csv", 10, 10},
        {"south_west.ts", "south_west.csv", 5, 5},
        {"sizes.ts", "sizes.csv", 4, 6},
        {"short_3s.ts", "short_3s.csv", 3, 3},
        {"cut.ts", "cut.csv", 8, 7},
        {"no_registration.ts", "no_registration.csv", 0, 5},
        {"wrong_registration.ts", "wrong_registration.csv", 0, 5},
    };
    for (const Row& r : rows) {
        const std::string path = Fixture(r.ts);
        ASSERT_TRUE(Exists(path)) << path << " is missing: the make_fixtures test makes it";
        const Read got = ReadBoth(path);
        EXPECT_EQ(got.count, r.count) << r.ts;
        std::vector<std::string> rowsRead;
        for (std::size_t i = 0; i < got.records.size(); ++i)
            rowsRead.push_back(CsvRow(static_cast<int>(i), got.records[i]));
        // Comparing whole lists checks number, order and index at once.
        EXPECT_EQ(rowsRead, CsvRows(r.csv)) << r.ts;

        // Both calls report the duration, also without telemetry.
        EXPECT_EQ(got.countDuration, got.readDuration) << r.ts;
        // For drive.ts this accepts 9700 to 10300 ms.
        EXPECT_NEAR(got.countDuration, r.seconds * 1000, 300) << r.ts;

        // Libraries underneath add nothing to the two lines.
        const std::string line = "Open File: \"" + path + "\" \r\n";
        EXPECT_EQ(got.err, line + line) << r.ts;
    }
}

TEST(TsFixtureFiles, OnlyThe128BytePayloadsCount)
{
    // sizes.ts carries payloads of 128, 127, 128, 129, 128, 128 bytes, one a
    // second: records of seconds 0, 2, 4 and 5, each from bytes 40 to 127.
    const Read got = ReadBoth(Fixture("sizes.ts"));
    ASSERT_EQ(got.count, 4);
    std::vector<int> seconds;
    for (const GPSRecord& g : got.records)
        seconds.push_back(g.second);
    EXPECT_EQ(seconds, (std::vector<int>{0, 2, 4, 5}));
    // These fields would come out wrong if the record were copied from another offset, so they
    // check the position as well as the choice of payloads.
    for (const GPSRecord& g : got.records) {
        EXPECT_EQ(g.status, 'A');
        EXPECT_EQ(g.latitudeHemisphere, 'N');
        EXPECT_EQ(g.year, 2024);
    }
}

TEST(TsFixtureFiles, FilesThatAreNoTransportStream)
{
    // MP4 recordings are refused at the open like a missing file, although libavformat itself can
    // read MP4.
    for (const char* name : {"not_a_stream.ts", "drive_moov_last.mp4", "south_west.mp4", "no_such_file.ts"}) {
        const std::string path = Fixture(name);
        const Read got = ReadBoth(path);
        EXPECT_EQ(got.count, 0) << name;
        EXPECT_EQ(got.countDuration, -99) << name << ": the duration stays as it was";
        EXPECT_EQ(got.readDuration, -99) << name;
        const std::string lines = "Open File: \"" + path + "\" \r\nInit Failed!\n";
        EXPECT_EQ(got.err, lines + lines) << name;
    }
}

// The file has 10 records, the call allows 3 and the buffer holds 5, so slots 3 and 4 lie past the
// limit and must keep their fill.
TEST(TsFixtureFiles, ReadingCallWithLessRoomThanRecords)
{
    const std::string path = Fixture("drive.ts");
    const auto demuxer = ts::CreateTsDemuxer();
    StderrCapture err;
    ASSERT_EQ(ReadTsGpsRecords(*demuxer, path.c_str(), nullptr, 0, nullptr), 10);
    std::vector<GPSRecord> records(5);
    std::memset(records.data(), 0xEE, records.size() * sizeof(GPSRecord));
    EXPECT_EQ(ReadTsGpsRecords(*demuxer, path.c_str(), records.data(), 3, nullptr), 3);
    err.Text();
    const std::vector<std::string> csv = CsvRows("drive.csv");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CsvRow(i, records[static_cast<std::size_t>(i)]), csv[static_cast<std::size_t>(i)]);
    const std::vector<std::uint8_t> untouched(2 * sizeof(GPSRecord), 0xEE);
    EXPECT_EQ(std::memcmp(&records[3], untouched.data(), untouched.size()), 0);
}

}  // namespace
