#pragma once
// The geometry of the skinned graph that needs no window: values against
// playback time inside a plot area, the scale's rounded top, the time under
// a pointer, and the runs of points the line is drawn as.

#include <cstdint>
#include <vector>

#include "skin/controls/skin_slider_rules.h"

namespace skin {

// One value at one moment; a negative or non-finite value is none (the
// line has a gap there).
struct GraphSample {
    std::int64_t timeMs = 0;
    double value = -1;
};

struct GraphPoint {
    int x = 0;
    int y = 0;
    bool operator==(const GraphPoint& other) const { return x == other.x && y == other.y; }
};

// The plot: the client area less `inset` pixels on every side; empty (0 x 0
// at the inset) when the control is too small for it.
Area GraphPlot(Extent client, int inset);

// The scale's top for values up to `largest`: the next multiple of `step`
// at or above it, at least one step (a car standing still still gets a
// scale). A non-finite or negative largest value gives one step; a step
// below 1 counts as 1.
double RoundedScaleMax(double largest, double step);
// The same over the samples' values that count.
double GraphScaleMax(const std::vector<GraphSample>& samples, double step);

// The column of time `timeMs` on a recording `lengthMs` long: the start at
// the plot's left column, the end at its right one, times outside the
// recording at the nearer end. False when the length is not known (0 or
// less) or the plot has no width.
bool GraphX(std::int64_t timeMs, std::int64_t lengthMs, const Area& plot, int* x);
// The row of `value` on a scale from 0 to `scaleMax`: 0 on the plot's
// bottom row, the top of the scale on its top row, clamped to the plot.
int GraphY(double value, double scaleMax, const Area& plot);
// The time under column `x`, the inverse of GraphX (a column outside the
// plot gives its nearer end); 0 without a length or a plot of width 1 or less.
std::int64_t GraphTimeAt(int x, std::int64_t lengthMs, const Area& plot);

// The line as runs of points, left to right. A run ends at a sample without
// a value, where time goes backwards, and where two samples lie more than
// `maxStepMs` apart (the fix was lost in between; 0 for no such limit). A
// run may hold one point. No runs without a length, a plot or a scale.
std::vector<std::vector<GraphPoint>> GraphRuns(const std::vector<GraphSample>& samples, std::int64_t lengthMs,
                                               double scaleMax, std::int64_t maxStepMs, const Area& plot);

}  // namespace skin
