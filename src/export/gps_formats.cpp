/*
 * Builds GPX, KML and CSV documents in memory from tracks, segments and points, and hands each
 * back as one string. The three writers walk the data in the order given and share the same
 * helpers: Placeable drops fixes outside the globe's range, Degrees prints coordinates, and
 * XmlEscape or CsvField makes names fit the format. TrackOfRecording prepares the input for a lone
 * recording, while ParseGpsFormat and GpsFormatExtension let a caller go from a typed format name
 * to a file ending. No state is kept between calls.
 */
#include "export/gps_formats.h"
#include "platform/utf8.h"

#include "telemetry/recording_kind.h"

#include <charconv>
#include <cmath>

namespace exporting {

namespace {

// Fixed decimals without the C locale's say: a decimal comma in a GPX
// would make another number of it.
void AppendFixed(std::string* out, double value, int decimals)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // A value whose digits do not fit the 64 characters sets an error, and then nothing is
    // appended, so the caller's field stays empty instead of cut short.
    if (result.ec == std::errc())
        out->append(text, result.ptr);
}

// Six decimals of a degree are about 0.11 m of latitude; 48.5 becomes 48.500000.
std::string Degrees(double value)
{
    std::string out;
    AppendFixed(&out, value, 6);
    return out;
}

bool Placeable(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

// The length of the well-formed UTF-8 sequence at `i` that XML allows, 0
// when there is none.
std::size_t Utf8Length(const std::string& text, std::size_t i)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + i;
    const std::size_t length = platform::Utf8SequenceLength(s, text.size() - i);
    // U+FFFE and U+FFFF are no XML characters.
    if (length == 3 && s[0] == 0xef && s[1] == 0xbf && s[2] >= 0xbe)
        return 0;
    return length;
}

void AppendKmlPlace(std::string* out, const std::string& name, double latitude, double longitude,
                    std::int64_t time)
{
    *out += "    <Placemark>\n      <name>" + XmlEscape(name) + "</name>\n";
    if (time >= 0)
        *out += "      <TimeStamp><when>" + drives::WallTimeText(time) + "</when></TimeStamp>\n";
    *out += "      <Point><coordinates>" + Degrees(longitude) + "," + Degrees(latitude) +
            "</coordinates></Point>\n    </Placemark>\n";
}

}  // namespace

std::string XmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8Length(text, i);
            // Stepping one byte lets the scan find the next good character: a stray 0xC3 before
            // "A" gives U+FFFD and then A. A refused U+FFFE takes three rounds, as its two
            // trailing bytes are no sequence starts either, and gives three U+FFFD.
            if (length == 0) {
                out += "\xef\xbf\xbd";
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Tab and line breaks lie below 0x20 as well, so they also turn into '?' and an escaped
        // name stays on one line.
        default: out += c < 0x20 ? '?' : static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    // Quotes inside are doubled, as CSV readers expect: a,"b" becomes "a,""b""".
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string GpxText(const std::vector<ExportTrack>& tracks, const std::vector<ExportMark>& marks)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"orvana-gps\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    // GPX puts the waypoints before the routes and the tracks.
    for (const ExportMark& m : marks) {
        if (!Placeable(m.latitude, m.longitude))
            continue;
        out += "  <wpt lat=\"" + Degrees(m.latitude) + "\" lon=\"" + Degrees(m.longitude) + "\">";
        if (m.time >= 0)
            out += "<time>" + drives::WallTimeText(m.time) + "</time>";
        out += "<name>" + XmlEscape(m.name) + "</name></wpt>\n";
    }
    for (const ExportTrack& track : tracks) {
        // The track is written even when none of its points can be placed; it then holds just its
        // name, whereas KmlText leaves such a track out.
        out += "  <trk>\n    <name>" + XmlEscape(track.name) + "</name>\n";
        for (const ExportSegment& segment : track.segments) {
            std::string points;
            for (const drives::TrackPoint& p : segment.points) {
                if (!Placeable(p.latitude, p.longitude))
                    continue;
                points += "      <trkpt lat=\"" + Degrees(p.latitude) + "\" lon=\"" + Degrees(p.longitude) +
                          "\"><time>" + drives::WallTimeText(p.time) + "</time></trkpt>\n";
            }
            // GPX wants at least one point in a segment.
            if (!points.empty())
                out += "    <trkseg>\n" + points + "    </trkseg>\n";
        }
        out += "  </trk>\n";
    }
    return out + "</gpx>\n";
}

std::string KmlText(const std::vector<ExportTrack>& tracks, const std::vector<ExportMark>& marks)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n  <Document>\n";
    for (const ExportTrack& track : tracks) {
        // These point into the caller's tracks and run across all segments, so the path is one
        // line through the whole track: the end of one recording is joined straight to the start
        // of the next, where GpxText keeps them apart.
        const drives::TrackPoint* first = nullptr;
        const drives::TrackPoint* last = nullptr;
        std::string coordinates;
        for (const ExportSegment& segment : track.segments) {
            for (const drives::TrackPoint& p : segment.points) {
                if (!Placeable(p.latitude, p.longitude))
                    continue;
                if (!first)
                    first = &p;
                else
                    coordinates += ' ';
                last = &p;
                // KML puts longitude before latitude, the reverse of the GPX attributes and the
                // CSV columns.
                coordinates += Degrees(p.longitude) + "," + Degrees(p.latitude);
            }
        }
        if (!first)
            continue;
        // A line needs two places; a lone fix still gets its start and end.
        if (first != last)
            out += "    <Placemark>\n      <name>" + XmlEscape(track.name) +
                   "</name>\n      <LineString>\n        <tessellate>1</tessellate>\n        <coordinates>" +
                   coordinates + "</coordinates>\n      </LineString>\n    </Placemark>\n";
        AppendKmlPlace(&out, "Start", first->latitude, first->longitude, first->time);
        AppendKmlPlace(&out, "End", last->latitude, last->longitude, last->time);
    }
    for (const ExportMark& m : marks)
        if (Placeable(m.latitude, m.longitude))
            AppendKmlPlace(&out, m.name, m.latitude, m.longitude, m.time);
    return out + "  </Document>\n</kml>\n";
}

std::string CsvText(const std::vector<ExportTrack>& tracks)
{
    std::string out = "track,recording,record,time,latitude,longitude,kmh\n";
    for (const ExportTrack& track : tracks) {
        const std::string trackField = CsvField(track.name);
        for (const ExportSegment& segment : track.segments) {
            const std::string recordingField = CsvField(segment.name);
            for (const drives::TrackPoint& p : segment.points) {
                if (!Placeable(p.latitude, p.longitude))
                    continue;
                out += trackField + "," + recordingField + "," + std::to_string(p.record) + "," +
                       drives::WallTimeText(p.time) + "," + Degrees(p.latitude) + "," + Degrees(p.longitude) + ",";
                // An unknown speed, negative or not finite, leaves the last column empty; the
                // comma before it is already written, so the row keeps its seven fields.
                if (p.kmh >= 0 && std::isfinite(p.kmh))
                    AppendFixed(&out, p.kmh, 2);
                out += "\n";
            }
        }
    }
    return out;
}

bool ParseGpsFormat(const std::string& text, GpsFormat* format)
{
    // Letters are folded by hand for ASCII alone, so the locale has no say; on an unknown name
    // *format keeps its old value.
    std::string lower;
    for (char c : text)
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "csv")
        *format = GpsFormat::kCsv;
    else if (lower == "gpx")
        *format = GpsFormat::kGpx;
    else if (lower == "kml")
        *format = GpsFormat::kKml;
    else
        return false;
    return true;
}

const char* GpsFormatExtension(GpsFormat format)
{
    switch (format) {
    case GpsFormat::kCsv: return ".csv";
    case GpsFormat::kGpx: return ".gpx";
    case GpsFormat::kKml: return ".kml";
    }
    // Reached just for a value outside the enumeration, since the switch covers its three formats.
    return "";
}

ExportTrack TrackOfRecording(const std::vector<GPSRecord>& records, const std::string& name, std::int64_t durationMs)
{
    // The inner braces make one segment with the same name and no points, so front() below is
    // valid and has its points filled in.
    ExportTrack track{name, {{name, {}}}};
    track.segments.front().points = drives::TrackOf(records, GetRecordingKind(name.c_str()), durationMs).points;
    return track;
}

}  // namespace exporting
