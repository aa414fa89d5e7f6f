/*
 * Turns unit settings, track points and control rectangles into what the player's speed controls
 * show, keeping no state between calls. KmhOfRecord picks one fix's speed and SpeedText words it,
 * while SpeedSamples converts the whole track for the graph. Both go through SpeedInUnit, so a
 * missing speed is -1 in either unit.
 */
#include "app/speed_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace player {

namespace {

bool HasSpeed(double kmh)
{
    return std::isfinite(kmh) && kmh >= 0;
}

std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(blanks);
    // Text of blanks alone has to end here: substr from npos would throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::optional<SpeedUnit> ParseSpeedUnit(const std::string& text)
{
    std::string word = Trimmed(text);
    // tolower is undefined for a negative char, hence the cast through unsigned char.
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "kmh" || word == "km/h")
        return SpeedUnit::Kmh;
    if (word == "mph")
        return SpeedUnit::Mph;
    return std::nullopt;
}

SpeedUnit ResolveSpeedUnit(const std::optional<std::string>& environment, const std::optional<std::string>& file)
{
    for (const auto* source : {&environment, &file})
        if (*source && !(*source)->empty())
            return ParseSpeedUnit(**source).value_or(SpeedUnit::Kmh);
    return SpeedUnit::Kmh;
}

double SpeedInUnit(double kmh, SpeedUnit unit)
{
    if (!HasSpeed(kmh))
        return -1;
    return unit == SpeedUnit::Mph ? kmh / kKmPerMile : kmh;
}

std::string SpeedText(double kmh, SpeedUnit unit)
{
    const char* name = unit == SpeedUnit::Mph ? " mph" : " km/h";
    // 52 km/h becomes 32.3 here and prints as "32 mph"; the limit below applies to the converted
    // value.
    const double value = SpeedInUnit(kmh, unit);
    // A receiver's jump is cut off long before this; anything beyond is no
    // speed worth printing digits of.
    if (value < 0 || value >= 100000)
        return std::string("\xE2\x80\x93") + name;
    return std::to_string(std::llround(value)) + name;
}

double KmhOfRecord(const std::vector<drives::TrackPoint>& points, int record)
{
    if (record < 0)
        return -1;
    // The points are in record order.
    const auto it = std::lower_bound(points.begin(), points.end(), record,
                                     [](const drives::TrackPoint& p, int r) { return p.record < r; });
    // lower_bound stops at the first record not below the one asked for, so the match has to be
    // checked: with fixes 3 and 7, asking for 5 finds 7 and gives -1.
    if (it == points.end() || it->record != record)
        return -1;
    return HasSpeed(it->kmh) ? it->kmh : -1;
}

std::vector<skin::GraphSample> SpeedSamples(const std::vector<drives::TrackPoint>& points, SpeedUnit unit)
{
    std::vector<skin::GraphSample> samples;
    samples.reserve(points.size());
    for (const drives::TrackPoint& p : points)
        samples.push_back({p.playMs, SpeedInUnit(p.kmh, unit)});
    return samples;
}

SpeedLayout LayOutSpeed(const Box& progress, const Box& elapsed, int textWidth, int lowRowTop)
{
    SpeedLayout layout;
    textWidth = std::max(textWidth, 0);
    layout.text = {elapsed.x - kSpeedGap - textWidth, elapsed.y, textWidth, elapsed.height};
    const int top = progress.y + progress.height + kGraphGap;
    const int bottom = lowRowTop - kGraphGap;
    const int right = layout.text.x - kGraphGap;
    // With progress {10, 20, 400, 16}, elapsed {300, 60, 50, 18}, text width 70 and low row 90,
    // the text starts at 218 and the graph is {10, 42, 202, 42}.
    Box graph{progress.x, top, right - progress.x, bottom - top};
    if (graph.width < kGraphMinWidth || graph.height < kGraphMinHeight)
        graph.width = graph.height = 0;
    layout.graph = graph;
    return layout;
}

}  // namespace player
