#pragma once
// The playing drive's whole track as the map page draws it: the points cut
// down to what the page draws without a pause, the text handed to the
// page's show_track, and the address the page goes to when the track is
// clicked. Window-free.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drives/drive_model.h"

namespace mapview {

// A point the page gets: where, how fast, and what to play for it.
struct DriveTrackPoint {
    double latitude = 0;  // decimal degrees
    double longitude = 0;
    double kmh = -1;      // -1: no speed
    int recording = 0;    // index into the drive's recording names
    std::int64_t playMs = 0;
};

// Off the line by less than this, a point is not drawn: at street zoom a
// pixel is about a metre.
constexpr double kTrackToleranceM = 3.0;
// At most this many points go to the page; a longer drive is simplified
// with a larger tolerance until it fits.
constexpr std::size_t kTrackPointCap = 5000;

// `points` with the index of each one's recording beside it
// (`recordingOfPoint[i]` for `points[i]`; a point without one is dropped,
// as is one with a coordinate that is no number or off the globe). The
// rest simplified (drives::Simplify) to at most `cap` points, the first and
// last of the drive always kept.
std::vector<DriveTrackPoint> TrackForPage(const std::vector<drives::TrackPoint>& points,
                                          const std::vector<int>& recordingOfPoint, std::size_t cap = kTrackPointCap,
                                          double toleranceM = kTrackToleranceM);

// The speed bands the track is coloured by: a point at less than `belowKmh`
// (the last band: any speed) is drawn in `colour`.
struct SpeedBand {
    double belowKmh;
    const char* colour;
};
extern const SpeedBand kSpeedBands[4];
extern const char* const kNoSpeedColour;
// The track's one colour when it is not coloured by speed.
extern const char* const kPlainTrackColour;

// The page's show_track argument, JSON:
//   {"bySpeed":B,"bands":[[below|null,"#rrggbb"],...],"none":"#rrggbb",
//    "plain":"#rrggbb","points":[[lat,lon,kmh,recording,playMs],...]}
// Numbers only (and our own colours): coordinates with six decimals, speed
// with one (-1 for none); a point that is no number is left out.
std::string TrackJson(const std::vector<DriveTrackPoint>& points, bool bySpeed);

// The address the page goes to when the user clicks its track, e.g.
// "orvana-track:pick?recording=2&ms=61500".
struct TrackPick {
    int recording = 0;
    std::int64_t playMs = 0;
    bool operator==(const TrackPick& other) const
    {
        return recording == other.recording && playMs == other.playMs;
    }
};
std::string TrackPickUrl(const TrackPick& pick);
// Exactly that form, plain decimal digits (at most 9 and 15 of them), and
// nothing else; none for any other address.
std::optional<TrackPick> ParseTrackPick(const std::string& url);

}  // namespace mapview
