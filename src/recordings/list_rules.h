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

// The memory card's folder: the first mount root holding Camera/normal as a
// folder; empty when none does.
std::string FindCardFolder(const std::vector<std::string>& mountRoots,
                           const std::function<bool(const std::string&)>& isFolder);

}  // namespace recordings
