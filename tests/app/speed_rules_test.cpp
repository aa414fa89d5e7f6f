// The speed read-out's rules without a window: the unit setting, the text,
// the speed of the record the clock picked, the graph's samples and where
// the text and the graph go in the control bar.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/speed_rules.h"

namespace {

using player::SpeedUnit;

// NaN compares unequal to everything, itself included, so the tables feed it in but expect the
// text or the -1 it turns into.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SpeedRules, UnitSetting)
{
    // Case and outer white space are ignored, but the rest has to match whole: " MPH\t" is
    // accepted, while "m ph" and "mphx" give no unit rather than a near match.
    const struct {
        const char* text;
        std::optional<SpeedUnit> unit;
    } rows[] = {
        {"kmh", SpeedUnit::Kmh}, {"km/h", SpeedUnit::Kmh}, {"KMH", SpeedUnit::Kmh},
        {"mph", SpeedUnit::Mph}, {" MPH\t", SpeedUnit::Mph}, {"Mph\r\n", SpeedUnit::Mph},
        {"", std::nullopt},      {"   ", std::nullopt},      {"miles", std::nullopt},
        {"m ph", std::nullopt},  {"mphx", std::nullopt},     {"kph", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(player::ParseSpeedUnit(row.text), row.unit) << "'" << row.text << "'";

    const std::optional<std::string> none;
    // The environment decides as soon as it holds any text, even text that is no unit: "mhp" over
    // a file with "mph" ends at the default and the file is not consulted. Only an unset or empty
    // environment lets the file speak.
    const struct {
        const char* row;
        std::optional<std::string> environment, file;
        SpeedUnit unit;
    } sources[] = {
        {"neither", none, none, SpeedUnit::Kmh},
        {"file", none, "mph", SpeedUnit::Mph},
        {"environment wins", "kmh", "mph", SpeedUnit::Kmh},
        {"environment alone", "mph", none, SpeedUnit::Mph},
        {"empty environment counts as not set", "", "mph", SpeedUnit::Mph},
        {"a typo gives the default, not the file's", "mhp", "mph", SpeedUnit::Kmh},
        {"a typo in the file", none, "miles", SpeedUnit::Kmh},
    };
    for (const auto& row : sources)
        EXPECT_EQ(player::ResolveSpeedUnit(row.environment, row.file), row.unit) << row.row;
}

TEST(SpeedRules, TextBesideTheClock)
{
    // The UTF-8 bytes of an en dash, escaped so that the expected text does not depend on the
    // source file's encoding.
    const std::string dash = "\xE2\x80\x93";
    // Conversion comes before rounding, and halves go up: 52 km/h / 1.609344 is 32.3 and shows as
    // 32 mph. Anything below zero means no speed, so -0.001 must give the dash and not round to 0.
    // 1e300 is finite but still gives the dash, so a check for infinity alone would not be enough.
    const struct {
        double kmh;
        SpeedUnit unit;
        std::string text;
    } rows[] = {
        {52, SpeedUnit::Kmh, "52 km/h"},
        {52.4, SpeedUnit::Kmh, "52 km/h"},
        {52.5, SpeedUnit::Kmh, "53 km/h"},
        {0, SpeedUnit::Kmh, "0 km/h"},
        {0.4, SpeedUnit::Kmh, "0 km/h"},
        {299.9, SpeedUnit::Kmh, "300 km/h"},
        {52, SpeedUnit::Mph, "32 mph"},
        {1.609344 * 60, SpeedUnit::Mph, "60 mph"},
        {100, SpeedUnit::Mph, "62 mph"},
        {-1, SpeedUnit::Kmh, dash + " km/h"},
        {-1, SpeedUnit::Mph, dash + " mph"},
        {-0.001, SpeedUnit::Kmh, dash + " km/h"},
        {kNaN, SpeedUnit::Kmh, dash + " km/h"},
        {std::numeric_limits<double>::infinity(), SpeedUnit::Kmh, dash + " km/h"},
        {1e300, SpeedUnit::Kmh, dash + " km/h"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(player::SpeedText(row.kmh, row.unit), row.text) << row.kmh;
}

drives::TrackPoint Point(int record, std::int64_t playMs, double kmh)
{
    // Sets just the record, time and speed; the position plays no part in these tests.
    drives::TrackPoint p;
    p.record = record;
    p.playMs = playMs;
    p.kmh = kmh;
    return p;
}

TEST(SpeedRules, SpeedOfTheRecordTheClockPicked)
{
    // Records 2 and 5 are no fixes: the track has no point for them.
    const std::vector<drives::TrackPoint> track = {Point(0, 0, 31), Point(1, 1000, 42), Point(3, 3000, -1),
                                                   Point(4, 4000, 55.5), Point(6, 6000, kNaN)};
    // The look-up goes by record number, not by place in the vector: record 4 is the element at
    // index 3. A record without a point, a number outside the track and a speed that is NaN all
    // come back as -1.
    const struct {
        int record;
        double kmh;
    } rows[] = {{0, 31}, {1, 42}, {2, -1}, {3, -1}, {4, 55.5}, {5, -1}, {6, -1}, {7, -1}, {-1, -1}, {-100, -1}};
    for (const auto& row : rows)
        EXPECT_EQ(player::KmhOfRecord(track, row.record), row.kmh) << "record " << row.record;
    EXPECT_EQ(player::KmhOfRecord({}, 0), -1) << "no fixes";

    // Each point yields one sample, unknown speeds included, so sample indices below are the same
    // as track indices.
    const auto samples = player::SpeedSamples(track, SpeedUnit::Mph);
    ASSERT_EQ(samples.size(), track.size());
    EXPECT_EQ(samples[1].timeMs, 1000);
    EXPECT_DOUBLE_EQ(samples[1].value, 42 / player::kKmPerMile);
    // The marker must skip the unit conversion: divided by the miles factor it would no longer
    // equal -1.
    EXPECT_EQ(samples[2].value, -1) << "no speed stays a gap";
    EXPECT_EQ(samples[4].value, -1) << "not a number becomes a gap";
    EXPECT_DOUBLE_EQ(player::SpeedSamples(track, SpeedUnit::Kmh)[3].value, 55.5);
}

TEST(SpeedRules, PlacesInTheControlBar)
{
    // The player's bar as the skin lays it out at its first size.
    const player::Box progress{128, 494, 476, 12};
    const player::Box elapsed{473, 514, 58, 17};
    // 64 is the width set aside for the text and 556 the top of the row below, which the graph
    // must stay clear of.
    const player::SpeedLayout usual = player::LayOutSpeed(progress, elapsed, 64, 556);
    // The text ends 12 pixels left of the clock, so it starts at 473 - 12 - 64 = 397, and takes
    // its top and height from the clock.
    EXPECT_EQ(usual.text, (player::Box{473 - 12 - 64, 514, 64, 17}));
    // The slider ends at 494 + 12 = 506; with a margin of 6 on each side the graph is 263 wide and
    // 38 high.
    EXPECT_EQ(usual.graph, (player::Box{128, 506 + 6, 397 - 6 - 128, 556 - 6 - 512}));
    // Nothing overlaps: the graph ends left of the text, under the slider
    // and above the low row.
    EXPECT_LT(usual.graph.x + usual.graph.width, usual.text.x);
    EXPECT_GT(usual.graph.y, progress.y + progress.height);
    EXPECT_LT(usual.graph.y + usual.graph.height, 556);

    // Too narrow or too low for a graph worth reading: none.
    const struct {
        const char* row;
        player::Box progress;
        int elapsedX, lowRowTop;
    } small[] = {
        {"narrow window: the clock near the slider's start", {128, 494, 100, 12}, 260, 556},
        {"clock left of the slider's start", {420, 494, 50, 12}, 473, 556},
        {"low row close under the slider", {128, 494, 476, 12}, 473, 525},
        {"low row above the slider", {128, 494, 476, 12}, 473, 400},
    };
    // By the same sums the rows leave a width of 50, a width of -29, a height of 7 and a height of
    // -118. The small positive sizes are refused just like the negative ones.
    for (const auto& row : small) {
        const player::Box clock{row.elapsedX, elapsed.y, elapsed.width, elapsed.height};
        const player::Box graph = player::LayOutSpeed(row.progress, clock, 64, row.lowRowTop).graph;
        // Both sides must be zero although one alone was too small, so testing either is enough to
        // tell that there is no graph.
        EXPECT_EQ(graph.width, 0) << row.row;
        EXPECT_EQ(graph.height, 0) << row.row;
    }
}

}  // namespace
