#pragma once
// A folder's recordings as drives: each recording's track of fixes with the
// speed between them, its distance, duration and speeds, and the split of
// the folder into drives at the pauses between recordings. Window-free.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "telemetry/gps_record.h"
#include "telemetry/recording_kind.h"

namespace drives {

constexpr double kEarthRadiusM = 6371008.8;
// A pair of fixes faster than this is a jump of the receiver, not driving.
constexpr double kJumpKmh = 300.0;
// A pause longer than this between two recordings starts a new drive.
constexpr double kDefaultDriveGapS = 120.0;

// Great-circle distance in metres between two places in decimal degrees.
double HaversineMeters(double lat1, double lon1, double lat2, double lon2);

// One fix, where the map puts the car for it.
struct TrackPoint {
    double latitude = 0;   // decimal degrees
    double longitude = 0;
    std::int64_t time = 0;  // the record's wall-clock seconds (see WallTimeText)
    int record = 0;         // index among the recording's records
    // Playback time in milliseconds at which the player shows this record.
    std::int64_t playMs = 0;
    // km/h over the pair ending here, or over the pair starting here where
    // that one does not count (the first fix, after a jump); -1 when neither
    // counts.
    double kmh = -1;
};

struct Figures {
    int records = 0;
    int fixes = 0;
    double distanceM = 0;
    double durationS = 0;
    double maxKmh = 0;
    double avgKmh = 0;
    // The counted time steps, which the average is taken over.
    double countedS = 0;
};

struct RecordingTrack {
    std::vector<TrackPoint> points;
    Figures figures;
    // Wall-clock seconds of the first and last fix; meaningful when there
    // are points.
    std::int64_t firstFixTime = 0;
    std::int64_t lastFixTime = 0;
};

// The track of one recording's records. `durationMs` is the recording's own
// length (video), 0 when unknown; it gives the figures' duration and, for a
// transport stream, the play time of each record.
RecordingTrack TrackOf(const std::vector<GPSRecord>& records, RecordingKind kind, std::int64_t durationMs);

// One recording of a folder, in the scanner's order.
struct FolderRecording {
    std::string name;
    RecordingTrack track;
    // False while its telemetry has not been read, and when it could not be.
    bool read = false;
    // Wall-clock seconds of the time in its name (see NameTime), -1 without.
    std::int64_t nameTime = -1;
    // An MP4 the camera never finished (its index missing or cut short):
    // the list marks it, and opening it offers a repaired copy.
    bool cut = false;
};

// The wall-clock seconds a name like d01_2015-06-30-14-05-09.ts carries,
// -1 for any other name.
std::int64_t NameTime(const std::string& name);

// Times in the model count wall-clock seconds as if every day had 86,400
// (a record's fields and a name's are compared with each other only).
// "2024-05-01T08:30:00Z" for such a time.
std::string WallTimeText(std::int64_t seconds);

struct Drive {
    int first = 0;  // indices into the folder's recordings, inclusive
    int last = 0;
    Figures figures;
};

// Splits the recordings into drives where the next one starts more than
// `gapS` after the previous one ended. A recording's start and end are its
// first and last fix times, else its name's time (and that plus its
// duration); a recording with neither joins the drive before it.
std::vector<Drive> SplitIntoDrives(const std::vector<FolderRecording>& recordings,
                                   double gapS = kDefaultDriveGapS);

// Fewer points for drawing: keeps the first and last and every point that
// lies more than `toleranceM` off the simplified line (Douglas-Peucker).
std::vector<TrackPoint> Simplify(const std::vector<TrackPoint>& points, double toleranceM);
// The same over stretches of kSimplifyStretch points, whose ends stay (so
// that the cost stays near linear for any shape), and never more than
// `most` points (at least 2): the tolerance rises as far as that needs, and
// no further.
constexpr std::size_t kSimplifyStretch = 512;
std::vector<TrackPoint> SimplifyToAtMost(const std::vector<TrackPoint>& points, double toleranceM,
                                         std::size_t most);

}  // namespace drives
