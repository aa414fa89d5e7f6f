// GPX, KML and CSV of tracks, read back by gpsbabel and by an XML parser.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/gps_formats.h"
#include "support/run_command.h"
#include "support/desktop/temp_dir.h"

namespace {

using exporting::ExportMark;
using exporting::ExportSegment;
using exporting::ExportTrack;
using testsupport::RunCommand;
using testsupport::ShellQuoted;

// 2024-05-01T08:30:00Z as the drive model counts it.
constexpr std::int64_t kStart = 1714552200;

// A negative kmh means that no speed is known; CsvText then leaves the field empty. The record
// number shows up in the CSV only, which is why several points may share one.
drives::TrackPoint Point(double lat, double lon, std::int64_t time, int record, double kmh = -1)
{
    drives::TrackPoint p;
    p.latitude = lat;
    p.longitude = lon;
    p.time = time;
    p.record = record;
    p.kmh = kmh;
    return p;
}

// Two drives: the first of two recordings (one with no fix between them),
// the second south-west of Greenwich, and names that XML must not choke on.
std::vector<ExportTrack> Drives()
{
    // The tests reach into this track by index: segments 0 and 2 hold 5 and 3 points, and segment
    // 1 stays empty. A change of the order here also changes KmlReadBackByGpsbabel, CsvRows and
    // the counts they expect.
    ExportTrack first{"Drive 1", {}};
    ExportSegment a{"a & <b>.mp4", {}};
    for (int i = 0; i < 5; ++i)
        a.points.push_back(Point(10.775 + i * 0.000123, 106.693333 + i * 0.000456, kStart + i, i, 40.0 + i));
    first.segments.push_back(a);
    first.segments.push_back({"no_gps.mp4", {}});
    ExportSegment b{"caf\xc3\xa9 \"2\".ts", {}};
    for (int i = 0; i < 3; ++i)
        b.points.push_back(Point(10.776 + i * 0.0001, 106.694 + i * 0.0001, kStart + 60 + i, i));
    first.segments.push_back(b);
    // A control byte and a byte that can never occur in UTF-8. The XML writers must replace both,
    // while CsvText passes them on unchanged.
    ExportTrack second{"Drive 2 \x01\xff", {}};
    ExportSegment c{"south_west.ts", {}};
    // Both coordinates are negative, the records start at 2 and the time is a day later, so a lost
    // sign, a recounted record or a wrong date would show.
    for (int i = 0; i < 4; ++i)
        c.points.push_back(Point(-33.8688 - i * 0.001, -0.1278 - i * 0.002, kStart + 86400 + i, i + 2));
    second.segments.push_back(c);
    return {first, second};
}

// The tests compare these by position, and the third has to stay the one without a time, which is
// written as -1.
std::vector<ExportMark> Marks()
{
    return {{"Mark in", 10.7751, 106.6934, kStart + 2}, {"Mark out <b>", 10.7762, 106.6951, kStart + 61},
            {"Untimed", -1.5, -2.25, -1}};
}

std::string WriteTemp(const desktop::TempDir& folder, const std::string& name, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // tool is started on it.
    const std::string path = folder.Path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A column that is absent leaves its default: 0 for a coordinate, an empty string for the rest.
// The test for the mark without a time relies on the empty string.
struct BabelPoint {
    double lat = 0, lon = 0;
    std::string name, date, time;
};

// gpsbabel's unicsv rows by their header's column names.
std::vector<BabelPoint> ReadUnicsv(const std::string& text)
{
    std::vector<BabelPoint> points;
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> header;
    // Splits one CSV row. A quote only switches the state and is not kept, so commas inside quotes
    // stay in their field: a,"b,c",d gives a / b,c / d. A carriage return outside quotes or inside
    // them is dropped.
    auto split = [](const std::string& row) {
        std::vector<std::string> fields;
        std::string field;
        bool quoted = false;
        for (char c : row) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                fields.push_back(field), field.clear();
            else if (c != '\r')
                field += c;
        }
        // The last field has no comma after it and is added here; an empty row therefore gives one
        // empty field.
        fields.push_back(field);
        return fields;
    };
    while (std::getline(lines, line)) {
        const std::vector<std::string> fields = split(line);
        // The first line is the header. gpsbabel writes just the columns its data fills, so their
        // positions differ between tracks and waypoints and the fields are looked up by name.
        if (header.empty()) {
            header = fields;
            continue;
        }
        BabelPoint p;
        // Stops at the shorter of the two, so a row with fewer or more fields than the header is
        // read without running past either.
        for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) {
            if (header[i] == "Latitude")
                p.lat = std::stod(fields[i]);
            else if (header[i] == "Longitude")
                p.lon = std::stod(fields[i]);
            else if (header[i] == "Name")
                p.name = fields[i];
            else if (header[i] == "Date")
                p.date = fields[i];
            else if (header[i] == "Time")
                p.time = fields[i];
        }
        points.push_back(p);
    }
    return points;
}

// kinds picks what is read, "-t" for tracks or "-w" for waypoints. utc=0 has the times written in
// UTC; without it they would follow the time zone of the machine.
std::vector<BabelPoint> Babel(const std::string& format, const std::string& path, const std::string& kinds)
{
    std::string out;
    const int status = RunCommand("gpsbabel " + kinds + " -i " + format + " -f " + ShellQuoted(path) +
                                      " -o unicsv,utc=0 -F - 2>&1",
                                  &out);
    // Not an ASSERT, which needs a function returning void. After a failure the caller's check of
    // the point count stops the test.
    EXPECT_EQ(status, 0) << out;
    return ReadUnicsv(out);
}

std::string TimeOf(std::int64_t t)
{
    return drives::WallTimeText(t);  // "2024-05-01T08:30:00Z"
}

// 5e-7 is half a unit of the sixth decimal, the most that rounding to the six decimals of the
// files can shift a value.
void ExpectPlace(const BabelPoint& got, double lat, double lon, const std::string& what)
{
    EXPECT_NEAR(got.lat, lat, 5e-7) << what;
    EXPECT_NEAR(got.lon, lon, 5e-7) << what;
}

// Python's XML parser reads the whole document: a broken name would stop
// it. Prints every <name> it finds, one a line.
std::string NamesByPython(const std::string& path)
{
    std::string out;
    // ElementTree gives tags as {namespace}name, so the ending "}name" fits both GPX and KML. The
    // text goes out as raw UTF-8 bytes, so that Python's output encoding plays no part. An empty
    // <name> would stop the script, as its text is None.
    const int status = RunCommand(
        "python3 -c " +
            ShellQuoted("import sys, xml.etree.ElementTree as E\n"
                        "for e in E.parse(sys.argv[1]).iter():\n"
                        "    if e.tag.endswith('}name'): sys.stdout.buffer.write(e.text.encode() + b'\\n')\n") +
            " " + ShellQuoted(path) + " 2>&1",
        &out);
    EXPECT_EQ(status, 0) << out;
    return out;
}

TEST(GpsFormats, GpxReadBackByGpsbabel)
{
    desktop::TempDir folder("orvana-gpx-");
    const std::vector<ExportTrack> tracks = Drives();
    const std::string path = WriteTemp(folder, "drives.gpx", exporting::GpxText(tracks, Marks()));

    const std::vector<BabelPoint> points = Babel("gpx", path, "-t");
    // The points of all recordings in one row, 5 + 0 + 3 + 4 = 12, as gpsbabel reads them back in
    // file order.
    std::vector<drives::TrackPoint> all;
    for (const ExportTrack& t : tracks)
        for (const ExportSegment& s : t.segments)
            all.insert(all.end(), s.points.begin(), s.points.end());
    // An ASSERT, because the loop below indexes points by the size of all.
    ASSERT_EQ(points.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        ExpectPlace(points[i], all[i].latitude, all[i].longitude, "point " + std::to_string(i));
        const std::string when = TimeOf(all[i].time);
        // unicsv writes dates with slashes, so the expected text is put together from pieces:
        // "2024-05-01T08:30:00Z" becomes "2024/05/01T08:30:00Z".
        EXPECT_EQ(points[i].date + "T" + points[i].time + "Z", when.substr(0, 4) + "/" + when.substr(5, 2) + "/" +
                                                                   when.substr(8, 2) + "T" + when.substr(11, 8) + "Z")
            << "point " << i;
    }

    const std::vector<BabelPoint> waypoints = Babel("gpx", path, "-w");
    const std::vector<ExportMark> marks = Marks();
    ASSERT_EQ(waypoints.size(), marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        ExpectPlace(waypoints[i], marks[i].latitude, marks[i].longitude, marks[i].name);
        EXPECT_EQ(waypoints[i].name, marks[i].name);
    }
    // The mark with time -1 must carry no time at all, rather than one from the last second before
    // 1970.
    EXPECT_EQ(waypoints[2].time, "");
}

TEST(GpsFormats, GpxOrderAndSegments)
{
    const std::string gpx = exporting::GpxText(Drives(), Marks());
    // The search can match only at position 0: nothing may stand before the XML declaration.
    EXPECT_EQ(gpx.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" ", 0), 0u);
    EXPECT_NE(gpx.find("xmlns=\"http://www.topografix.com/GPX/1/1\""), std::string::npos);
    // The waypoints come before the tracks, as GPX orders them.
    EXPECT_LT(gpx.rfind("<wpt "), gpx.find("<trk>"));
    // The recording without a fix makes no empty segment: 2 + 1.
    std::size_t segments = 0;
    // Each search starts one character after the last hit, or it would find the same tag forever.
    for (std::size_t at = gpx.find("<trkseg>"); at != std::string::npos; at = gpx.find("<trkseg>", at + 1))
        ++segments;
    EXPECT_EQ(segments, 3u);
    // Pins down the exact form: six decimals, a UTC time with Z, and no further element for a
    // point without a speed. The time is kStart plus 86400 s, one day.
    EXPECT_NE(gpx.find("<trkpt lat=\"-33.868800\" lon=\"-0.127800\"><time>2024-05-02T08:30:00Z</time></trkpt>"),
              std::string::npos);
    // No <time> element for the mark without a time.
    EXPECT_NE(gpx.find("<wpt lat=\"-1.500000\" lon=\"-2.250000\"><name>Untimed</name></wpt>"), std::string::npos);
}

TEST(GpsFormats, KmlReadBackByGpsbabel)
{
    desktop::TempDir folder("orvana-kml-");
    const std::vector<ExportTrack> tracks = Drives();
    const std::string kml = exporting::KmlText(tracks, Marks());
    const std::string path = WriteTemp(folder, "drives.kml", kml);
    EXPECT_NE(kml.find("<kml xmlns=\"http://www.opengis.net/kml/2.2\">"), std::string::npos);

    // Each drive's line: its points in order, the recordings joined.
    const std::vector<BabelPoint> line = Babel("kml", path, "-t");
    // KML has no segments to compare, so the expected line is simply every point of both drives
    // one after the other.
    std::vector<drives::TrackPoint> all;
    for (const ExportTrack& t : tracks)
        for (const ExportSegment& s : t.segments)
            all.insert(all.end(), s.points.begin(), s.points.end());
    ASSERT_EQ(line.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        ExpectPlace(line[i], all[i].latitude, all[i].longitude, "line point " + std::to_string(i));

    // The pins: start and end of each drive with their times, then the marks.
    const std::vector<BabelPoint> pins = Babel("kml", path, "-w");
    // The end of a drive is the last fix of its last recording, here segment 2, and its start is
    // the first fix of segment 0. The recordings between them get no pins of their own.
    const drives::TrackPoint& end1 = tracks[0].segments[2].points.back();
    const drives::TrackPoint& start2 = tracks[1].segments[0].points.front();
    const drives::TrackPoint& end2 = tracks[1].segments[0].points.back();
    struct Pin {
        const char* name;
        double lat, lon;
        std::int64_t time;
    } expected[] = {{"Start", all[0].latitude, all[0].longitude, all[0].time},
                    {"End", end1.latitude, end1.longitude, end1.time},
                    {"Start", start2.latitude, start2.longitude, start2.time},
                    {"End", end2.latitude, end2.longitude, end2.time},
                    {"Mark in", 10.7751, 106.6934, kStart + 2},
                    {"Mark out <b>", 10.7762, 106.6951, kStart + 61},
                    {"Untimed", -1.5, -2.25, -1}};
    // Two pins for each of the two drives and three marks make seven.
    ASSERT_EQ(pins.size(), std::size(expected));
    for (std::size_t i = 0; i < pins.size(); ++i) {
        ExpectPlace(pins[i], expected[i].lat, expected[i].lon, expected[i].name);
        EXPECT_EQ(pins[i].name, expected[i].name);
        // Only the time of day is compared, characters 11 to 18 of the text. The untimed mark is
        // left out, as it has none to compare.
        if (expected[i].time >= 0) {
            EXPECT_EQ(pins[i].time, TimeOf(expected[i].time).substr(11, 8)) << i;
        }
    }
}

// Control bytes and broken UTF-8 in names leave a document every XML
// parser reads, with the names otherwise as they were.
TEST(GpsFormats, OddNamesKeepTheXmlWhole)
{
    desktop::TempDir folder("orvana-names-");
    std::vector<ExportTrack> tracks = Drives();
    // In turn: a tab, an escape byte, a lead byte cut off by a space, a UTF-16 surrogate, U+FFFE,
    // a code point above U+10FFFF and a valid euro sign.
    tracks[0].name = "tab\there \x1b[0m & \xc3 \xed\xa0\x80 \xef\xbf\xbe \xf4\x90\x80\x80 ok \xe2\x82\xac";
    // Control bytes become "?", the tab among them although XML would allow it. Each byte of a bad
    // sequence becomes one U+FFFD, which gives 1, 3, 3 and 4 of them here. The euro sign is kept.
    const std::string expected = "tab?here ?[0m & \xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd "
                                 "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
                                 "\xef\xbf\xbd ok \xe2\x82\xac";
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"t.gpx", exporting::GpxText(tracks, Marks())},
                                     {"t.kml", exporting::KmlText(tracks, Marks())}}) {
        const std::string names = NamesByPython(WriteTemp(folder, name, text));
        EXPECT_NE(names.find(expected + "\n"), std::string::npos) << name << ":\n" << names;
        // The same rule for the second drive: "?" for \x01 and U+FFFD for \xff.
        EXPECT_NE(names.find("Drive 2 ?\xef\xbf\xbd\n"), std::string::npos) << name;
        EXPECT_NE(names.find("Mark out <b>\n"), std::string::npos) << name;
    }
}

TEST(GpsFormats, XmlEscapeCases)
{
    // Double quotes are escaped and single ones are not, so the result may stand inside an
    // attribute only if that is written with double quotes.
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"plain.MP4", "plain.MP4"},
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
        {"line\nbreak\r", "line?break?"},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x9a\x97", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x9a\x97"},  // é € 🚗 kept
        {"\xc3", "\xef\xbf\xbd"},                                                           // cut short at the end
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                                           // overlong '/'
        {"\xe0\x80\xaf", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},                           // overlong, 3 bytes
        {"\x80x", "\xef\xbf\xbdx"},                                                         // stray continuation
        {"\xe2\x82x", "\xef\xbf\xbd\xef\xbf\xbdx"},                                         // broken in the middle
    };
    for (const auto& c : cases)
        EXPECT_EQ(exporting::XmlEscape(c.in), c.out) << c.in;
    // The length is given because a plain C string would end at the NUL and the x would never be
    // tested.
    EXPECT_EQ(exporting::XmlEscape(std::string("nul\0x", 5)), "nul?x");
}

TEST(GpsFormats, CsvRows)
{
    std::vector<ExportTrack> tracks = Drives();
    // Cut down to keep the expected table short: 2 + 0 + 1 + 1 rows. The recording without a fix
    // gives none.
    tracks[0].segments[0].points.resize(2);
    tracks[0].segments[2].points.resize(1);
    tracks[1].segments[0].points.resize(1);
    tracks[1].segments[0].points[0].kmh = 12.345;
    // Fields are quoted only where they need it, with inner quotes doubled. The unknown speed
    // leaves the last field empty but keeps its comma, 12.345 is rounded to two decimals, and the
    // odd bytes of the second name pass through, as XML's rules do not apply here.
    EXPECT_EQ(exporting::CsvText(tracks),
              "track,recording,record,time,latitude,longitude,kmh\n"
              "Drive 1,a & <b>.mp4,0,2024-05-01T08:30:00Z,10.775000,106.693333,40.00\n"
              "Drive 1,a & <b>.mp4,1,2024-05-01T08:30:01Z,10.775123,106.693789,41.00\n"
              "Drive 1,\"caf\xc3\xa9 \"\"2\"\".ts\",0,2024-05-01T08:31:00Z,10.776000,106.694000,\n"
              "Drive 2 \x01\xff,south_west.ts,2,2024-05-02T08:30:00Z,-33.868800,-0.127800,12.35\n");
    const struct {
        std::string in, out;
    } fields[] = {{"a", "a"},
                  {"a,b", "\"a,b\""},
                  {"say \"hi\"", "\"say \"\"hi\"\"\""},
                  {"two\nlines", "\"two\nlines\""},
                  {"cr\r", "\"cr\r\""},
                  {"", ""}};
    // A comma, a quote, a line feed or a carriage return each call for quotes; an empty field
    // stays bare.
    for (const auto& f : fields)
        EXPECT_EQ(exporting::CsvField(f.in), f.out) << f.in;
}

// A place that is no place (NaN, past the poles) is left out everywhere;
// a track without places gives no KML placemarks and no GPX segment.
TEST(GpsFormats, UnplaceablePointsLeftOut)
{
    // One point for each way to be no place: latitude not a number, latitude past 90, longitude
    // infinite and longitude past -180. None is left, so the track counts as empty.
    ExportTrack track{"odd", {{"x.mp4", {Point(NAN, 1, kStart, 0), Point(91, 1, kStart, 1),
                                         Point(1, INFINITY, kStart, 2), Point(1, -181, kStart, 3)}}}};
    // The mark's name is "nan" as well, so the search below also shows that the whole mark is
    // dropped and not just its coordinates.
    const std::vector<ExportMark> marks = {{"nan", NAN, 0, -1}};
    for (const std::string& text :
         {exporting::GpxText({track}, marks), exporting::KmlText({track}, marks), exporting::CsvText({track})}) {
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << text;
        // Latitude 91 would be written as 91.000000.
        EXPECT_EQ(text.find("91."), std::string::npos) << text;
        EXPECT_EQ(text.find("<trkseg>"), std::string::npos) << text;
        EXPECT_EQ(text.find("<Placemark>"), std::string::npos) << text;
    }
    // One lone fix: no line, but a start and an end.
    const std::string kml = exporting::KmlText({{"one", {{"y.mp4", {Point(1, 2, kStart, 0)}}}}});
    EXPECT_EQ(kml.find("<LineString>"), std::string::npos);
    EXPECT_NE(kml.find("<name>Start</name>"), std::string::npos);
    EXPECT_NE(kml.find("<name>End</name>"), std::string::npos);
}

// Numbers keep their decimal point under a locale with a decimal comma.
TEST(GpsFormats, DecimalPointUnderAnyLocale)
{
    // Taken before the locale is changed, as the text to compare with. All three writers are in
    // it, since each prints numbers of its own.
    const std::string before = exporting::GpxText(Drives(), Marks()) + exporting::KmlText(Drives(), Marks()) +
                               exporting::CsvText(Drives());
    // setlocale returns null and changes nothing if the locale is not installed, so skipping here
    // leaves nothing to undo.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale here";
    const std::string after = exporting::GpxText(Drives(), Marks()) + exporting::KmlText(Drives(), Marks()) +
                              exporting::CsvText(Drives());
    // The locale holds for the whole process. It is set back before the check, as std::stod in
    // ReadUnicsv would otherwise stop at the decimal point in tests that run later.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(after, before);
}

TEST(GpsFormats, FormatNames)
{
    const struct {
        const char* text;
        bool ok;
        // Has no meaning where ok is false; the loop then does not look at it.
        exporting::GpsFormat format;
    } cases[] = {{"csv", true, exporting::GpsFormat::kCsv}, {"GPX", true, exporting::GpsFormat::kGpx},
                 {"Kml", true, exporting::GpsFormat::kKml}, {"", false, {}},
                 {"kmz", false, {}},  {"gpx ", false, {}}, {".gpx", false, {}}};
    for (const auto& c : cases) {
        exporting::GpsFormat format = exporting::GpsFormat::kCsv;
        // Upper and lower case are alike, but the name has to match as a whole: a trailing space
        // or a leading dot is refused, although GpsFormatExtension gives its names with the dot.
        EXPECT_EQ(exporting::ParseGpsFormat(c.text, &format), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(format, c.format) << c.text;
        }
    }
    EXPECT_STREQ(exporting::GpsFormatExtension(exporting::GpsFormat::kCsv), ".csv");
    EXPECT_STREQ(exporting::GpsFormatExtension(exporting::GpsFormat::kGpx), ".gpx");
    EXPECT_STREQ(exporting::GpsFormatExtension(exporting::GpsFormat::kKml), ".kml");
}

}  // namespace
