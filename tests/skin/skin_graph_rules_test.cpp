// The speed graph's geometry without a window: the plot, the scale's
// rounded top, time to column and back, value to row, and the runs the line
// is drawn as, with the gaps bad or missing values leave.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "skin/controls/skin_graph_rules.h"

namespace {

using skin::Area;
using skin::GraphPoint;
using skin::GraphSample;

// Every ordering comparison with NaN is false, so a check such as value < 0 lets it through. The
// rows using it prove that non-finite input is caught on its own.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// The two ends of the range are used as times because the difference between them does not fit in
// 64 bits, and signed overflow is undefined in C++.
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

TEST(SkinGraphRules, PlotLiesInsideTheFrame)
{
    // The inset comes off both sides, so 230 by 30 with inset 3 leaves 224 by 24. If either side
    // has nothing left, both sizes become 0: a width of 6 empties the plot even at height 30. The
    // corner stays at the inset. In the last row, twice the inset no longer fits in an int.
    const struct {
        const char* row;
        int width, height, inset;
        Area plot;
    } rows[] = {
        {"usual", 230, 30, 3, {3, 3, 224, 24}},
        {"no inset", 10, 5, 0, {0, 0, 10, 5}},
        {"negative inset counts as none", 10, 5, -4, {0, 0, 10, 5}},
        {"just one pixel left", 7, 7, 3, {3, 3, 1, 1}},
        {"too narrow", 6, 30, 3, {3, 3, 0, 0}},
        {"too low", 230, 6, 3, {3, 3, 0, 0}},
        {"empty window", 0, 0, 3, {3, 3, 0, 0}},
        {"negative size", -5, -5, 3, {3, 3, 0, 0}},
        {"huge inset", 100, 100, 2147483647, {2147483647, 2147483647, 0, 0}},
    };
    // EXPECT lets the remaining rows run after a failure, and the row's name in the message tells
    // which one failed.
    for (const auto& row : rows)
        EXPECT_EQ(skin::GraphPlot({row.width, row.height}, row.inset), row.plot) << row.row;
}

TEST(SkinGraphRules, ScaleTopIsTheNextWholeStep)
{
    // The largest value is rounded up to a multiple of the step, and an exact multiple stays:
    // 131.4 / 20 is 6.57, so 7 steps give 140, while 60 stays 60. The result is at least one step,
    // also for unusable values.
    const struct {
        const char* row;
        double largest, step, top;
    } rows[] = {
        {"standing still", 0, 20, 20},
        {"crawling", 1, 20, 20},
        {"exactly one step", 20, 20, 20},
        {"just over a step", 20.1, 20, 40},
        {"town", 52, 20, 60},
        {"exactly three steps", 60, 20, 60},
        {"motorway", 131.4, 20, 140},
        {"fastest that counts", 299.9, 20, 300},
        {"negative", -5, 20, 20},
        {"not a number", kNaN, 20, 20},
        {"infinite", kInf, 20, 20},
        {"step 0 counts as 1", 7.2, 0, 8},
        {"step not a number counts as 1", 7.2, kNaN, 8},
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(skin::RoundedScaleMax(row.largest, row.step), row.top) << row.row;

    // Over samples, only values that count: no gap marker, nothing non-finite.
    const std::vector<GraphSample> samples = {{0, 31}, {1000, -1}, {2000, kInf}, {3000, 47.5}, {4000, kNaN}};
    // 47.5 is the largest value that counts, hence 60. Had the infinity been taken as the largest,
    // the result would fall back to 20.
    EXPECT_DOUBLE_EQ(skin::GraphScaleMax(samples, 20), 60);
    // Without samples the scale is still one step, not 0, a scale for which GraphRuns returns no
    // runs.
    EXPECT_DOUBLE_EQ(skin::GraphScaleMax({}, 20), 20);
}

TEST(SkinGraphRules, TimeToColumnAndBack)
{
    // The divisor is the width less one, so that both the start and the end of the track have a
    // column. Time 5024 of 10000 is 100.48 steps, column 103; 5026 is 100.52 steps, column 104.
    const Area plot{3, 3, 201, 24};  // columns 3 to 203: 200 steps
    const struct {
        const char* row;
        std::int64_t time, length;
        bool drawn;
        int x;
    } rows[] = {
        {"start", 0, 10000, true, 3},
        {"middle", 5000, 10000, true, 103},
        {"end", 10000, 10000, true, 203},
        {"rounded to the nearest column", 5024, 10000, true, 103},
        {"rounded up", 5026, 10000, true, 104},
        {"before the start", -500, 10000, true, 3},
        {"past the end", 12000, 10000, true, 203},
        {"far past the end", kMax64, 10000, true, 203},
        {"far before the start", kMin64, 10000, true, 3},
        {"huge length", kMax64 / 2, kMax64, true, 103},
        {"length unknown", 5000, 0, false, 0},
        {"negative length", 5000, -1, false, 0},
    };
    for (const auto& row : rows) {
        int x = -99;
        EXPECT_EQ(skin::GraphX(row.time, row.length, plot, &x), row.drawn) << row.row;
        // The column is compared only when GraphX reports success, so these rows promise nothing
        // about x after a false result.
        if (row.drawn) {
            EXPECT_EQ(x, row.x) << row.row;
        }
    }
    int x = 0;
    EXPECT_FALSE(skin::GraphX(0, 1000, Area{3, 3, 0, 0}, &x)) << "no plot";

    // A click at a column seeks to the time that column shows.
    const struct {
        const char* row;
        int x;
        std::int64_t length, time;
    } clicks[] = {
        {"left column", 3, 10000, 0},
        {"middle", 103, 10000, 5000},
        {"right column", 203, 10000, 10000},
        {"one step", 4, 10000, 50},
        {"left of the plot, on the frame", 0, 10000, 0},
        {"right of the plot", 230, 10000, 10000},
        {"far outside", -2147483647 - 1, 10000, 0},
        {"length unknown", 103, 0, 0},
        {"an hour", 53, 3600000, 900000},
    };
    // The inverse is (x - 3) * length / 200 with x held to the plot: column 53 of an hour is 50 *
    // 3600000 / 200 = 900000. An unknown length gives 0. The far outside row is the smallest int,
    // from which even subtracting the plot's x would overflow.
    for (const auto& row : clicks)
        EXPECT_EQ(skin::GraphTimeAt(row.x, row.length, plot), row.time) << row.row;
    // One column means zero steps, so this case must not reach a division by the width less one.
    EXPECT_EQ(skin::GraphTimeAt(3, 10000, Area{3, 3, 1, 10}), 0) << "a plot one column wide";

    // Every column maps back onto itself.
    for (int column = plot.x; column < plot.x + plot.width; ++column) {
        // 9973 does not divide by 200, so times get rounded: column 4 stands for 49.865, and 49 or
        // 50 both lead back to 4. This needs a length well above the number of steps, or
        // neighbouring columns would share a time.
        int back = -1;
        ASSERT_TRUE(skin::GraphX(skin::GraphTimeAt(column, 9973, plot), 9973, plot, &back));
        EXPECT_EQ(back, column);
    }
}

TEST(SkinGraphRules, ValueToRow)
{
    // There are 24 steps, counted upwards from row 27: 30 of 60 is 12 steps, row 15. A finite
    // value above the scale stops at the top, but an infinite one goes to the bottom like other
    // unusable input.
    const Area plot{3, 3, 100, 25};  // rows 3 (top) to 27 (bottom)
    const struct {
        const char* row;
        double value, scale;
        int y;
    } rows[] = {
        {"standing", 0, 60, 27},
        {"top of the scale", 60, 60, 3},
        {"half", 30, 60, 15},
        {"above the scale", 90, 60, 3},
        {"negative", -1, 60, 27},
        {"not a number", kNaN, 60, 27},
        {"infinite", kInf, 60, 27},
        {"no scale", 30, 0, 27},
        {"scale not a number", 30, kNaN, 27},
        {"infinite scale", 30, kInf, 27},
    };
    for (const auto& row : rows)
        EXPECT_EQ(skin::GraphY(row.value, row.scale, plot), row.y) << row.row;
}

TEST(SkinGraphRules, RunsBreakAtGapsJumpsAndBackwardTime)
{
    const Area plot{0, 0, 101, 21};  // x = time / 100, y = 20 - value / 3
    using Runs = std::vector<std::vector<GraphPoint>>;
    const struct {
        const char* row;
        std::vector<GraphSample> samples;
        // The longest time between neighbouring samples that still joins them, with 0 for no
        // limit. A step of exactly 3000 joins, as from 0 to 3000 in the backwards row; 1000 to
        // 5000 breaks the run.
        std::int64_t maxStep;
        // A sample with no neighbour to join is kept as a run of one point. Unusable values must
        // be dropped before GraphY sees them, since it would place them on the bottom row as if
        // standing still.
        Runs runs;
    } rows[] = {
        {"one run", {{0, 30}, {1000, 60}, {2000, 0}}, 3000, {{{0, 10}, {10, 0}, {20, 20}}}},
        {"a speed that does not count (a jump) leaves a gap",
         {{0, 30}, {1000, -1}, {2000, 30}, {3000, 30}},
         3000,
         {{{0, 10}}, {{20, 10}, {30, 10}}}},
        {"not a number leaves a gap too", {{0, 30}, {1000, kNaN}, {2000, 30}}, 3000, {{{0, 10}}, {{20, 10}}}},
        {"the fix lost for a while", {{0, 30}, {1000, 30}, {5000, 30}, {6000, 30}}, 3000,
         {{{0, 10}, {10, 10}}, {{50, 10}, {60, 10}}}},
        {"no step limit", {{0, 30}, {5000, 30}}, 0, {{{0, 10}, {50, 10}}}},
        {"time going backwards", {{0, 30}, {3000, 30}, {2000, 30}}, 3000, {{{0, 10}, {30, 10}}, {{20, 10}}}},
        {"values beyond the scale and the length are clamped", {{9000, 90}, {12000, 30}}, 3000,
         {{{90, 0}, {100, 10}}}},
        {"no speed at all", {{0, -1}, {1000, -1}}, 3000, {}},
        {"none", {}, 3000, {}},
        {"steps that would overflow a difference", {{kMin64, 30}, {kMax64, 30}}, 3000, {{{0, 10}}, {{100, 10}}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(skin::GraphRuns(row.samples, 10000, 60, row.maxStep, plot), row.runs) << row.row;

    // Both samples are drawable, so each empty result below comes from the one argument that was
    // changed.
    const std::vector<GraphSample> some = {{0, 30}, {1000, 30}};
    EXPECT_TRUE(skin::GraphRuns(some, 0, 60, 3000, plot).empty()) << "length unknown";
    EXPECT_TRUE(skin::GraphRuns(some, 10000, 0, 3000, plot).empty()) << "no scale";
    EXPECT_TRUE(skin::GraphRuns(some, 10000, 60, 3000, Area{3, 3, 0, 0}).empty()) << "no plot";
}

}  // namespace
