// orvana-gps FILE [--format csv|gpx|kml]: prints the telemetry the viewer
// keeps for a recording, as CSV, as a GPX track or as KML.
// orvana-gps --drives DIR [--format ...]: a folder's recordings joined into
// drives, with their figures or tracks.
// orvana-gps --keep-tiles FILE|DIR: stores the map tiles along the
// recording's or the folder's drives for the map to show offline.

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "drives/folder_reader.h"
#include "export/gps_formats.h"
#include "map/maps_settings.h"
#include "orvana_version.h"
#include "platform/platform.h"
#include "playback/recording_telemetry.h"
#include "recordings/file_scanner.h"
#include "telemetry/record_time.h"
#include "tiles/tile_service.h"

namespace {

// The words for the kind= field of the CSV's first line; a kind that is neither MP4 nor transport
// stream falls to "other".
const char* KindName(RecordingKind kind)
{
    switch (kind) {
    case KIND_MP4: return "mp4";
    case KIND_TS: return "ts";
    default: return "other";
    }
}

// A letter other than the positive one makes the value negative, a blank or damaged one included:
// with 'N' as positive, both 'S' and '?' give a southern latitude.
double SignedDegrees(double ddmm, char hemisphere, char positive)
{
    const double degrees = NmeaToDegrees(ddmm);
    return hemisphere == positive ? degrees : -degrees;
}

// The letters come from the recording as raw bytes. A comma would add a column and a control byte
// could break the row, so those and non-ASCII bytes become '?'; a space passes.
char Printable(char c)
{
    return (c >= 0x20 && c < 0x7f && c != ',') ? c : '?';
}

// Prints each record, also those without a valid fix, since the status column lets the reader sort
// them out. The stored ddmm values stand beside the signed degrees worked out from them.
void PrintCsv(const RecordingTelemetry& t)
{
    std::printf("index,date,time,lat_ddmm,lon_ddmm,lat_hemi,lon_hemi,status,latitude,longitude\n");
    int index = 0;
    for (const GPSRecord& r : t.timeline.Records()) {
        // The index counts from 0 over all records. The zero-padded widths are minimums, so a date
        // or time out of range is printed as stored, with more digits where needed, not cut or
        // dropped.
        std::printf("%d,%04d-%02d-%02d,%02d:%02d:%02d,%.4f,%.4f,%c,%c,%c,%.6f,%.6f\n", index++, r.year, r.month,
                    r.day, r.hour, r.minute, r.second, r.latitude, r.longitude, Printable(r.latitudeHemisphere),
                    Printable(r.longitudeHemisphere), Printable(r.status),
                    SignedDegrees(r.latitude, r.latitudeHemisphere, 'N'),
                    SignedDegrees(r.longitude, r.longitudeHemisphere, 'E'));
    }
}

// Writes one track with one segment straight from the records, signing places by their hemisphere
// letters. A skipped record does not start a new segment, so the points on either side of it
// become neighbours.
void PrintGpx(const RecordingTelemetry& t, const std::string& name)
{
    std::printf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<gpx version=\"1.1\" creator=\"orvana-gps\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                "  <trk>\n    <name>%s</name>\n    <trkseg>\n",
                exporting::XmlEscape(name).c_str());
    for (const GPSRecord& r : t.timeline.Records()) {
        if (r.status != 'A')
            continue;
        const double lat = SignedDegrees(r.latitude, r.latitudeHemisphere, 'N');
        const double lon = SignedDegrees(r.longitude, r.longitudeHemisphere, 'E');
        // The isfinite tests are needed beside the range tests: a NaN compares false with
        // everything, so "fabs(lat) > 90" alone would let it through.
        if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90.0 || std::fabs(lon) > 180.0)
            continue;
        std::printf("      <trkpt lat=\"%.6f\" lon=\"%.6f\">", lat, lon);
        // A point with an impossible date or time keeps its place and only loses its time element.
        // Second 60 is let in for leap seconds.
        if (r.year >= 1 && r.year <= 9999 && r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= 31 &&
            r.hour >= 0 && r.hour <= 23 && r.minute >= 0 && r.minute <= 59 && r.second >= 0 && r.second <= 60)
            std::printf("<time>%04d-%02d-%02dT%02d:%02d:%02dZ</time>", r.year, r.month, r.day, r.hour, r.minute,
                        r.second);
        std::printf("</trkpt>\n");
    }
    std::printf("    </trkseg>\n  </trk>\n</gpx>\n");
}

// One row per recording, with the drive's number repeated; a drive's own totals are not printed.
// Drives covering recordings 0 to 1 and 2 to 2 give rows numbered 1, 1 and 2.
void PrintDrivesCsv(const std::vector<drives::FolderRecording>& recordings, const std::vector<drives::Drive>& split)
{
    std::printf("drive,recording,records,fixes,distance_m,duration_s,max_kmh,avg_kmh\n");
    for (std::size_t d = 0; d < split.size(); ++d) {
        // Both first and last are indices into recordings and both belong to the drive, hence the
        // <=. The two vectors must therefore come from the same scan.
        for (int i = split[d].first; i <= split[d].last; ++i) {
            const drives::FolderRecording& r = recordings[static_cast<std::size_t>(i)];
            const drives::Figures& f = r.track.figures;
            std::printf("%zu,%s,%d,%d,%.1f,%.3f,%.2f,%.2f\n", d + 1, exporting::CsvField(r.name).c_str(),
                        f.records, f.fixes, f.distanceM, f.durationS, f.maxKmh, f.avgKmh);
        }
    }
}

// A track per drive, a segment per recording, for GPX and KML alike.
std::vector<exporting::ExportTrack> DriveTracks(const std::vector<drives::FolderRecording>& recordings,
                                                const std::vector<drives::Drive>& split)
{
    std::vector<exporting::ExportTrack> tracks;
    for (std::size_t d = 0; d < split.size(); ++d) {
        exporting::ExportTrack track;
        // Counted from 1, so that "Drive 2" here is the drive numbered 2 in the CSV.
        track.name = "Drive " + std::to_string(d + 1);
        for (int i = split[d].first; i <= split[d].last; ++i) {
            const drives::FolderRecording& r = recordings[static_cast<std::size_t>(i)];
            // A recording without points still adds its segment, an empty one, so the segments
            // stay in step with the drive's recordings.
            track.segments.push_back({r.name, r.track.points});
        }
        tracks.push_back(std::move(track));
    }
    return tracks;
}

// Writes by length and not as a printf format: the text holds names from the folder, and a '%' in
// one of them would be taken for a conversion.
void PrintText(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Scans the folder, reads each recording in the scanner's order, splits them into drives and
// prints those. Only a failed scan gives status 1; a recording that cannot be read does not stop
// the others.
int PrintDrives(const char* folder, exporting::GpsFormat format)
{
    FileScanner scanner;
    if (!scanner.Scan(folder)) {
        std::fprintf(stderr, "orvana-gps: cannot read the folder %s\n", folder);
        return 1;
    }
    // Sized before the walk because each recording is read into its own element through a pointer.
    // The walk must give no more names than GetCount told; the resize below drops elements left
    // over if it gives fewer.
    std::vector<drives::FolderRecording> recordings(scanner.GetCount());
    std::size_t i = 0;
    for (const char* name = scanner.GetFirstName(); name; name = scanner.GetNextName(name))
        drives::ReadFolderRecording(folder, name, &recordings[i++]);
    recordings.resize(i);
    // Only neighbours in this order are ever joined, so the recordings must not be sorted or
    // filtered after the split: the drives hold indices into them.
    const std::vector<drives::Drive> split = drives::SplitIntoDrives(recordings);
    switch (format) {
    case exporting::GpsFormat::kCsv: PrintDrivesCsv(recordings, split); break;
    case exporting::GpsFormat::kGpx: PrintText(exporting::GpxText(DriveTracks(recordings, split))); break;
    case exporting::GpsFormat::kKml: PrintText(exporting::KmlText(DriveTracks(recordings, split))); break;
    }
    return 0;
}

using LatLon = std::vector<std::pair<double, double>>;

// The fixes of one recording as the map places them; false when it cannot
// be read.
bool RecordingPath(const char* path, LatLon* out)
{
    // Probed before it is opened, for the same reason as in main: opening a FIFO would block.
    if (platform::ProbeFile(path) != platform::FileKind::Regular) {
        std::fprintf(stderr, "orvana-gps: cannot read %s\n", path);
        return false;
    }
    const std::string full(path);
    const auto cut = full.rfind('/');
    // The part after the last slash: "trip/a.ts" gives "a.ts", and a path without a slash is used
    // whole.
    const std::string name = cut == std::string::npos ? full : full.substr(cut + 1);
    const RecordingTelemetry t = LoadRecordingTelemetry(path, name.c_str());
    // A read that failed part-way counts as unreadable even if records were found before it, so
    // tiles are never chosen from half a track.
    if (t.ReadFailed() || !t.accepted) {
        std::fprintf(stderr, "orvana-gps: cannot read %s\n", path);
        return false;
    }
    // Only a transport stream's length is passed on; 0 means unknown. TrackOf then judges stray
    // clock times by the record count alone: 60 records allow 60 + 60 = 120 s either side of the
    // median time.
    const std::int64_t durationMs = t.kind == KIND_TS && t.streamDuration > 0 ? t.streamDuration : 0;
    // The track returned here is a temporary, but the loop's reference to its points member keeps
    // the whole of it alive until the loop ends.
    for (const drives::TrackPoint& p : drives::TrackOf(t.timeline.Records(), t.kind, durationMs).points)
        out->emplace_back(p.latitude, p.longitude);
    return true;
}

// The tiles along each drive of a folder, or along one recording.
bool TilesToKeep(const char* path, std::vector<tiles::TileKey>* keys)
{
    // One path per drive, or a single one for a recording. On failure the message has been printed
    // and *keys is left untouched.
    std::vector<LatLon> paths;
    struct stat st {};
    // A path that cannot be looked up also takes the else branch, where RecordingPath reports it
    // as unreadable.
    if (::stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
        FileScanner scanner;
        if (!scanner.Scan(path)) {
            std::fprintf(stderr, "orvana-gps: cannot read the folder %s\n", path);
            return false;
        }
        std::vector<drives::FolderRecording> recordings(scanner.GetCount());
        std::size_t i = 0;
        for (const char* name = scanner.GetFirstName(); name; name = scanner.GetNextName(name))
            drives::ReadFolderRecording(path, name, &recordings[i++]);
        recordings.resize(i);
        for (const drives::Drive& d : drives::SplitIntoDrives(recordings)) {
            // Each drive starts a path of its own, so the end of one drive is never joined to the
            // start of the next by tiles nobody drove through.
            paths.emplace_back();
            for (int r = d.first; r <= d.last; ++r)
                for (const drives::TrackPoint& p : recordings[static_cast<std::size_t>(r)].track.points)
                    paths.back().emplace_back(p.latitude, p.longitude);
        }
    } else {
        paths.emplace_back();
        if (!RecordingPath(path, &paths.back()))
            return false;
    }
    // Drives over the same roads share tiles; each key is kept once, in the order first met. The
    // search is linear, so its cost grows with the square of the number of distinct tiles.
    std::vector<tiles::TileKey> seen;
    for (const LatLon& drive : paths) {
        for (const tiles::TileKey& key : tiles::TilesAlongPath(drive)) {
            if (std::find(seen.begin(), seen.end(), key) == seen.end())
                seen.push_back(key);
        }
    }
    *keys = std::move(seen);
    return true;
}

// Works out the tiles first, then checks the settings, and makes the service only when there is
// something to fetch and a store to put it in. Each failure prints its reason and gives status 1.
int KeepTiles(const char* path)
{
    std::vector<tiles::TileKey> keys;
    if (!TilesToKeep(path, &keys))
        return 1;
    if (keys.empty()) {
        std::fprintf(stderr, "orvana-gps: %s has no GPS fix\n", path);
        return 1;
    }
    // The viewer's own settings: the same server, store and regions.
    const mapview::MapsSettings maps = mapview::LoadMapsSettings();
    if (maps.tileStoreMB <= 0) {
        std::fprintf(stderr, "orvana-gps: no tile store is kept (Maps/TileStoreMB is 0)\n");
        return 1;
    }
    tiles::ServiceSettings settings;
    settings.tileServer = maps.tileServer;
    settings.storePath = mapview::TileStorePath();
    // The setting counts megabytes of 1,048,576 bytes, so 500 becomes 524,288,000. The closing
    // message divides by 1e6 instead, and its figure for the same bytes is a little higher.
    settings.storeLimitBytes = maps.tileStoreMB * 1024 * 1024;
    settings.regions = maps.regions;
    settings.userAgent = std::string("Orvana/") + ORVANA_VERSION;
    std::string error;
    bool kept = false;
    std::int64_t stored = 0;
    {
        // The service lives only inside this block and is gone before the outcome is printed, so
        // the stored size has to be read before the brace closes.
        const std::unique_ptr<tiles::TileService> service = tiles::MakeTileService(settings);
        // Starts at -1 so that a first report of 0 is printed too, and afterwards stops the same
        // count from being printed twice. With 23 tiles the lines are for 0, 10, 20 and 23, as far
        // as those counts are reported.
        int shown = -1;
        kept = service->Keep(
            keys,
            [&](int done, int total) {
                // Every tenth, and the last.
                if (done != shown && (done % 10 == 0 || done == total)) {
                    std::fprintf(stderr, "%d of %d tiles\n", done, total);
                    shown = done;
                }
                return true;
            },
            &error);
        stored = service->StoreBytes();
    }
    if (!kept) {
        std::fprintf(stderr, "orvana-gps: %s\n", error.c_str());
        return 1;
    }
    // The one line on stdout; progress and errors go to stderr. The count is that of the distinct
    // tiles asked for, not of those fetched in this run.
    std::printf("kept %zu tiles along %s in %s (%.1f MB stored)\n", keys.size(), path,
                settings.storePath.c_str(), static_cast<double>(stored) / 1e6);
    return 0;
}

const char kUsage[] = "Usage: orvana-gps FILE [--format csv|gpx|kml]\n"
                      "       orvana-gps --drives DIR [--format csv|gpx|kml]\n"
                      "       orvana-gps --keep-tiles FILE|DIR\n";

const char kHelp[] =
    "Prints the GPS records that the Orvana viewer reads from a dash-camera\n"
    "recording (MP4 or MPEG transport stream).\n"
    "\n"
    "As CSV (the default): a first line '# kind=<mp4|ts|other> accepted=<yes|no>\n"
    "records=<n> duration_ms=<n>', then CSV with one row per record. As GPX:\n"
    "a GPX 1.1 track of the records with a valid fix. As KML: a KML 2.2\n"
    "document with the recording's track as a line and pins at its start and\n"
    "end, the fixes placed as the viewer's map places them.\n"
    "\n"
    "With --drives DIR: the folder's recordings in the viewer's order, joined\n"
    "into drives where one starts more than 120 s after the one before ended;\n"
    "CSV 'drive,recording,records,fixes,distance_m,duration_s,max_kmh,avg_kmh'\n"
    "(speeds from the GPS fixes; a recording that cannot be read has 0\n"
    "records); as GPX one GPX 1.1 document with a track per drive and a\n"
    "segment per recording; as KML one KML 2.2 document with a line per drive\n"
    "(its recordings joined) and pins at each drive's start and end.\n"
    "\n"
    "With --keep-tiles FILE|DIR: stores the map tiles along the recording's\n"
    "track, or along each drive of the folder (zooms 10 to 16, a tile either\n"
    "side, at most 600 a drive), in the viewer's tile store, so that the map\n"
    "shows them without a network. Uses the viewer's map settings (tile\n"
    "server, store size, regions); tiles a region or the store already holds\n"
    "fresh are not fetched again. Tells 'N of M tiles' on standard error as\n"
    "it goes, and one line when done.\n"
    "\n"
    "Options:\n"
    "  --format FORMAT  csv, gpx or kml (any case); csv unless given\n"
    "  --gpx      the same as --format gpx\n"
    "  --drives DIR  the drives of a folder's recordings\n"
    "  --keep-tiles FILE|DIR  store the map tiles along its tracks\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the file cannot be read (also when a\n"
    "read fails part-way; nothing is printed then), is no regular file or is\n"
    "refused, or the folder cannot be read; with --keep-tiles also when there\n"
    "is no GPS fix or the tile server cannot be reached), 2 on a usage error.\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    std::fputs("Try 'orvana-gps --help' for more information.\n", stderr);
    return 2;
}

// Names the option before the usage text and hands on Usage's status 2.
int UnknownOption(const char* option)
{
    std::fprintf(stderr, "orvana-gps: unrecognized option '%s'\n", option);
    return Usage();
}

}  // namespace

// Reads all arguments first and only then picks one of three modes: keeping tiles, a folder's
// drives, or a single recording. Modes that exclude each other are thus refused whatever their
// order on the command line.
int main(int argc, char** argv)
{
    const char* path = nullptr;
    const char* folder = nullptr;
    const char* keep = nullptr;
    bool formatGiven = false;
    exporting::GpsFormat format = exporting::GpsFormat::kCsv;
    // One format only: a second that differs is a contradiction.
    auto setFormat = [&](exporting::GpsFormat wanted) {
        // "--gpx --format gpx" agrees with itself and passes, "--gpx --format csv" fails. The flag
        // is needed because format starts as CSV: without it a first "--gpx" would already look
        // like a contradiction.
        if (formatGiven && wanted != format)
            return false;
        formatGiven = true;
        format = wanted;
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gpx") == 0) {
            if (!setFormat(exporting::GpsFormat::kGpx))
                return Usage();
        } else if (std::strcmp(argv[i], "--format") == 0) {
            // The value is the next argument, whatever it looks like; without this test the ++i
            // below would step onto the null that ends argv.
            if (i + 1 >= argc)
                return Usage();
            exporting::GpsFormat wanted;
            if (!exporting::ParseGpsFormat(argv[++i], &wanted)) {
                std::fprintf(stderr, "orvana-gps: unknown format '%s'\n", argv[i]);
                return Usage();
            }
            if (!setFormat(wanted))
                return Usage();
        } else if (std::strcmp(argv[i], "--drives") == 0) {
            // A second --drives is refused even if it names the same folder.
            if (folder || i + 1 >= argc)
                return Usage();
            folder = argv[++i];
        } else if (std::strcmp(argv[i], "--keep-tiles") == 0) {
            if (keep || i + 1 >= argc)
                return Usage();
            keep = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            // Acts as soon as the loop reaches it, so arguments after it are not looked at, while
            // a mistake before it has already ended the run.
            std::printf("%s\n%s", kUsage, kHelp);
            return 0;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("orvana-gps %s\n", ORVANA_VERSION);
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return UnknownOption(argv[i]);
        } else if (!path) {
            // A lone "-" also arrives here and is taken as a file name, not as standard input.
            path = argv[i];
        } else {
            return Usage();
        }
    }
    // A format has no meaning for tiles, so one given explicitly is refused, even the default csv;
    // this is why formatGiven is kept apart from format.
    if (keep)
        return path || folder || formatGiven ? Usage() : KeepTiles(keep);
    if (folder)
        return path ? Usage() : PrintDrives(folder, format);
    if (!path)
        return Usage();

    const std::string full(path);
    const auto cut = full.rfind('/');
    const std::string name = cut == std::string::npos ? full : full.substr(cut + 1);

    // Told by its type before any open: a FIFO would wait for a writer.
    switch (platform::ProbeFile(path)) {
    case platform::FileKind::Regular: break;
    case platform::FileKind::NotRegular:
        std::fprintf(stderr, "orvana-gps: %s is not a regular file\n", path);
        return 1;
    case platform::FileKind::Unreadable:
        std::fprintf(stderr, "orvana-gps: cannot read %s\n", path);
        return 1;
    }

    const RecordingTelemetry t = LoadRecordingTelemetry(path, name.c_str());
    // Records up to a failed read are no telemetry of the whole recording:
    // nothing goes out as if it were.
    if (t.ReadFailed()) {
        std::fprintf(stderr, "orvana-gps: %s: read error at byte %lld\n", path,
                     static_cast<long long>(t.readErrorAt));
        return 1;
    }
    // Printed before the test for acceptance, so a refused file still gives this line, with
    // accepted=no, on stdout along with status 1. The duration is -1 for anything but a transport
    // stream.
    if (format == exporting::GpsFormat::kCsv)
        std::printf("# kind=%s accepted=%s records=%d duration_ms=%d\n", KindName(t.kind),
                    t.accepted ? "yes" : "no", t.timeline.Count(), t.kind == KIND_TS ? t.streamDuration : -1);
    if (!t.accepted) {
        std::fprintf(stderr, "orvana-gps: %s is not a recording the viewer plays\n", path);
        return 1;
    }
    switch (format) {
    case exporting::GpsFormat::kCsv: PrintCsv(t); break;
    case exporting::GpsFormat::kGpx: PrintGpx(t, name); break;
    case exporting::GpsFormat::kKml: {
        // As the drives have it: the map's places, the stream's share of time.
        const std::int64_t durationMs = t.kind == KIND_TS && t.streamDuration > 0 ? t.streamDuration : 0;
        // TrackOf leaves out fixes that cannot be placed and those with stray clock times, and it
        // takes an MP4's coordinates without their letters. The KML can therefore hold other
        // points than the CSV and GPX, which are made from the records directly.
        const drives::RecordingTrack track = drives::TrackOf(t.timeline.Records(), t.kind, durationMs);
        // The nested braces build a list of one track with one segment, both named after the
        // recording.
        PrintText(exporting::KmlText({{name, {{name, track.points}}}}));
        break;
    }
    }
    return 0;
}
