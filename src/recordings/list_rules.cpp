/*
 * Turns plain numbers and names into what a recordings list displays: row dates, control
 * rectangles, scroll positions and status texts. No state is kept between calls, so a caller
 * passes in sizes and slider values and applies what comes back. Vertical scrolling rests on the
 * count of hidden rows, which turns slider values into rows and sets the step length. Horizontal
 * scrolling works on a pixel origin that is zero or negative, converted to and from the slider's
 * value.
 */
#include "recordings/list_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace recordings {

RowTimes TimesForRow(const std::string& name, const std::tm& t)
{
    RowTimes times;
    // The pattern is 26 characters: a four-character prefix, ten of date, a dash, eight of time
    // and a three-character ending. The length is tested first, so the fixed indexes stay inside
    // the name.
    if (name.size() == 26 && name[0] == 'd' && name[3] == '_' && name[8] == '-' && name[11] == '-' &&
        name[14] == '-') {
        times.date = name.substr(4, 10);
        times.date[4] = ':';
        times.date[7] = ':';
        times.time = name.substr(15, 8);
        times.time[2] = ':';
        times.time[5] = ':';
        return times;
    }
    char text[64];
    // std::tm counts years from 1900 and months from 0.
    std::snprintf(text, sizeof text, "%04d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    times.date = text;
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    times.time = text;
    return times;
}

namespace {

int AtLeastOne(int value)
{
    return value <= 1 ? 1 : value;
}

Box Clamped(int x, int y, int w, int h)
{
    return {AtLeastOne(x), AtLeastOne(y), AtLeastOne(w), AtLeastOne(h)};
}

}  // namespace

// Buttons and sliders hang off the right and bottom edges, so they follow a resize. With H 300 and
// both vertical buttons 16 high, the up button covers 92 to 108, the slider 108 to 231, and the
// down button starts at 231.
ListLayout LayOutListWindow(const ListLayoutInput& in)
{
    const int W = in.width, H = in.height;
    ListLayout out;
    out.header = Clamped(in.header.x, in.header.y, W - in.header.x - 14, 34);
    out.list = Clamped(in.list.x, in.list.y, W - in.list.x - 29, H - in.list.y - 53);
    out.topBar = Clamped(in.topBar.x, in.topBar.y, W - 22, in.topBar.height);
    out.up = Clamped(W - 30, 92, in.upWidth, in.upHeight);
    out.down = Clamped(W - 30, H - in.downHeight - 53, in.upWidth, in.downHeight);
    out.left = Clamped(10, H - in.downHeight - 37, in.leftWidth, in.downHeight);
    out.right = Clamped(W - 46, H - in.downHeight - 37, in.leftWidth, in.downHeight);
    out.vertical = Clamped(W - 30, in.upHeight + 92, in.upWidth, H - 2 * in.upHeight - 145);
    out.horizontal = Clamped(in.leftWidth + 10, H - in.downHeight - 37, W - 2 * in.leftWidth - 41, in.downHeight);
    out.corner = Clamped(W - 30, H - in.downHeight - 37, 16, 16);
    return out;
}

bool VerticalScroll::Fits() const
{
    // The product is taken in 64 bits, as count times pitch may exceed an int.
    return static_cast<long long>(count) * pitch <= listHeight;
}

// Rounds down: 100 rows of 20 pixels in a height of 410 leave 1590 pixels, so 79 rows. The result
// can be negative when the rows fit, which is why the callers here test Fits first.
int VerticalScroll::Hidden() const
{
    if (pitch <= 0)
        return 0;
    return static_cast<int>((static_cast<long long>(count) * pitch - listHeight) / pitch);
}

int VerticalScroll::TopRow() const
{
    if (Fits() || range == 0)
        return 0;
    return static_cast<int>(std::trunc(Hidden() * (static_cast<double>(value) / range)));
}

bool VerticalScroll::StepUp(int* newValue) const
{
    if (Fits())
        return false;
    const int n = Hidden();
    // Less than one row hidden: the step is unbounded.
    const float step = n == 0 ? INFINITY : static_cast<float>(range) / static_cast<float>(n);
    // With an infinite step this is minus infinity, which the test below turns into 0 before any
    // cast to int.
    const float next = static_cast<float>(value) - step;
    *newValue = next >= 0 ? static_cast<int>(next) : 0;
    return true;
}

bool VerticalScroll::StepDown(int* newValue) const
{
    if (Fits())
        return false;
    const int n = Hidden();
    const float step = n == 0 ? INFINITY : static_cast<float>(range) / static_cast<float>(n);
    const float next = static_cast<float>(value) + step;
    // Compared before the cast, since an infinite value has no int form. With range 100 and 8 rows
    // hidden the step is 12.5: 50 goes to 62, while 90 would reach 102.5 and gives 101 instead.
    if (next <= static_cast<float>(range)) {
        *newValue = static_cast<int>(next);
        return true;
    }
    if (range <= 0)
        return false;
    // One past the end, so that the last rows are reached.
    *newValue = range + 1;
    return true;
}

int OriginFromSlider(int rowWidth, int width, int value, int range)
{
    if (range == 0)
        return 0;
    // Rows 600 wide in a window of 400 with the slider at 50 of 100 give -100: half of the 200
    // hidden pixels, moved left.
    return -static_cast<int>(std::trunc((rowWidth - width) * (static_cast<double>(value) / range)));
}

int StepLeft(int origin)
{
    return origin + 16 >= 0 ? 0 : origin + 16;
}

int StepRight(int origin, int rowWidth, int width)
{
    // The origin stops where the rows' right edge meets the window's: for 600 in 400, a step from
    // -190 ends at -200, not -206.
    return std::max(origin - 16, width - rowWidth);
}

// The inverse of OriginFromSlider: origin -100 with 200 hidden pixels and range 100 gives 50.
// Equal widths would divide by zero, hence the early 0.
int SliderFromOrigin(int origin, int rowWidth, int width, int range)
{
    if (rowWidth == width)
        return 0;
    return static_cast<int>(std::trunc(range * (-static_cast<double>(origin) / (rowWidth - width))));
}

std::string FindCardFolder(const std::vector<std::string>& mountRoots,
                           const std::function<bool(const std::string&)>& isFolder)
{
    // The order of the roots decides when several match. A root that already ends in a slash gets
    // no second one.
    for (const std::string& root : mountRoots) {
        std::string folder = root;
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        folder += "Camera/normal";
        if (isFolder(folder))
            return folder;
    }
    return {};
}

Box StatusLineBox(const Box& topBar, const Box& openButton, int lineHeight)
{
    const int height = std::min(lineHeight, topBar.height);
    const int x = openButton.x + openButton.width + 10;
    const int y = topBar.y + (topBar.height - height) / 2;
    // The width leaves 6 pixels free at the bar's right end: a bar at 1, 378 wide, with the line
    // starting at 60, gives 313.
    return {std::max(1, x), std::max(1, y), std::max(1, topBar.x + topBar.width - x - 6), std::max(1, height)};
}

namespace {

const char kDot[] = " \u00b7 ";

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string DistanceText(double metres)
{
    if (!(metres >= 0))  // NaN too
        metres = 0;
    // The limits sit where rounding would spill into the next form: 949 gives "950 m" and 950
    // gives "1.0 km", while 99950 gives "100 km" rather than "100.0 km".
    if (metres < 950)
        return Format("%.0f m", std::round(metres / 10) * 10);
    if (metres < 99950)
        return Format("%.1f km", std::round(metres / 100) / 10);
    return Format("%.0f km", std::min(metres / 1000, 1e9));
}

std::string DurationText(double seconds)
{
    if (!(seconds >= 0))
        seconds = 0;
    // Capped first so that llround gets a value it can hold. Rounding before the split carries
    // over: 59.6 seconds become "1:00", not "0:60".
    const long long total = std::llround(std::min(seconds, 1e9));
    char text[48];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}

// The first state that applies wins: a cut recording is reported as cut whether or not its
// telemetry was read. The drive prefix, counted from 1, goes before each of these texts.
std::string RowFiguresText(const RowFigures& row)
{
    std::string text;
    if (row.drives > 1 && row.drive >= 0)
        text = "Drive " + std::to_string(row.drive + 1) + " of " + std::to_string(row.drives) + kDot;
    if (!row.arrived)
        return text + "not read yet";
    if (row.cut)
        return text + "cut off before the camera finished it: open it to repair a copy";
    if (!row.read)
        return text + "could not be read";
    if (row.fixes == 0)
        return text + DurationText(row.durationS) + kDot + "no GPS fix";
    // The inner min keeps NaN and the outer max then turns it into 0, so the speed printed lies
    // between 0 and 1000000.
    return text + DistanceText(row.distanceM) + kDot + DurationText(row.durationS) + kDot + "max " +
           Format("%.0f km/h", std::max(0.0, std::min(row.maxKmh, 1e6)));
}

std::string FolderFiguresText(int drives, int read, double distanceM, double durationS)
{
    if (read <= 0)
        return std::string();
    return std::to_string(drives) + (drives == 1 ? " drive" : " drives") + kDot + DistanceText(distanceM) + kDot +
           DurationText(durationS);
}

std::string ProgressText(int arrived, int total, bool done)
{
    if (done || total <= 0)
        return std::string();
    // Names the recording being read, one past those arrived: 11 of 240 gives 12. The min holds it
    // at 240 when all have arrived but the read is not yet done.
    return "Reading " + std::to_string(std::min(std::max(arrived, 0) + 1, total)) + " of " + std::to_string(total);
}

}  // namespace recordings
