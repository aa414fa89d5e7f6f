#pragma once
// The player's speed read-out and speed graph apart from any window: the
// unit setting, the text beside the clock, the speed of the record the
// clock picked, the graph's samples and where the speed controls go.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drives/drive_model.h"
#include "skin/controls/skin_graph_rules.h"

namespace player {

enum class SpeedUnit { Kmh, Mph };

constexpr double kKmPerMile = 1.609344;

// "kmh" (also "km/h") or "mph", in any letter case and with blanks around;
// none for anything else, which leaves the default (km/h).
std::optional<SpeedUnit> ParseSpeedUnit(const std::string& text);

// The unit from its two sources, the environment (ORVANA_SPEED_UNIT) and
// the settings file (Player/SpeedUnit), as the maps settings decide theirs:
// the first that sets a value (an empty one counts as not set) wins, and a
// value that is not a unit gives the default rather than the next source.
SpeedUnit ResolveSpeedUnit(const std::optional<std::string>& environment, const std::optional<std::string>& file);

// km/h in the unit shown; a value without speed (negative, non-finite)
// stays -1.
double SpeedInUnit(double kmh, SpeedUnit unit);

// "52 km/h" or "32 mph", rounded to whole units; "– km/h" (an en dash) or
// "– mph" for no speed (negative or non-finite km/h).
std::string SpeedText(double kmh, SpeedUnit unit);

// The km/h of the track's point for record `record`, -1 when that record
// is no fix of the track (or the index is -1).
double KmhOfRecord(const std::vector<drives::TrackPoint>& points, int record);

// The track as the graph draws it: each fix at its play time with its speed
// in the unit shown (-1 where it has none).
std::vector<skin::GraphSample> SpeedSamples(const std::vector<drives::TrackPoint>& points, SpeedUnit unit);

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Box& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// Where the speed text and the graph go in the control bar: the text ends
// kSpeedGap pixels left of the elapsed-time text, on its line; the graph
// starts under the progress slider, below it by kGraphGap, ends kGraphGap
// short of the text and keeps kGraphGap above the bar's lowest row (whose
// top is `lowRowTop`). A graph lower than kGraphMinHeight or narrower than
// kGraphMinWidth is not shown (width 0).
constexpr int kSpeedGap = 12;
constexpr int kGraphGap = 6;
constexpr int kGraphMinHeight = 14;
constexpr int kGraphMinWidth = 60;
struct SpeedLayout {
    Box text;
    Box graph;
};
SpeedLayout LayOutSpeed(const Box& progress, const Box& elapsed, int textWidth, int lowRowTop);

}  // namespace player
