/*
 * Renders a ReportContent as one HTML page with its style sheet and the drawn path inline, while
 * still pictures are linked by relative URL. ReportHtml appends the parts in reading order: the
 * summary, the span, the clock table, a section per recording, the path and the stills. Small
 * helpers turn numbers into text, and Row puts label and value in a table line without escaping,
 * so names and other free text pass through XmlEscape first. PathSvg projects the fixes onto a
 * flat picture, and ClockOffset feeds both the clock table and the recording sections. Nothing is
 * written to disk here.
 */
#include "export/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>


namespace exporting {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Points drawn per picture at most: a day of fixes stays a small page.
constexpr std::size_t kMostDrawnPoints = 4000;

// Both values are passed even when the format uses one, as printf ignores surplus arguments.
// Conversions must be for double, at most two, and a result over 127 characters is cut.
std::string Format(const char* format, double a, double b = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A camera's local wall time, which carries no zone.
std::string LocalWallText(std::int64_t seconds)
{
    std::string text = drives::WallTimeText(seconds);
    if (!text.empty() && text.back() == 'Z')
        text.pop_back();
    std::replace(text.begin(), text.end(), 'T', ' ');
    return text;
}

std::string GpsTimeText(std::int64_t seconds)
{
    return LocalWallText(seconds) + " UTC";
}

// The sign goes into the letter: -33.5 reads 33.50000 with S, and zero counts as N or E. The
// degree sign is an HTML entity, so the result must not go through XmlEscape, which would show it
// as plain text.
std::string PlaceText(double latitude, double longitude)
{
    return Format("%.5f&#176; ", std::fabs(latitude)) + (latitude < 0 ? "S" : "N") +
           Format(", %.5f&#176; ", std::fabs(longitude)) + (longitude < 0 ? "W" : "E");
}

std::string PointText(const drives::TrackPoint& p)
{
    return GpsTimeText(p.time) + ", " + PlaceText(p.latitude, p.longitude);
}

std::string DistanceText(double metres)
{
    return metres < 1000 ? Format("%.0f m", metres) : Format("%.2f km", metres / 1000);
}

std::string SpeedText(double kmh)
{
    return Format("%.1f km/h", kmh);
}

std::string DurationText(double seconds)
{
    // Rounding comes before the split, so minutes and seconds stay below 60: 3725.4 gives 1:02:05.
    // Negative lengths become zero.
    const long long s = std::llround(std::max(0.0, seconds));
    char text[64];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// A relative URL of a package file: a name may hold '#', '?' or '%'.
std::string UrlPath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes above 0x7f positive, so that c >> 4 is a valid index into
    // kHex. A '#' (0x23) becomes %23, while '/' stays to separate folders.
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Row(const char* label, const std::string& value)
{
    return std::string("<tr><th>") + label + "</th><td>" + value + "</td></tr>\n";
}

// 1, 2 or 5 times a power of ten, the largest not above `most`.
double RoundLength(double most)
{
    if (!(most > 0))
        return 0;
    // For 850 the power is 100, and 500 is the first step that fits; for 370 it is 200. The return
    // after the loop covers a power that rounding put just above `most`.
    const double power = std::pow(10.0, std::floor(std::log10(most)));
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= most)
            return step * power;
    return power;
}

// The 180 mm on screen is the A4 width of 210 mm less the two 15 mm print margins, so lines have
// the same room in both views.
const char kStyle[] =
    "@page { size: A4; margin: 15mm; }\n"
    "body { font-family: 'DejaVu Sans', Arial, sans-serif; font-size: 10pt; color: #000; margin: 0; }\n"
    "h1 { font-size: 18pt; margin: 0 0 4mm; }\n"
    "h2 { font-size: 13pt; margin: 6mm 0 2mm; border-bottom: 1px solid #888; }\n"
    "table { border-collapse: collapse; width: 100%; margin-bottom: 3mm; }\n"
    "th, td { text-align: left; vertical-align: top; padding: 1mm 2mm; border: 1px solid #bbb; }\n"
    "th { width: 35%; background: #eee; font-weight: normal; }\n"
    ".hash { font-family: 'DejaVu Sans Mono', monospace; font-size: 8.5pt; word-break: break-all; }\n"
    "section, figure, tr { page-break-inside: avoid; break-inside: avoid; }\n"
    ".path { page-break-before: always; break-before: page; }\n"
    "figure { margin: 0 0 4mm; }\n"
    "svg { width: 100%; height: auto; border: 1px solid #888; }\n"
    "img { max-width: 100%; max-height: 120mm; }\n"
    "figcaption { font-size: 9pt; color: #333; }\n"
    ".stills { page-break-before: always; break-before: page; }\n"
    "@media print { h2 { page-break-after: avoid; break-after: avoid; } th { background: #eee; "
    "-webkit-print-color-adjust: exact; print-color-adjust: exact; } }\n"
    "@media screen { body { max-width: 180mm; margin: 10mm auto; } }\n";

std::string RecordingSection(const ReportRecording& r, int number)
{
    std::string out = "<section>\n<h2>Recording " + std::to_string(number) + ": " + XmlEscape(r.name) +
                      "</h2>\n<table>\n";
    out += Row("File", XmlEscape("recordings/" + r.name));
    out += Row("Size", std::to_string(r.size) + " bytes");
    out += Row("SHA-256", "<span class=\"hash\">" + XmlEscape(r.sha256) + "</span>");
    const std::vector<drives::TrackPoint>& points = r.track.points;
    if (r.nameTime >= 0)
        out += Row("Camera clock (file name)", LocalWallText(r.nameTime));
    if (!r.read) {
        out += Row("GPS", "the telemetry could not be read");
    } else if (points.empty()) {
        out += Row("GPS", std::to_string(r.track.figures.records) + " records, no fix");
    } else {
        // The first fix may come some way into the recording, so its play time is taken off: a fix
        // at 12:00:07 that plays at 4000 ms puts the start at 12:00:03.
        const std::int64_t gpsAtStart = points.front().time - points.front().playMs / 1000;
        out += Row("GPS clock at its start", GpsTimeText(gpsAtStart));
        std::int64_t offset = 0;
        if (ClockOffset(r, &offset))
            out += Row("Camera clock minus GPS", OffsetText(offset));
        out += Row("Start", PointText(points.front()));
        out += Row("End", PointText(points.back()));
        out += Row("Distance", DistanceText(r.track.figures.distanceM));
        out += Row("Maximum speed", SpeedText(r.track.figures.maxKmh));
    }
    out += Row("Length", DurationText(r.track.figures.durationS));
    return out + "</table>\n</section>\n";
}

}  // namespace

// Leaves *seconds alone when it returns false. A name time of 14:00:05 with a first fix at
// 12:00:07, played at 3600 ms, gives (3600 + 500) / 1000 = 4, a start of 12:00:03 and an offset of
// 02:00:02.
bool ClockOffset(const ReportRecording& recording, std::int64_t* seconds)
{
    if (recording.nameTime < 0 || recording.track.points.empty())
        return false;
    const drives::TrackPoint& first = recording.track.points.front();
    // Rounded to the second: the name holds whole seconds.
    const std::int64_t gpsAtStart = first.time - (first.playMs + 500) / 1000;
    *seconds = recording.nameTime - gpsAtStart;
    return true;
}

std::string OffsetText(std::int64_t seconds)
{
    const char sign = seconds < 0 ? '-' : '+';
    // Negating in unsigned arithmetic is defined even for the lowest 64-bit value, where -seconds
    // would overflow. -3725 gives -01:02:05, and hours run past 24 without a day count.
    const unsigned long long s =
        seconds < 0 ? 0ULL - static_cast<unsigned long long>(seconds) : static_cast<unsigned long long>(seconds);
    char text[64];
    std::snprintf(text, sizeof text, "%c%02llu:%02llu:%02llu", sign, s / 3600, s / 60 % 60, s % 60);
    return text;
}

std::string PathSvg(const std::vector<std::vector<drives::TrackPoint>>& segments, int width, int height)
{
    // The floor of 100 leaves at least 20 pixels inside the two margins of 40, so the divisors for
    // the scale stay positive.
    const double w = std::max(width, 100), h = std::max(height, 100);
    std::string out = Format("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %.0f %.0f\"", w, h) +
                      Format(" width=\"%.0f\" height=\"%.0f\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n", w,
                             h) +
                      "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    double minLat = std::numeric_limits<double>::infinity(), maxLat = -minLat, minLon = minLat, maxLon = -minLat;
    std::vector<std::vector<drives::TrackPoint>> drawn;
    for (const std::vector<drives::TrackPoint>& segment : segments) {
        std::vector<drives::TrackPoint> kept;
        for (const drives::TrackPoint& p : segment)
            if (std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::fabs(p.latitude) <= 90 &&
                std::fabs(p.longitude) <= 180)
                kept.push_back(p);
        if (kept.empty())
            continue;
        // The point budget is shared evenly over the segments passed in: with ten recordings the
        // limit is 400 points apiece.
        kept = drives::SimplifyToAtMost(kept, 0.5, kMostDrawnPoints / std::max<std::size_t>(1, segments.size()));
        for (const drives::TrackPoint& p : kept) {
            minLat = std::min(minLat, p.latitude);
            maxLat = std::max(maxLat, p.latitude);
            minLon = std::min(minLon, p.longitude);
            maxLon = std::max(maxLon, p.longitude);
        }
        drawn.push_back(std::move(kept));
    }
    if (drawn.empty())
        return out + Format("<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"middle\" font-size=\"16\">", w / 2, h / 2) +
               "No GPS fix to draw.</text>\n</svg>\n";

    // Metres east and north of the box's south-west corner.
    const double metresPerDegree = drives::kEarthRadiusM * kPi / 180;
    // A degree of longitude shrinks with the cosine of the latitude, to half at 60 degrees; one
    // value for the middle latitude serves the whole picture. The floor keeps the width from
    // vanishing at the poles.
    const double cosLat = std::max(0.01, std::cos((minLat + maxLat) / 2 * kPi / 180));
    const double spanX = (maxLon - minLon) * cosLat * metresPerDegree;
    const double spanY = (maxLat - minLat) * metresPerDegree;
    const double margin = 40;
    // A lone place or a standstill still gets a picture 100 m across.
    const double fitted = std::max({spanX / (w - 2 * margin), spanY / (h - 2 * margin), 100.0 / (w - 2 * margin)});
    const double metresPerPixel = fitted;
    // One scale serves both axes, so shapes keep their proportions, and the rest is split to
    // centre the path. In a 680 by 680 picture 3000 m by 1200 m fits at 3000 / 600 = 5 m per
    // pixel, with offsets of 40 and 220.
    const double offsetX = (w - spanX / metresPerPixel) / 2, offsetY = (h - spanY / metresPerPixel) / 2;
    auto x = [&](const drives::TrackPoint& p) {
        return offsetX + (p.longitude - minLon) * cosLat * metresPerDegree / metresPerPixel;
    };
    // SVG counts y downwards while latitude grows northwards, hence the subtraction: in that
    // picture the southern edge lies at y 460 and the northern one at 220.
    auto y = [&](const drives::TrackPoint& p) {
        return h - offsetY - (p.latitude - minLat) * metresPerDegree / metresPerPixel;
    };
    // A polyline per segment leaves the gap between two recordings undrawn.
    for (const std::vector<drives::TrackPoint>& segment : drawn) {
        out += "<polyline fill=\"none\" stroke=\"#1f4fbf\" stroke-width=\"3\" stroke-linejoin=\"round\" "
               "stroke-linecap=\"round\" points=\"";
        for (const drives::TrackPoint& p : segment)
            out += Format("%.1f,%.1f ", x(p), y(p));
        out += "\"/>\n";
    }
    // Segments without a usable fix were not added to `drawn`, so the markers sit on the first and
    // last points that were kept.
    const drives::TrackPoint& start = drawn.front().front();
    const drives::TrackPoint& end = drawn.back().back();
    out += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"7\" fill=\"#1a9c35\" stroke=\"#000\"/>\n", x(start), y(start));
    out += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"14\">Start</text>\n", x(start) + 10, y(start) - 8);
    out += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"13\" height=\"13\" fill=\"#c8201e\" stroke=\"#000\"/>\n",
                  x(end) - 6.5, y(end) - 6.5);
    out += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"14\">End</text>\n", x(end) + 10, y(end) + 20);

    // The scale bar: a round length of at most a quarter of the width.
    const double barMetres = RoundLength(w / 4 * metresPerPixel);
    // At 5 m per pixel and a width of 680, a quarter is 850 m; RoundLength makes it 500 m and the
    // bar 100 pixels long.
    const double barPixels = barMetres / metresPerPixel;
    const double barY = h - 15;
    out += Format("<path d=\"M 15 %.1f v 6 h ", barY - 6) +
           Format("%.1f v -6\" fill=\"none\" stroke=\"#000\" stroke-width=\"2\"/>\n", barPixels);
    out += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"13\">", 20 + barPixels, barY) +
           DistanceText(barMetres) + "</text>\n";
    out += Format("<text x=\"%.0f\" y=\"20\" font-size=\"13\" text-anchor=\"end\">N &#8593;</text>\n", w - 15);
    return out + "</svg>\n";
}

std::string ReportHtml(const ReportContent& content)
{
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                      XmlEscape(content.title) + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n";
    out += "<h1>" + XmlEscape(content.title) + "</h1>\n<table>\n";
    out += Row("Package made", XmlEscape(content.madeAt));
    out += Row("Recordings", std::to_string(content.recordings.size()));
    out += Row("Total distance", DistanceText(content.figures.distanceM));
    out += Row("Maximum speed", SpeedText(content.figures.maxKmh));
    out += Row("Length of the recordings", DurationText(content.figures.durationS));
    out += "</table>\n";

    out += "<section>\n<h2>" + std::string(content.clip.empty() ? "The drive" : "The marked span") +
           "</h2>\n<table>\n";
    if (!content.clip.empty()) {
        out += Row("Clip", XmlEscape(content.clip));
        out += Row("Clip length", DurationText(static_cast<double>(content.clipDurationMs) / 1000));
    }
    if (content.span.empty()) {
        out += Row("GPS", "no fix");
    } else {
        out += Row("Start", PointText(content.span.front()));
        out += Row("End", PointText(content.span.back()));
    }
    // These rows are put together by hand because Row takes its label as a plain C string and does
    // not escape it, and a mark's name needs XmlEscape. A negative time drops the time and its
    // comma.
    for (const ExportMark& m : content.marks)
        out += "<tr><th>" + XmlEscape(m.name) + "</th><td>" +
               (m.time >= 0 ? GpsTimeText(m.time) + ", " : std::string()) + PlaceText(m.latitude, m.longitude) +
               "</td></tr>\n";
    out += "</table>\n</section>\n";

    out += "<section>\n<h2>Camera clock and GPS time</h2>\n<p>The camera names each recording by its own clock, "
           "set to local time; the GPS records carry the satellites' time (UTC). The offset is the camera's "
           "time minus the GPS time at the recording's start.</p>\n<table>\n";
    for (const ReportRecording& r : content.recordings) {
        // ClockOffset runs as the condition, so `offset` is filled before OffsetText reads it in
        // the same expression.
        std::int64_t offset = 0;
        out += "<tr><th>" + XmlEscape(r.name) + "</th><td>" +
               (ClockOffset(r, &offset) ? OffsetText(offset) : std::string("not known (no time in the name or no fix)")) +
               "</td></tr>\n";
    }
    out += "</table>\n</section>\n";

    int number = 1;
    for (const ReportRecording& r : content.recordings)
        out += RecordingSection(r, number++);

    std::vector<std::vector<drives::TrackPoint>> segments;
    for (const ReportRecording& r : content.recordings)
        segments.push_back(r.track.points);
    out += "<figure class=\"path\">\n<h2>The path</h2>\n" + PathSvg(segments, 680, 680) +
           "<figcaption>Drawn from the GPS fixes of the recordings, north up; no map.</figcaption>\n</figure>\n";

    if (!content.stills.empty()) {
        out += "<h2 class=\"stills\">Still pictures</h2>\n";
        // The URL needs no XmlEscape, as UrlPath leaves none of the markup characters; the visible
        // text shows the path unencoded.
        for (const std::string& still : content.stills)
            out += "<figure>\n<img src=\"" + UrlPath(still) + "\" alt=\"" + XmlEscape(still) +
                   "\">\n<figcaption>" + XmlEscape(still) + "</figcaption>\n</figure>\n";
    }
    return out + "</body>\n</html>\n";
}

}  // namespace exporting
