/*
 * Turns a recorded drive into the text the map page draws, and turns a click on that drawing back
 * into a recording and a time. TrackForPage filters and thins the points, and TrackJson writes its
 * result with the colours. In the other direction, TrackPickUrl and ParseTrackPick write and read
 * one address form from the same two constants. The functions share no mutable state, so they can
 * be called in any order.
 */
#include "map/drive_track.h"

#include <charconv>
#include <cmath>

namespace mapview {

// Limits must rise from band to band, and the infinite last one leaves no speed without a colour:
// 60.0 is not below 60, so it belongs to the third band.
const SpeedBand kSpeedBands[4] = {
    {30.0, "#2b83ba"},
    {60.0, "#1a9641"},
    {90.0, "#fdae61"},
    {INFINITY, "#d7191c"},
};
const char* const kNoSpeedColour = "#808080";
const char* const kPlainTrackColour = "#5050a0";

namespace {

constexpr const char kPickPrefix[] = "orvana-track:pick?recording=";
constexpr const char kPickMs[] = "&ms=";

bool OnGlobe(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

// std::to_chars ignores the locale, so the decimal sign is a point even where the user's language
// has a comma, which would split a number in the JSON. A value too long for the buffer becomes 0.
void AppendFixed(std::string* out, double value, int decimals)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc())
        out->append(buffer, result.ptr);
    else
        out->append("0");
}

void AppendInteger(std::string* out, std::int64_t value)
{
    // The longest 64-bit value takes 20 characters with its sign, so this conversion cannot run
    // out of room.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out->append(buffer, result.ptr);
}

// Reads 1 to `most` decimal digits from `text` at `at`.
bool ReadDigits(const std::string& text, std::size_t* at, std::size_t most, std::int64_t* value)
{
    const std::size_t start = *at;
    std::int64_t v = 0;
    while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9') {
        // One digit too many fails the whole read instead of ending the number early. The limit
        // also keeps `v` from overflowing.
        if (*at - start >= most)
            return false;
        v = v * 10 + (text[*at] - '0');
        ++*at;
    }
    if (*at == start)
        return false;
    *value = v;
    return true;
}

}  // namespace

std::vector<DriveTrackPoint> TrackForPage(const std::vector<drives::TrackPoint>& points,
                                          const std::vector<int>& recordingOfPoint, std::size_t cap,
                                          double toleranceM)
{
    // Simplify copies the points it keeps: their `record` carries the
    // index of the point here, to find its recording again.
    std::vector<drives::TrackPoint> valid;
    std::vector<int> recordings;
    valid.reserve(points.size());
    recordings.reserve(points.size());
    // Stops at the end of the shorter list, so points beyond the last recording index are dropped.
    for (std::size_t i = 0; i < points.size() && i < recordingOfPoint.size(); ++i) {
        if (!OnGlobe(points[i].latitude, points[i].longitude) || recordingOfPoint[i] < 0)
            continue;
        drives::TrackPoint point = points[i];
        // Counts the points kept so far, not the position in `points`: if the second of three is
        // dropped, the third gets 1, which is its place in `recordings`.
        point.record = static_cast<int>(valid.size());
        valid.push_back(point);
        recordings.push_back(recordingOfPoint[i]);
    }
    // The first and last points both stay, so a smaller cap could not be met.
    if (cap < 2)
        cap = 2;
    std::vector<drives::TrackPoint> kept = valid;
    // Zero, negative, infinite and NaN tolerances fall back to the default.
    double tolerance = toleranceM > 0 && std::isfinite(toleranceM) ? toleranceM : kTrackToleranceM;
    // A drive far longer than the cap: the tolerance rises until it fits.
    if (valid.size() > 2)
        kept = drives::SimplifyToAtMost(valid, tolerance, cap);

    std::vector<DriveTrackPoint> out;
    out.reserve(kept.size());
    for (const drives::TrackPoint& point : kept) {
        if (point.record < 0 || static_cast<std::size_t>(point.record) >= recordings.size())
            continue;
        DriveTrackPoint page;
        page.latitude = point.latitude;
        page.longitude = point.longitude;
        page.kmh = std::isfinite(point.kmh) && point.kmh >= 0 ? point.kmh : -1;
        page.recording = recordings[static_cast<std::size_t>(point.record)];
        page.playMs = point.playMs < 0 ? 0 : point.playMs;
        out.push_back(page);
    }
    return out;
}

std::string TrackJson(const std::vector<DriveTrackPoint>& points, bool bySpeed)
{
    std::string json = "{\"bySpeed\":";
    json += bySpeed ? "true" : "false";
    json += ",\"bands\":[";
    for (std::size_t i = 0; i < std::size(kSpeedBands); ++i) {
        if (i > 0)
            json += ',';
        json += '[';
        // JSON has no infinity, so the open last band is written as null.
        if (std::isfinite(kSpeedBands[i].belowKmh))
            AppendFixed(&json, kSpeedBands[i].belowKmh, 0);
        else
            json += "null";
        json += ",\"";
        json += kSpeedBands[i].colour;
        json += "\"]";
    }
    json += "],\"none\":\"";
    json += kNoSpeedColour;
    json += "\",\"plain\":\"";
    json += kPlainTrackColour;
    json += "\",\"points\":[";
    json.reserve(json.size() + points.size() * 48);
    bool first = true;
    for (const DriveTrackPoint& point : points) {
        if (!OnGlobe(point.latitude, point.longitude))
            continue;
        // A flag rather than the index decides the comma, because leading points may be skipped.
        if (!first)
            json += ',';
        first = false;
        json += '[';
        // Six decimals of a degree are about 0.1 m, well below the simplifying tolerance.
        AppendFixed(&json, point.latitude, 6);
        json += ',';
        AppendFixed(&json, point.longitude, 6);
        json += ',';
        if (std::isfinite(point.kmh) && point.kmh >= 0)
            AppendFixed(&json, point.kmh, 1);
        else
            json += "-1";
        json += ',';
        AppendInteger(&json, point.recording < 0 ? 0 : point.recording);
        json += ',';
        AppendInteger(&json, point.playMs < 0 ? 0 : point.playMs);
        json += ']';
    }
    json += "]}";
    return json;
}

// The result reads back through ParseTrackPick only for values that are not negative and have at
// most 9 and 15 digits; a minus sign is refused there.
std::string TrackPickUrl(const TrackPick& pick)
{
    std::string url = kPickPrefix;
    AppendInteger(&url, pick.recording);
    url += kPickMs;
    AppendInteger(&url, pick.playMs);
    return url;
}

std::optional<TrackPick> ParseTrackPick(const std::string& url)
{
    const std::string prefix = kPickPrefix;
    if (url.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::size_t at = prefix.size();
    std::int64_t recording = 0, ms = 0;
    if (!ReadDigits(url, &at, 9, &recording))
        return std::nullopt;
    const std::string between = kPickMs;
    if (url.compare(at, between.size(), between) != 0)
        return std::nullopt;
    at += between.size();
    // The digits must reach the end of the address: "recording=2&ms=61500" gives 2 and 61500,
    // while "recording=2&ms=61500x" gives nothing.
    if (!ReadDigits(url, &at, 15, &ms) || at != url.size())
        return std::nullopt;
    // Nine digits reach at most 999999999, which fits a 32-bit int.
    return TrackPick{static_cast<int>(recording), ms};
}

}  // namespace mapview
