#pragma once
// The GPS track of a recording or of a whole drive as GPX 1.1, KML 2.2 and
// CSV, for other programs to read. Window-free.

#include <cstdint>
#include <string>
#include <vector>

#include "drives/drive_model.h"

namespace exporting {

// One recording's part of a track.
struct ExportSegment {
    std::string name;  // the recording's file name
    std::vector<drives::TrackPoint> points;
};

// A drive (or a lone recording): one track.
struct ExportTrack {
    std::string name;  // "Drive 1", or the recording's name
    std::vector<ExportSegment> segments;
};

// A place to pin: the start and end of the span, a mark.
struct ExportMark {
    std::string name;  // "Mark in", "Mark out", ...
    double latitude = 0;  // decimal degrees
    double longitude = 0;
    std::int64_t time = -1;  // wall-clock seconds (drives::WallTimeText), -1 for none
};

// GPX 1.1: a <trk> per track, a <trkseg> per segment that has points, each
// <trkpt> with its <time>; the marks as <wpt>.
std::string GpxText(const std::vector<ExportTrack>& tracks, const std::vector<ExportMark>& marks = {});
// KML 2.2: per track a Placemark with the path as a LineString, a Placemark
// at its start and at its end, and one at each mark.
std::string KmlText(const std::vector<ExportTrack>& tracks, const std::vector<ExportMark>& marks = {});
// CSV with the header "track,recording,record,time,latitude,longitude,kmh",
// a row per point.
std::string CsvText(const std::vector<ExportTrack>& tracks);

// One recording's records (a clip's, say) as a track of one segment, both
// named `name`; the kind comes from the name, the play times from
// `durationMs` as the player reads them.
ExportTrack TrackOfRecording(const std::vector<GPSRecord>& records, const std::string& name, std::int64_t durationMs);

enum class GpsFormat { kCsv, kGpx, kKml };
// "csv", "gpx", "kml" (any case); false for another.
bool ParseGpsFormat(const std::string& text, GpsFormat* format);
const char* GpsFormatExtension(GpsFormat format);  // ".csv", ".gpx", ".kml"

// Text for XML character data and attribute values: the markup characters
// as entities, control bytes as '?' (XML 1.0 has no place for them) and
// each byte of broken UTF-8 as U+FFFD.
std::string XmlEscape(const std::string& text);
// A CSV field, quoted where the text holds a separator, a quote or a line
// break.
std::string CsvField(const std::string& text);

}  // namespace exporting
