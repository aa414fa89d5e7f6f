/*
 * Converts between the times and values of a graph and the pixels of its plot. GraphPlot gives the
 * drawing area and GraphScaleMax the value at its top; GraphRuns then uses GraphX and GraphY to
 * turn samples into separate lines, and GraphTimeAt leads from a column back to a time. The first
 * column stands for time 0 and the last for the full length, hence the width - 1 in both
 * directions.
 */
#include "skin/controls/skin_graph_rules.h"

#include <algorithm>
#include <cmath>

namespace skin {

namespace {

// A negative, infinite or NaN value means a missing sample: it does not count for the scale and it
// breaks the line.
bool HasValue(const GraphSample& sample)
{
    return std::isfinite(sample.value) && sample.value >= 0;
}

}  // namespace

Area GraphPlot(Extent client, int inset)
{
    inset = std::max(inset, 0);
    Area plot{inset, inset, 0, 0};
    // Written as differences: no sum of a huge inset can overflow.
    if (client.width > inset && client.width - inset > inset)
        plot.width = client.width - inset - inset;
    if (client.height > inset && client.height - inset > inset)
        plot.height = client.height - inset - inset;
    if (plot.width == 0 || plot.height == 0)
        plot.width = plot.height = 0;
    return plot;
}

double RoundedScaleMax(double largest, double step)
{
    // Written as a negation so that a NaN step becomes 1 as well.
    if (!(step >= 1))
        step = 1;
    if (!std::isfinite(largest) || largest <= step)
        return step;
    return std::ceil(largest / step) * step;
}

double GraphScaleMax(const std::vector<GraphSample>& samples, double step)
{
    double largest = 0;
    for (const GraphSample& sample : samples)
        if (HasValue(sample))
            largest = std::max(largest, sample.value);
    return RoundedScaleMax(largest, step);
}

bool GraphX(std::int64_t timeMs, std::int64_t lengthMs, const Area& plot, int* x)
{
    if (lengthMs <= 0 || plot.width <= 0 || !x)
        return false;
    const std::int64_t t = std::clamp<std::int64_t>(timeMs, 0, lengthMs);
    // With 10000 ms, x 3 and width 200, the time 5000 gives 0.5 * 199 = 99.5, rounded to 100, so
    // column 103.
    const double share = static_cast<double>(t) / static_cast<double>(lengthMs);
    *x = plot.x + static_cast<int>(std::lround(share * (plot.width - 1)));
    return true;
}

int GraphY(double value, double scaleMax, const Area& plot)
{
    // Rows grow downwards, so value 0 lies on the last row: y 3 and height 30 give 32.
    const int bottom = plot.y + std::max(plot.height - 1, 0);
    if (!(scaleMax > 0) || !std::isfinite(scaleMax) || !std::isfinite(value))
        return bottom;
    const double share = std::clamp(value / scaleMax, 0.0, 1.0);
    return bottom - static_cast<int>(std::lround(share * std::max(plot.height - 1, 0)));
}

std::int64_t GraphTimeAt(int x, std::int64_t lengthMs, const Area& plot)
{
    if (lengthMs <= 0 || plot.width <= 1)
        return 0;
    // Widened before the subtraction, which could overflow an int.
    const long long column = std::clamp<long long>(static_cast<long long>(x) - plot.x, 0, plot.width - 1);
    const double share = static_cast<double>(column) / static_cast<double>(plot.width - 1);
    return std::clamp<std::int64_t>(std::llround(share * static_cast<double>(lengthMs)), 0, lengthMs);
}

std::vector<std::vector<GraphPoint>> GraphRuns(const std::vector<GraphSample>& samples, std::int64_t lengthMs,
                                               double scaleMax, std::int64_t maxStepMs, const Area& plot)
{
    std::vector<std::vector<GraphPoint>> runs;
    if (lengthMs <= 0 || plot.width <= 0 || plot.height <= 0 || !(scaleMax > 0))
        return runs;
    std::vector<GraphPoint> run;
    const GraphSample* previous = nullptr;
    // Does nothing on an empty run, so breaks in a row add no empty lines.
    auto endRun = [&] {
        if (!run.empty())
            runs.push_back(std::move(run));
        // A moved-from vector has no promised content; this makes it empty for the next run.
        run.clear();
    };
    // With a maxStepMs of 3000, the times 0, 1000, 4000 and 7001 give one run of three points and
    // one of a single point. A step back in time also starts a new run.
    for (const GraphSample& sample : samples) {
        if (!HasValue(sample)) {
            endRun();
            previous = nullptr;
            continue;
        }
        // Once time goes on, the difference of two file-given times is taken
        // unsigned: it may not fit a signed one.
        if (previous && (sample.timeMs < previous->timeMs ||
                         (maxStepMs > 0 && static_cast<std::uint64_t>(sample.timeMs) -
                                                   static_cast<std::uint64_t>(previous->timeMs) >
                                               static_cast<std::uint64_t>(maxStepMs))))
            endRun();
        int x = 0;
        // The result needs no test: the checks at the top rule out the cases in which GraphX
        // fails.
        GraphX(sample.timeMs, lengthMs, plot, &x);
        run.push_back({x, GraphY(sample.value, scaleMax, plot)});
        previous = &sample;
    }
    // The last run has no break after it to store it.
    endRun();
    return runs;
}

}  // namespace skin
