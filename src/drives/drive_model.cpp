#include "drives/drive_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "telemetry/record_time.h"

namespace drives {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// The map's place for a record: an MP4's stored values as they are, a
// transport stream's signed by its hemisphere letters.
void MapPlace(const GPSRecord& r, RecordingKind kind, double* lat, double* lon)
{
    double la = r.latitude;
    double lo = r.longitude;
    if (kind == KIND_TS) {
        la = r.latitudeHemisphere == 'N' ? la : -la;
        lo = r.longitudeHemisphere == 'E' ? lo : -lo;
    }
    *lat = NmeaToDegrees(la);
    *lon = NmeaToDegrees(lo);
}

// Seconds of a wall-clock date and time counted as if every day had 86,400
// of them: records and names are compared with each other only, and a
// calendar conversion per record would cost more than reading it. Fields
// come from the file unchecked; the arithmetic stays in 64 bits for any.
std::int64_t WallSeconds(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                         std::int64_t minute, std::int64_t second)
{
    // Days from 1970-01-01 of a proleptic Gregorian date, months outside
    // 1 to 12 carried into the year.
    year += (month - 1) >= 0 ? (month - 1) / 12 : -((12 - month) / 12);
    month = ((month - 1) % 12 + 12) % 12 + 1;
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yoe = year - era * 400;
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = era * 146097 + doe - 719468;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

// sin and asin of the small angles between consecutive fixes by their
// series (the next term lies some 20 orders of magnitude below the value,
// far under a double's last bit); the library's beyond. Reading a folder
// takes a few per fix, and the series cost a fraction of the calls.
constexpr double kSmallAngle = 1e-3;

double SmallSin(double x)
{
    if (!(std::fabs(x) < kSmallAngle))
        return std::sin(x);
    const double x2 = x * x;
    return x * (1.0 - x2 / 6.0 * (1.0 - x2 / 20.0));
}

double SmallAsin(double s)
{
    if (!(s < kSmallAngle))
        return std::asin(s);
    const double s2 = s * s;
    return s * (1.0 + s2 / 6.0 * (1.0 + 0.45 * s2));
}

// The haversine formula, the latitudes' cosines given (a track takes each
// fix's once).
double Haversine(double dLatRadians, double dLonRadians, double cos1, double cos2)
{
    const double sinP = SmallSin(dLatRadians / 2);
    const double sinL = SmallSin(dLonRadians / 2);
    const double h = sinP * sinP + cos1 * cos2 * sinL * sinL;
    return 2.0 * kEarthRadiusM * SmallAsin(std::sqrt(std::min(1.0, h)));
}

bool Placeable(double lat, double lon)
{
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}

struct Fix {
    int record;
    double lat, lon;
    std::int64_t time;
};

// A record whose time lies far from the others' (a receiver's bad clock)
// would otherwise give a pair of many hours, a wrong average and a wrong
// start or end of the recording: such fixes are left out.
void DropTimeOutliers(std::vector<Fix>* fixes, double spanS)
{
    if (fixes->size() < 3)
        return;
    const double limit = spanS + 60.0;
    const auto [low, high] = std::minmax_element(fixes->begin(), fixes->end(),
                                                 [](const Fix& a, const Fix& b) { return a.time < b.time; });
    // The usual case, every time within the limit of every other: nothing
    // to look for.
    if (static_cast<double>(high->time - low->time) <= limit)
        return;
    std::vector<std::int64_t> times;
    times.reserve(fixes->size());
    for (const Fix& f : *fixes)
        times.push_back(f.time);
    auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    const std::int64_t median = *middle;
    fixes->erase(std::remove_if(fixes->begin(), fixes->end(),
                                [&](const Fix& f) {
                                    return std::fabs(static_cast<double>(f.time - median)) > limit;
                                }),
                 fixes->end());
}

void AddTo(Figures* total, const Figures& part)
{
    total->records += part.records;
    total->fixes += part.fixes;
    total->distanceM += part.distanceM;
    total->durationS += part.durationS;
    total->countedS += part.countedS;
    total->maxKmh = std::max(total->maxKmh, part.maxKmh);
}

void SetAverage(Figures* f)
{
    f->avgKmh = f->countedS > 0 ? f->distanceM / f->countedS * 3.6 : 0.0;
}

}  // namespace

double HaversineMeters(double lat1, double lon1, double lat2, double lon2)
{
    return Haversine(Radians(lat2 - lat1), Radians(lon2 - lon1), std::cos(Radians(lat1)), std::cos(Radians(lat2)));
}

RecordingTrack TrackOf(const std::vector<GPSRecord>& records, RecordingKind kind, std::int64_t durationMs)
{
    RecordingTrack track;
    Figures& f = track.figures;
    f.records = static_cast<int>(records.size());
    f.durationS = durationMs > 0 ? static_cast<double>(durationMs) / 1000.0 : 0.0;
    if (records.empty())
        return track;

    std::vector<Fix> fixes;
    fixes.reserve(records.size());
    for (int i = 0; i < f.records; ++i) {
        const GPSRecord& r = records[static_cast<std::size_t>(i)];
        if (r.status != 'A')
            continue;
        ++f.fixes;
        Fix fix{i, 0, 0, 0};
        MapPlace(r, kind, &fix.lat, &fix.lon);
        if (!Placeable(fix.lat, fix.lon))
            continue;
        fix.time = WallSeconds(r.year, r.month, r.day, r.hour, r.minute, r.second);
        fixes.push_back(fix);
    }
    DropTimeOutliers(&fixes, std::max(f.durationS, static_cast<double>(f.records)));
    if (fixes.empty())
        return track;

    // The player shows an MP4's record by its time after the first record's,
    // a transport stream's by its share of the recording.
    const GPSRecord& r0 = records[0];
    const std::int64_t base = WallSeconds(r0.year, r0.month, r0.day, r0.hour, r0.minute, r0.second);
    auto playMs = [&](const Fix& fix) -> std::int64_t {
        if (kind == KIND_TS && durationMs > 0)
            return static_cast<std::int64_t>(static_cast<double>(fix.record) * static_cast<double>(durationMs) /
                                             static_cast<double>(records.size()));
        // Absurd dates saturate, as the player's own offsets do.
        const std::int64_t seconds = fix.time - base;
        if (seconds <= 0)
            return 0;
        return seconds > INT64_MAX / 1000 ? INT64_MAX : seconds * 1000;
    };

    track.points.reserve(fixes.size());
    // Each point's kmh is first its pair's, the pair ending there.
    double cosPrevious = 0;
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        const Fix& b = fixes[i];
        TrackPoint p;
        p.latitude = b.lat;
        p.longitude = b.lon;
        p.time = b.time;
        p.record = b.record;
        p.playMs = playMs(b);
        track.points.push_back(p);
        const double cosLat = std::cos(Radians(b.lat));
        const double cosA = cosPrevious;
        cosPrevious = cosLat;
        if (i == 0)
            continue;
        const Fix& a = fixes[i - 1];
        const std::int64_t step = b.time - a.time;
        if (step <= 0)
            continue;
        const double metres = Haversine(Radians(b.lat - a.lat), Radians(b.lon - a.lon), cosA, cosLat);
        const double kmh = metres / static_cast<double>(step) * 3.6;
        if (!(kmh <= kJumpKmh))
            continue;
        track.points.back().kmh = kmh;
        f.distanceM += metres;
        f.countedS += static_cast<double>(step);
        f.maxKmh = std::max(f.maxKmh, kmh);
    }
    // Where the pair ending at a point does not count, the pair starting
    // there speaks for it: read before it is overwritten, front to back.
    for (std::size_t i = 0; i + 1 < fixes.size(); ++i)
        if (track.points[i].kmh < 0)
            track.points[i].kmh = track.points[i + 1].kmh;
    SetAverage(&f);
    track.firstFixTime = fixes.front().time;
    track.lastFixTime = fixes.back().time;
    return track;
}

std::int64_t NameTime(const std::string& name)
{
    // dNN_YYYY-MM-DD-HH-MM-SS followed by the extension.
    if (name.size() < 24 || name[0] != 'd' || name[3] != '_' || name[23] != '.')
        return -1;
    int year, month, day, hour, minute, second;
    char tail;
    if (std::sscanf(name.c_str() + 4, "%4d-%2d-%2d-%2d-%2d-%2d%c", &year, &month, &day, &hour, &minute, &second,
                    &tail) != 7 ||
        tail != '.')
        return -1;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1970)
        return -1;
    return WallSeconds(year, month, day, hour, minute, second);
}

std::string WallTimeText(std::int64_t seconds)
{
    std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const std::int64_t rest = seconds - days * 86400;
    // The inverse of the day count above.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2);
    char text[160];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return text;
}

std::vector<Drive> SplitIntoDrives(const std::vector<FolderRecording>& recordings, double gapS)
{
    std::vector<Drive> drives;
    bool haveEnd = false;
    std::int64_t previousEnd = 0;
    for (int i = 0; i < static_cast<int>(recordings.size()); ++i) {
        const FolderRecording& r = recordings[static_cast<std::size_t>(i)];
        bool timed = false;
        std::int64_t start = 0, end = 0;
        if (!r.track.points.empty()) {
            timed = true;
            start = r.track.firstFixTime;
            end = r.track.lastFixTime;
        } else if (r.nameTime >= 0) {
            timed = true;
            start = r.nameTime;
            end = start + static_cast<std::int64_t>(std::llround(r.track.figures.durationS));
        }
        const bool split = drives.empty() || (timed && haveEnd && static_cast<double>(start - previousEnd) > gapS);
        if (split) {
            Drive d;
            d.first = d.last = i;
            drives.push_back(d);
        } else {
            drives.back().last = i;
        }
        AddTo(&drives.back().figures, r.track.figures);
        if (timed) {
            // Records out of order never pull a drive's end back.
            previousEnd = haveEnd && !split ? std::max(previousEnd, end) : end;
            haveEnd = true;
        }
    }
    for (Drive& d : drives)
        SetAverage(&d.figures);
    return drives;
}

namespace {

// Every point of [first, last] gets the largest tolerance at which the
// simplification of that stretch would still keep it: its distance from the
// line it splits, but no more than the point that split before it. Keeping
// the points above a tolerance is then that simplification, and a cap is
// met by raising the tolerance, without a descent per try. The stretch's
// ends are always kept.
void KeepAbove(const std::vector<double>& x, const std::vector<double>& y, std::size_t first, std::size_t last,
               std::vector<double>* keepAbove)
{
    (*keepAbove)[first] = (*keepAbove)[last] = INFINITY;
    struct Span {
        std::size_t a, b;
        double limit;
    };
    std::vector<Span> stack{{first, last, INFINITY}};
    while (!stack.empty()) {
        const Span span = stack.back();
        stack.pop_back();
        const std::size_t a = span.a, b = span.b;
        if (b <= a + 1)
            continue;
        const double dx = x[b] - x[a];
        const double dy = y[b] - y[a];
        const double length2 = dx * dx + dy * dy;
        double worst = -1;
        std::size_t at = a + 1;
        for (std::size_t i = a + 1; i < b; ++i) {
            double ex = x[i] - x[a];
            double ey = y[i] - y[a];
            if (length2 > 0) {
                const double t = std::clamp((ex * dx + ey * dy) / length2, 0.0, 1.0);
                ex -= t * dx;
                ey -= t * dy;
            }
            const double d2 = ex * ex + ey * ey;
            if (d2 > worst) {
                worst = d2;
                at = i;
            }
        }
        const double limit = std::min(span.limit, std::sqrt(worst));
        (*keepAbove)[at] = limit;
        stack.push_back({a, at, limit});
        stack.push_back({at, b, limit});
    }
}

// Metres on a plane through the first point: good enough for a drive's
// extent, and far cheaper than great circles for every test.
void OnPlane(const std::vector<TrackPoint>& points, std::vector<double>* x, std::vector<double>* y)
{
    const std::size_t n = points.size();
    const double lat0 = Radians(points[0].latitude);
    const double kx = kEarthRadiusM * std::cos(lat0) * kPi / 180.0;
    const double ky = kEarthRadiusM * kPi / 180.0;
    x->resize(n);
    y->resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        (*x)[i] = (points[i].longitude - points[0].longitude) * kx;
        (*y)[i] = (points[i].latitude - points[0].latitude) * ky;
    }
}

std::vector<TrackPoint> KeptAbove(const std::vector<TrackPoint>& points, const std::vector<double>& keepAbove,
                                  double tolerance)
{
    std::vector<TrackPoint> out;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (keepAbove[i] > tolerance)
            out.push_back(points[i]);
    return out;
}

}  // namespace

std::vector<TrackPoint> SimplifyToAtMost(const std::vector<TrackPoint>& points, double toleranceM, std::size_t most)
{
    const std::size_t n = points.size();
    if (n <= 2)
        return points;
    most = std::max<std::size_t>(most, 2);
    std::vector<double> x, y;
    OnPlane(points, &x, &y);
    // Stretches of a bounded length keep the descent's cost near linear
    // whatever the drive's shape (one that comes back along itself again
    // and again would make it quadratic); their ends stay.
    std::vector<double> keepAbove(n, 0.0);
    for (std::size_t first = 0; first + 1 < n; first += kSimplifyStretch)
        KeepAbove(x, y, first, std::min(first + kSimplifyStretch, n - 1), &keepAbove);
    double tolerance = toleranceM > 0 ? toleranceM : 0.0;
    std::size_t above = 0;
    for (double k : keepAbove)
        above += k > tolerance;
    if (above > most) {
        // The tolerance that leaves no more than `most`.
        std::vector<double> sorted = keepAbove;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(most - 1), sorted.end(),
                         std::greater<double>());
        tolerance = std::max(tolerance, sorted[most - 1]);
        std::size_t kept = 0;
        for (double k : keepAbove)
            kept += k > tolerance;
        // Ties at the tolerance stay out: at most, not about.
        if (kept > most)
            tolerance = std::nextafter(tolerance, INFINITY);
        // More stretch ends than the cap: every k-th of them, and the last.
        if (!std::isfinite(tolerance)) {
            std::vector<TrackPoint> ends = KeptAbove(points, keepAbove, std::nextafter(INFINITY, 0.0));
            std::vector<TrackPoint> out;
            const double step = static_cast<double>(ends.size() - 1) / static_cast<double>(most - 1);
            for (std::size_t k = 0; k + 1 < most; ++k)
                out.push_back(ends[static_cast<std::size_t>(std::floor(static_cast<double>(k) * step))]);
            out.push_back(ends.back());
            return out;
        }
    }
    return KeptAbove(points, keepAbove, tolerance);
}

std::vector<TrackPoint> Simplify(const std::vector<TrackPoint>& points, double toleranceM)
{
    if (points.size() <= 2 || !(toleranceM > 0))
        return points;
    std::vector<double> x, y;
    OnPlane(points, &x, &y);
    std::vector<double> keepAbove(points.size(), 0.0);
    KeepAbove(x, y, 0, points.size() - 1, &keepAbove);
    return KeptAbove(points, keepAbove, toleranceM);
}

}  // namespace drives
