#pragma once
// The arithmetic the recordings list window follows, apart from any window:
// the date and time shown for a recording, the relayout sums, vertical and
// horizontal scrolling, and the memory card's
// folder among the mounted volumes.

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "windows/window_set_rules.h"

namespace recordings {

struct RowTimes {
    std::string date;  // "2015:06:30"
    std::string time;  // "14:05:09"
};

// A name like d01_2015-06-30-14-05-09.ts carries its own date and time;
// any other shows the file's local last-write time.
RowTimes TimesForRow(const std::string& name, const std::tm& localWriteTime);

// A control's rectangle in the window.
using Box = windows::Rect;

// Where the window's controls go for an outer size W x H. The header, the
// list and the top bar keep the positions the skin gave them.
struct ListLayoutInput {
    int width = 0, height = 0;
    Box header, list, topBar;
    int upWidth = 0, upHeight = 0;   // step-up button
    int downHeight = 0;              // step-down button
    int leftWidth = 0;               // step-left button
};
struct ListLayout {
    Box header, list, topBar, up, down, left, right, vertical, horizontal, corner;
};
// Every computed coordinate or size of 1 or less becomes 1.
ListLayout LayOutListWindow(const ListLayoutInput& in);

// The status line: on the tool bar, from beside the open button to the
// bar's right end, `lineHeight` high (the bar's height at most) and centred
// on it. Every coordinate or size of 1 or less becomes 1.
Box StatusLineBox(const Box& topBar, const Box& openButton, int lineHeight);

// Vertical scrolling over `count` rows of `pitch` pixels in a list
// `listHeight` pixels high, with the slider at `value` of `range`.
struct VerticalScroll {
    int count = 0, pitch = 0, listHeight = 0;
    int value = 0, range = 0;
    bool Fits() const;
    // Whole rows hidden below the list.
    int Hidden() const;
    // The first visible row for the slider's value.
    int TopRow() const;
    // The slider value after a step; false when the step changes nothing
    // (rows that fit, or a step down over a range below 1).
    bool StepUp(int* newValue) const;
    bool StepDown(int* newValue) const;
};

// Horizontal scrolling of rows `rowWidth` wide in a window `width` wide.
// Nothing scrolls unless the rows are wider than the window.
int OriginFromSlider(int rowWidth, int width, int value, int range);
int StepLeft(int origin);
int StepRight(int origin, int rowWidth, int width);
int SliderFromOrigin(int origin, int rowWidth, int width, int range);

// What the status line tells of one row's recording.
struct RowFigures {
    bool arrived = false;  // its turn in the folder's read has come
    bool read = false;     // its telemetry could be read
    int fixes = 0;
    double distanceM = 0, durationS = 0, maxKmh = 0;
    int drive = -1;  // from 0; -1 for none
    int drives = 0;  // in the folder
    bool cut = false;  // cut off before the camera finished it
};
// "850 m", "3.4 km", "125 km".
std::string DistanceText(double metres);
// "0:59", "12:05", "1:02:03"; rounded to the second.
std::string DurationText(double seconds);
// "Drive 2 of 3 · 3.4 km · 1:00 · max 62 km/h"; the drive only when the
// folder has more than one.
std::string RowFiguresText(const RowFigures& row);
// "2 drives · 12 km · 25:00" over the recordings read; empty before any.
std::string FolderFiguresText(int drives, int read, double distanceM, double durationS);
// "Reading 12 of 240" while the folder is read, empty once it is.
std::string ProgressText(int arrived, int total, bool done);

// The memory card's folder: the first mount root holding Camera/normal as a
// folder; empty when none does.
std::string FindCardFolder(const std::vector<std::string>& mountRoots,
                           const std::function<bool(const std::string&)>& isFolder);

}  // namespace recordings
