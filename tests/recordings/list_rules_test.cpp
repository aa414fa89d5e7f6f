// The recordings list window's arithmetic, apart from any window: the date
// and time of a row, the relayout sums, vertical and horizontal scrolling,
// the dock test and the memory card's folder.

#include <climits>
#include <cmath>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recordings/list_rules.h"

namespace {

using recordings::Box;

// Takes the calendar's own numbers and turns them into what std::tm holds: years since 1900 and
// months from 0, so 2021 and 3 become 121 and 2. The remaining fields stay 0.
std::tm Local(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(ListRowTimesTest, NamedRecordingsCarryTheirOwnTime)
{
    // Each field has a different value, so two fields swapped in the output would show.
    const std::tm written = Local(2021, 3, 4, 5, 6, 7);
    struct Case {
        const char* name;
        const char* date;
        const char* time;
    };
    // The accepted form is 26 characters long: the date is the 10 characters from offset 4 and the
    // time the 8 from offset 15, with the dashes turned into colons. The extension is not looked
    // at, since ".mp" passes too, while ".mp4" fails by its length of 27. The rows after that
    // spoil one mark each and must fall back to the file's time.
    const Case cases[] = {
        {"d01_2015-06-30-14-05-09.ts", "2015:06:30", "14:05:09"},
        {"d99_1999-12-31-23-59-58.ts", "1999:12:31", "23:59:58"},
        // Only the marks are checked; what lies between them is copied.
        {"dxx_abcd-ef-gh-ij-kl-mn.ts", "abcd:ef:gh", "ij:kl:mn"},
        {"d01_2015-06-30-14-05-09.mp", "2015:06:30", "14:05:09"},
        // 27 characters, a capital D, a mark out of place, a short name: the file's time.
        {"d01_2015-06-30-14-05-09.mp4", "2021:03:04", "05:06:07"},
        {"D01_2015-06-30-14-05-09.ts", "2021:03:04", "05:06:07"},
        {"d01-2015-06-30-14-05-09.ts", "2021:03:04", "05:06:07"},
        {"d01_2015_06-30-14-05-09.ts", "2021:03:04", "05:06:07"},
        {"d01_2015-06_30-14-05-09.ts", "2021:03:04", "05:06:07"},
        {"d01_2015-06-30_14-05-09.ts", "2021:03:04", "05:06:07"},
        {"clip.mp4", "2021:03:04", "05:06:07"},
        {"", "2021:03:04", "05:06:07"},
    };
    for (const Case& c : cases) {
        const recordings::RowTimes times = recordings::TimesForRow(c.name, written);
        EXPECT_EQ(times.date, c.date) << c.name;
        EXPECT_EQ(times.time, c.time) << c.name;
    }
    // Fields are padded; years keep four digits.
    const recordings::RowTimes early = recordings::TimesForRow("a.ts", Local(987, 1, 2, 0, 0, 9));
    EXPECT_EQ(early.date, "0987:01:02");
    EXPECT_EQ(early.time, "00:00:09");
}

// Checks the sums at an ordinary window size, then feeds the same input with a tiny window to see
// the lower limit at work.
TEST(ListLayoutTest, TheControlsFollowTheWindowSize)
{
    recordings::ListLayoutInput in;
    in.width = 490;
    in.height = 303;
    in.header = {8, 58, 468, 34};
    in.list = {8, 60, 453, 158};
    in.topBar = {11, 32, 100, 24};
    in.upWidth = 16;
    in.upHeight = 18;
    in.downHeight = 16;
    in.leftWidth = 20;
    const recordings::ListLayout out = recordings::LayOutListWindow(in);
    // The height is what the window leaves below the list's top, less 53: 303 - 60 - 53 = 190. The
    // width is 490 - 8 - 29 = 453. The 158 given as the old height plays no part.
    EXPECT_EQ(out.list, (Box{8, 60, 453, 190}));
    EXPECT_EQ(out.header, (Box{8, 58, 468, 34}));
    EXPECT_EQ(out.topBar, (Box{11, 32, 468, 24}));
    EXPECT_EQ(out.up.x, 460);
    // The up button sits right below the header: 58 + 34 = 92.
    EXPECT_EQ(out.up.y, 92);
    EXPECT_EQ(out.down.x, 460);
    EXPECT_EQ(out.down.y, 303 - 16 - 53);
    EXPECT_EQ(out.left.x, 10);
    EXPECT_EQ(out.left.y, 303 - 16 - 37);
    EXPECT_EQ(out.right.x, 444);
    EXPECT_EQ(out.right.y, 250);
    // The slider starts where the up button ends, 92 + 18 = 110, and its height of 122 takes it to
    // 232, two pixels above the down button at 234.
    EXPECT_EQ(out.vertical, (Box{460, 110, 16, 303 - 36 - 145}));
    // It starts at the left button's right edge, 10 + 20 = 30, and ends at 30 + 409 = 439, five
    // pixels before the right button at 444.
    EXPECT_EQ(out.horizontal, (Box{30, 250, 490 - 40 - 41, 16}));
    EXPECT_EQ(out.corner, (Box{460, 250, 16, 16}));

    // A window too small for its controls: every coordinate and size at 1
    // or less becomes 1.
    in.width = 20;
    in.height = 60;
    const recordings::ListLayout tiny = recordings::LayOutListWindow(in);
    // The sums go negative here, 20 - 8 - 29 = -17 wide and 60 - 60 - 53 = -53 high, and both are
    // raised to 1.
    EXPECT_EQ(tiny.list, (Box{8, 60, 1, 1}));
    EXPECT_EQ(tiny.header, (Box{8, 58, 1, 34}));
    EXPECT_EQ(tiny.up, (Box{1, 92, 16, 18}));
    EXPECT_EQ(tiny.down, (Box{1, 1, 16, 16}));
    EXPECT_EQ(tiny.vertical, (Box{1, 110, 16, 1}));
    EXPECT_EQ(tiny.horizontal, (Box{30, 7, 1, 16}));
    EXPECT_EQ(tiny.right, (Box{1, 7, 20, 16}));
    // The height of 7 is 60 - 0 - 53, worked out from the y of 0 as given. The raising to 1
    // therefore comes after the sums; with y already at 1 the height would be 6.
    in.list = {-5, 0, 1, 1};
    EXPECT_EQ(recordings::LayOutListWindow(in).list, (Box{1, 1, 1, 7})) << "x -5 and y 0 become 1";
}

// Rows hidden are the overhang in whole rows: 10 rows of 33 are 330, less 190 leaves 140, and 140
// / 33 truncates to 4. The top row is that number times the slider's share of its range,
// truncated: 4 * 500 / 1000 = 2, and 13 * 500 / 1000 = 6.5 gives 6.
TEST(ListVerticalScrollTest, TopRowFromTheSlider)
{
    struct Case {
        int count, pitch, height, value, range;
        bool fits;
        int hidden, top;
    };
    const Case cases[] = {
        {10, 33, 190, 500, 1000, false, 4, 2},
        {10, 33, 190, 1000, 1000, false, 4, 4},
        {10, 33, 190, 1001, 1000, false, 4, 4},   // one past the end: trunc(4.004)
        {10, 33, 190, 249, 1000, false, 4, 0},
        {10, 33, 190, 250, 1000, false, 4, 1},
        {10, 33, 330, 700, 1000, true, 0, 0},     // exactly fits
        {10, 33, 329, 1000, 1000, false, 0, 0},   // less than one row hidden
        {0, 0, 190, 500, 1000, true, 0, 0},
        {20, 33, 200, 500, 1000, false, 13, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " rows of " + std::to_string(c.pitch) + " in " +
                     std::to_string(c.height) + ", slider " + std::to_string(c.value));
        const recordings::VerticalScroll scroll{c.count, c.pitch, c.height, c.value, c.range};
        EXPECT_EQ(scroll.Fits(), c.fits);
        // The hidden count is compared only where the rows do not fit; the top row must be 0 for
        // rows that fit.
        if (!c.fits) {
            EXPECT_EQ(scroll.Hidden(), c.hidden);
        }
        EXPECT_EQ(scroll.TopRow(), c.top);
    }
}

// One step moves the slider by the range divided by the rows hidden, here 1000 / 4 = 250. Going up
// stops at 0, going down at the range plus one: 800 + 250 = 1050 becomes 1001. The functions
// report true whenever the rows do not fit, even if the value stays the same, as from 1001 down to
// 1001.
TEST(ListVerticalScrollTest, Steps)
{
    struct Case {
        int count, height, value, range;
        bool upMoves;
        int up;
        bool downMoves;
        int down;
    };
    const Case cases[] = {
        // n = 4: a step is 250.
        {10, 190, 500, 1000, true, 250, true, 750},
        {10, 190, 100, 1000, true, 0, true, 350},
        {10, 190, 750, 1000, true, 500, true, 1000},
        {10, 190, 800, 1000, true, 550, true, 1001},   // past the end: one more than the range
        {10, 190, 1001, 1000, true, 751, true, 1001},
        // n = 3: 333.33 a step, truncated after the sum.
        {10, 220, 500, 1000, true, 166, true, 833},
        // n = 0: unbounded steps.
        {10, 329, 500, 1000, true, 0, true, 1001},
        // A slider without range: the steps are 0 wide.
        {10, 190, 0, 0, true, 0, true, 0},
        // Rows that fit: nothing moves.
        {10, 330, 500, 1000, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height) + ", slider " + std::to_string(c.value) + " of " +
                     std::to_string(c.range));
        const recordings::VerticalScroll scroll{c.count, 33, c.height, c.value, c.range};
        // No row expects -7, so a step that reports a move without writing the value fails. It is
        // set again before the step down, so both steps are judged apart.
        int value = -7;
        ASSERT_EQ(scroll.StepUp(&value), c.upMoves);
        if (c.upMoves) {
            EXPECT_EQ(value, c.up) << "up";
        }
        value = -7;
        ASSERT_EQ(scroll.StepDown(&value), c.downMoves);
        if (c.downMoves) {
            EXPECT_EQ(value, c.down) << "down";
        }
    }
}

// A step is 16 pixels, and the last one is shortened to end exactly on the limit: -128 goes to
// -140 and -12 goes to 0.
TEST(ListHorizontalScrollTest, StepsBetweenZeroAndTheRowOverhang)
{
    // Rows 630 wide in a window 490 wide: the origin stays in [-140, 0].
    std::vector<int> right = {0};
    // Ends only when the origin lands on -140 exactly, so the steps must stop at the limit and not
    // pass it.
    while (right.back() != -140)
        right.push_back(recordings::StepRight(right.back(), 630, 490));
    const std::vector<int> expectedRight = {0, -16, -32, -48, -64, -80, -96, -112, -128, -140};
    EXPECT_EQ(right, expectedRight);
    EXPECT_EQ(recordings::StepRight(-140, 630, 490), -140);

    std::vector<int> left = {-140};
    while (left.back() != 0)
        left.push_back(recordings::StepLeft(left.back()));
    const std::vector<int> expectedLeft = {-140, -124, -108, -92, -76, -60, -44, -28, -12, 0};
    EXPECT_EQ(left, expectedLeft);
    EXPECT_EQ(recordings::StepLeft(0), 0);
    EXPECT_EQ(recordings::StepLeft(-16), 0);
    EXPECT_EQ(recordings::StepLeft(-17), -1);
}

// Both directions truncate: 16 * 1000 / 140 = 114.3 gives 114, and 140 * 999 / 1000 = 139.86 gives
// -139. A round trip can therefore lose a pixel: origin -139 gives slider 992, and 140 * 992 /
// 1000 = 138.88 leads back to -138.
TEST(ListHorizontalScrollTest, SliderAndOriginFollowEachOther)
{
    struct Case {
        int origin, slider;
    };
    // (630 - 490) = 140 pixels over a range of 1000.
    const Case fromOrigin[] = {{0, 0}, {-16, 114}, {-70, 500}, {-139, 992}, {-140, 1000}};
    for (const Case& c : fromOrigin)
        EXPECT_EQ(recordings::SliderFromOrigin(c.origin, 630, 490, 1000), c.slider) << "origin " << c.origin;
    // The pairs are still written origin first, though here the slider is the input. Slider 7 is
    // 0.98 pixels and stays at 0, slider 8 is 1.12 and gives -1.
    const Case fromSlider[] = {{0, 0}, {-14, 100}, {-70, 500}, {-139, 999}, {-140, 1000}, {-1, 8}, {0, 7}};
    for (const Case& c : fromSlider)
        EXPECT_EQ(recordings::OriginFromSlider(630, 490, c.slider, 1000), c.origin) << "slider " << c.slider;
}

TEST(ListCardFolderTest, TheFirstMountRootWithCameraNormal)
{
    // The folders exist only in this set, so the search is tested through its callback without
    // touching the disk. /media/d has Camera but not normal and must be passed over.
    const std::set<std::string> folders = {"/media/e/Camera/normal", "/media/f/Camera/normal",
                                           "/run/g/Camera/normal", "/media/d/Camera"};
    const auto isFolder = [&](const std::string& path) { return folders.count(path) > 0; };
    struct Case {
        std::vector<std::string> roots;
        const char* folder;
    };
    // The order of the roots decides, as the first two rows show by swapping e and f. A slash at
    // the end of a root must not be doubled in the result, and an empty string means that no root
    // has the folder.
    const Case cases[] = {
        {{"/media/d", "/media/e", "/media/f"}, "/media/e/Camera/normal"},
        {{"/media/f", "/media/e"}, "/media/f/Camera/normal"},
        {{"/media/d/", "/run/g/"}, "/run/g/Camera/normal"},
        {{"/media/d"}, ""},
        {{}, ""},
        {{""}, ""},
    };
    for (const Case& c : cases) {
        std::string roots;
        for (const std::string& root : c.roots)
            roots += root + " ";
        EXPECT_EQ(recordings::FindCardFolder(c.roots, isFolder), c.folder) << "roots " << roots;
    }
}

// One number serves as metres for the distance and as seconds for the duration, so each row tests
// both texts.
TEST(ListStatusTextTest, DistancesAndDurations)
{
    struct Case {
        double value;
        const char* distance;
        const char* duration;
    };
    // Below 950 metres the distance is rounded to tens, so 286 gives 290 and 4 gives 0. From 950
    // it is in kilometres with one decimal, and 125400 shows none. Durations round to whole
    // seconds, 59.6 to 1:00, and get an hours part from 3600 on: 99949 is 27 hours, 45 minutes and
    // 49 seconds.
    const Case cases[] = {
        {0, "0 m", "0:00"},
        {4, "0 m", "0:04"},
        {286, "290 m", "4:46"},
        {949, "950 m", "15:49"},
        {950, "1.0 km", "15:50"},
        {3449, "3.4 km", "57:29"},
        {59.6, "60 m", "1:00"},
        {3600, "3.6 km", "1:00:00"},
        {99949, "99.9 km", "27:45:49"},
        {125400, "125 km", "34:50:00"},
        // Odd values from a damaged file never show as garbage.
        {-5, "0 m", "0:00"},
        {std::nan(""), "0 m", "0:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recordings::DistanceText(c.value), c.distance) << c.value;
        EXPECT_EQ(recordings::DurationText(c.value), c.duration) << c.value;
    }
    // Huge values are capped, not overflowed.
    EXPECT_LT(recordings::DurationText(1e300).size(), 20u);
    // Only the length is checked: 1e300 written out in full would take some 300 digits.
    EXPECT_LT(recordings::DistanceText(1e300).size(), 20u);
}

TEST(ListStatusTextTest, ARowsFigures)
{
    // The complete row from which the others are copied, each with a few fields changed, so a
    // difference in the text comes from those fields alone.
    recordings::RowFigures read;
    read.arrived = read.read = true;
    read.fixes = 60;
    read.distanceM = 3400;
    read.durationS = 60;
    read.maxKmh = 61.6;
    // Drives are numbered from 0 and shown from 1, so this row reads "Drive 2 of 3". A drive of -1
    // or a total of 1 drops that part of the text.
    read.drive = 1;
    read.drives = 3;
    recordings::RowFigures alone = read;
    alone.drive = 0;
    alone.drives = 1;
    recordings::RowFigures noFix = read;
    // The distance of 3400 stays in the row, yet the text must leave it out along with the speed,
    // since without a fix neither means anything.
    noFix.fixes = 0;
    recordings::RowFigures unreadable = read;
    unreadable.read = false;
    recordings::RowFigures waiting = read;
    waiting.arrived = waiting.read = false;
    recordings::RowFigures noDrive = read;
    noDrive.drive = -1;
    recordings::RowFigures cut = read;
    // Both states are set, no fix and cut off, to show that the cut takes precedence in the text.
    cut.fixes = 0;
    cut.cut = true;
    struct Case {
        const char* what;
        recordings::RowFigures row;
        const char* text;
    };
    const Case cases[] = {
        {"read", read, "Drive 2 of 3 \u00b7 3.4 km \u00b7 1:00 \u00b7 max 62 km/h"},
        {"the one drive", alone, "3.4 km \u00b7 1:00 \u00b7 max 62 km/h"},
        {"no fix", noFix, "Drive 2 of 3 \u00b7 1:00 \u00b7 no GPS fix"},
        {"unreadable", unreadable, "Drive 2 of 3 \u00b7 could not be read"},
        {"not yet", waiting, "Drive 2 of 3 \u00b7 not read yet"},
        {"in no drive", noDrive, "3.4 km \u00b7 1:00 \u00b7 max 62 km/h"},
        {"cut", cut, "Drive 2 of 3 \u00b7 cut off before the camera finished it: open it to repair a copy"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordings::RowFiguresText(c.row), c.text) << c.what;
}

TEST(ListStatusTextTest, TheFolderAndItsRead)
{
    EXPECT_EQ(recordings::FolderFiguresText(2, 5, 12345, 1500), "2 drives \u00b7 12.3 km \u00b7 25:00");
    EXPECT_EQ(recordings::FolderFiguresText(1, 1, 800, 20), "1 drive \u00b7 800 m \u00b7 0:20");
    // A 0 as the second argument empties the text, although the first still says 1.
    EXPECT_EQ(recordings::FolderFiguresText(1, 0, 0, 0), "");

    struct Case {
        int arrived, total;
        bool done;
        const char* text;
    };
    // The number shown is the one being worked on, arrived plus one, held between 1 and the total:
    // 11 gives 12, 240 of 240 stays at 240 and -3 gives 1. The text is empty once done, or when
    // the total is 0.
    const Case cases[] = {
        {0, 240, false, "Reading 1 of 240"},
        {11, 240, false, "Reading 12 of 240"},
        {240, 240, false, "Reading 240 of 240"},  // the last in, done on its way
        {240, 240, true, ""},
        {0, 0, false, ""},
        {-3, 2, false, "Reading 1 of 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordings::ProgressText(c.arrived, c.total, c.done), c.text) << c.arrived << " of " << c.total;
}

TEST(ListStatusTextTest, TheStatusLineSitsOnTheToolBarBesideTheOpenButton)
{
    struct Case {
        const char* what;
        Box topBar, open;
        Box expected;
    };
    // The line starts 10 pixels after the button: 16 + 96 + 10 = 122. It ends 6 before the bar's
    // right edge: 479 - 6 - 122 = 351. It is centred in the bar, 32 + (24 - 18) / 2 = 35, and is
    // cut to the bar's height where that is only 12. In a bar that ends at 51 no width is left, so
    // it becomes 1.
    const Case cases[] = {
        // The window at 490 x 303: the bar from 11 to 479, the button 96 wide.
        {"start size", {11, 32, 468, 24}, {16, 34, 96, 20}, {122, 35, 351, 18}},
        {"a bar lower than the line", {11, 32, 468, 12}, {16, 34, 96, 20}, {122, 32, 351, 12}},
        {"a window too narrow", {11, 32, 40, 24}, {16, 34, 96, 20}, {122, 35, 1, 18}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordings::StatusLineBox(c.topBar, c.open, 18), c.expected) << c.what;
}

}  // namespace
