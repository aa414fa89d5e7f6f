/*
 * Checks the player's rules as plain functions: clock read-outs, name cutting, seeking, shortcuts,
 * capture names, debouncing and picture fitting. Most tests walk a table whose rows pair inputs
 * with the exact result wanted, so a new edge case is usually one more row. The clock tests chain
 * the functions as well: a reading made by StreamClock or MediaClock goes on through StoppedClock
 * and then FormatElapsed. Few tests carry state from one step to the next; the speed steps, the
 * debounce, the set of taken capture names and the process locale do, and there the order of the
 * statements matters.
 */
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/player_rules.h"

namespace {

TEST(PlayerClock, ReadOutsFollowTheArithmeticOfTheCounts)
{
    struct Row {
        long long ms;
        const char* elapsed;
        const char* total;
    };
    // Milliseconds are cut to whole seconds toward zero, not rounded: 59999 gives 59 and -999
    // gives 0, while -1000 becomes -1 and is printed with its sign. Hours neither wrap at 24 nor
    // stop at two digits: 3600000000 ms is 1000 hours. The LL keeps that product out of 32-bit
    // int, where it would overflow.
    const Row rows[] = {
        {0, "00:00:00", "/00:00:00"},
        {59999, "00:00:59", "/00:00:59"},
        {3600000, "01:00:00", "/01:00:00"},
        {360000000LL * 10, "1000:00:00", "/1000:00:00"},
        {-999, "00:00:00", "/00:00:00"},
        {-1000, "00:00:-1", "/00:00:-1"},
    };
    for (const Row& row : rows) {
        // EXPECT lets the loop go on after a failure, so the trace is what tells which row failed.
        SCOPED_TRACE(row.ms);
        EXPECT_EQ(player::FormatElapsed(row.ms), row.elapsed);
        EXPECT_EQ(player::FormatTotal(row.ms), row.total);
    }
}

TEST(PlayerClock, StreamShareOfTheDurationInSinglePrecision)
{
    struct Row {
        float position;
        long long duration;
        long long elapsed;
        int progress;
    };
    // Elapsed is position times duration and progress is position times 100, both cut to whole
    // numbers: 0.999 of 9000 is 8991, and 99.9 percent shows as 99. Progress does not depend on
    // the duration, so 0.25 with a duration of 0 still gives 25. A negative position counts as 0
    // for both.
    const Row rows[] = {
        {0.0f, 9000, 0, 0},
        {0.5f, 9000, 4500, 50},
        {0.999f, 9000, 8991, 99},
        {1.0f, 9000, 9000, 100},
        {0.3333333f, 10000, 3333, 33},
        {0.25f, 0, 0, 25},
        // No position (stopped, or not open yet): the start.
        {-1.0f, 9000, 0, 0},
        {-0.5f, 9000, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        const player::ClockReading clock = player::StreamClock(row.position, row.duration);
        EXPECT_EQ(clock.elapsed, row.elapsed);
        EXPECT_EQ(clock.total, row.duration);
        EXPECT_EQ(clock.progress, row.progress);
        // Even a negative position leaves the reading known, unlike MediaClock, where a negative
        // time marks it unknown.
        EXPECT_FALSE(clock.unknown);
    }
}

// A transport stream's total before and after its telemetry pass.
TEST(PlayerClock, StreamTotalIsLibVlcsLengthUntilTheDurationIsKnown)
{
    struct Row {
        bool known;
        long long duration;
        long long length;
        long long total;
    };
    // The flag decides, not the value: a known duration of 0 stays 0 although a length of 150100
    // is at hand. Without the flag the length stands in, and -1 is raised to 0 so that no negative
    // total reaches the read-out.
    const Row rows[] = {
        {true, 150040, 150100, 150040},  // the stream's duration wins once told
        {true, 0, 150100, 0},            // told: none (not a usable stream), as before
        {false, 0, 150100, 150100},      // still reading: libVLC's length
        {false, 0, -1, 0},               // libVLC does not know it yet either
        {false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.known << " " << row.duration << " " << row.length);
        EXPECT_EQ(player::StreamTotal(row.known, row.duration, row.length), row.total);
    }
    // The read-out then runs from the first frame on.
    const player::ClockReading clock = player::StreamClock(0.5f, player::StreamTotal(false, 0, 150100));
    EXPECT_EQ(clock.elapsed, 75050);
    EXPECT_EQ(clock.progress, 50);
}

// Neither the pass nor libVLC could read the stream's end: libVLC's time,
// and the total its time and position tell.
TEST(PlayerClock, AStreamWithoutALengthRunsOnLibVlcsTime)
{
    struct Row {
        float position;
        long long time;
        long long elapsed;
        long long total;
        int progress;
    };
    // The total is time divided by position: 10000 / 0.25 = 40000. At 0.005 the same division
    // would also give 40000, but so small a position is not trusted and the total stays 0.
    // Progress comes from the position alone, which is why the row without a time still shows 30.
    const Row rows[] = {
        {0.25f, 10000, 10000, 40000, 25},
        {0.5f, 20010, 20010, 40020, 50},
        {0.005f, 200, 200, 0, 0},   // too early to tell a total
        {-1.0f, 5000, 5000, 0, 0},  // no position
        {0.3f, -1, 0, 0, 30},       // no time
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.position << " " << row.time);
        const player::ClockReading clock = player::StreamClockWithoutLength(row.position, row.time);
        EXPECT_EQ(clock.elapsed, row.elapsed);
        EXPECT_EQ(clock.total, row.total);
        EXPECT_EQ(clock.progress, row.progress);
        EXPECT_FALSE(clock.unknown);
    }
}

TEST(PlayerClock, MediaProgressAndUnknownCounts)
{
    struct Row {
        long long length;
        long long time;
        int progress;
        bool unknown;
    };
    // Progress is time * 100 / length, cut down: 9999 of 10000 is 99 and 1 of 3 is 33. A length of
    // 0 gives 0 instead of a division by zero and still counts as known; a negative length or time
    // makes the reading unknown with progress 0.
    const Row rows[] = {
        {10000, 0, 0, false},   {10000, 2500, 25, false}, {10000, 9999, 99, false},
        {0, 500, 0, false},     {-1, 500, 0, true},       {10000, -1, 0, true},
        {3, 1, 33, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.length << " " << row.time);
        const player::ClockReading clock = player::MediaClock(row.length, row.time);
        EXPECT_EQ(clock.progress, row.progress);
        EXPECT_EQ(clock.unknown, row.unknown);
        // Elapsed and total are handed through untouched, -1 included, so a caller has to look at
        // unknown before showing them.
        EXPECT_EQ(clock.elapsed, row.time);
        EXPECT_EQ(clock.total, row.length);
    }
}

TEST(PlayerLayout, NameCutAndProgressWidth)
{
    // The room in pixels divided by the divisor, cut down, is the number of characters kept: 160 /
    // 8 = 20 holds all 19, while 80 / 8, 87 / 8 and 70 / 7 each keep 10.
    EXPECT_EQ(player::CutName("20150101_101010.MP4", 160, 8), "20150101_101010.MP4");
    EXPECT_EQ(player::CutName("20150101_101010.MP4", 80, 8), "20150101_1");
    EXPECT_EQ(player::CutName("20150101_101010.MP4", 87, 8), "20150101_1");
    EXPECT_EQ(player::CutName("20150101_101010.MP4", 70, 7), "20150101_1");
    EXPECT_EQ(player::CutName("abc", 0, 8), "");
    EXPECT_EQ(player::CutName("", 400, 8), "");

    // Counted and cut in characters, never inside one.
    struct Case {
        const char* text;
        int x, divisor;
        const char* shown;
    };
    // A cut by bytes would fail here: 24 / 8 keeps three characters, and "Ngà" takes four bytes in
    // UTF-8. In the last row the literal is split before the b because a hex escape takes in every
    // hex digit that follows, and b is one.
    const Case characters[] = {
        {"Ngày 30 tháng 6 năm 2015.MP4", 64, 8, "Ngày 30 "},
        {"Ngày 30 tháng 6 năm 2015.MP4", 32, 8, "Ngày"},
        {"Ngày 30 tháng 6 năm 2015.MP4", 24, 8, "Ngà"},
        {"tháng 6 năm", 88, 8, "tháng 6 năm"},
        {"tháng 6 năm", 80, 8, "tháng 6 nă"},
        {"行車記錄.MP4", 24, 8, "行車記"},
        {"🚗🚗.ts", 8, 8, "🚗"},
        {"a\xEF\xBF\xBD" "b", 16, 8, "a\xEF\xBF\xBD"},
    };
    for (const Case& c : characters)
        EXPECT_EQ(player::CutName(c.text, c.x, c.divisor), c.shown) << c.text << " at " << c.x;

    // The arguments are the previous button's x, the play button's x and the play button's width.
    // 600 - 100 - 36 leaves 464, and a fixed 35 comes off for 429. With 172 one pixel is left,
    // with 171 none, and anything less is held at 0 instead of going negative.
    EXPECT_EQ(player::ProgressWidth(600, 100, 36), 429);
    EXPECT_EQ(player::ProgressWidth(172, 100, 36), 1);
    EXPECT_EQ(player::ProgressWidth(171, 100, 36), 0);
    EXPECT_EQ(player::ProgressWidth(50, 100, 36), 0);
}

TEST(PlayerTransport, SeekingAndSpeedSteps)
{
    EXPECT_EQ(player::SeekTime(10000, 50), 5000);
    EXPECT_EQ(player::SeekTime(10099, 50), 5000);  // the length is divided first
    // 99 / 100 is already 0 in whole numbers, so a length under 100 ms seeks to 0 at any
    // percentage.
    EXPECT_EQ(player::SeekTime(99, 100), 0);
    EXPECT_EQ(player::SeekTime(10000, 0), 0);

    // The rate runs on through both loops: it climbs from 1.0 and stays at 4.0, and the way down
    // starts from that 4.0 and stays at 1.0. The repeated last entry in each list checks the
    // limit.
    float rate = 1.0f;
    const char* up[] = {"2.0", "3.0", "4.0", "4.0"};
    for (const char* text : up) {
        rate = player::FasterRate(rate);
        EXPECT_EQ(player::RateText(rate), text);
    }
    const char* down[] = {"3.0", "2.0", "1.0", "1.0"};
    for (const char* text : down) {
        rate = player::SlowerRate(rate);
        EXPECT_EQ(player::RateText(rate), text);
    }
    EXPECT_EQ(player::RateText(1.5f), "1.5");
}

TEST(PlayerKeys, EachKeyStandsForOneControl)
{
    using player::Key;
    using player::Shortcut;
    struct Row {
        Key key;
        char32_t character;
        bool withCommand;
        Shortcut shortcut;
    };
    // Letters count in both cases, and '=' acts like '+', which shares its key on many keyboards.
    // The command flag turns off even keys that otherwise have a control. The last row is a
    // character whose low 16 bits equal 's': it would pass for Stop if the character were narrowed
    // to 16 bits on the way.
    const Row rows[] = {
        {Key::kSpace, U' ', false, Shortcut::kPlayPause},
        {Key::kOther, U's', false, Shortcut::kStop},
        {Key::kOther, U'S', false, Shortcut::kStop},
        {Key::kOther, U'n', false, Shortcut::kNext},
        {Key::kOther, U'N', false, Shortcut::kNext},
        {Key::kOther, U'p', false, Shortcut::kPrevious},
        {Key::kOther, U'P', false, Shortcut::kPrevious},
        {Key::kLeft, 0, false, Shortcut::kSeekBack},
        {Key::kRight, 0, false, Shortcut::kSeekForward},
        {Key::kUp, 0, false, Shortcut::kVolumeUp},
        {Key::kDown, 0, false, Shortcut::kVolumeDown},
        {Key::kOther, U'+', false, Shortcut::kFaster},
        {Key::kOther, U'=', false, Shortcut::kFaster},
        {Key::kNumpadAdd, U'+', false, Shortcut::kFaster},
        {Key::kOther, U'-', false, Shortcut::kSlower},
        {Key::kNumpadSubtract, U'-', false, Shortcut::kSlower},
        {Key::kOther, U'c', false, Shortcut::kCapture},
        {Key::kOther, U'C', false, Shortcut::kCapture},
        {Key::kOther, U'e', false, Shortcut::kExpand},
        {Key::kOther, U'E', false, Shortcut::kExpand},
        {Key::kOther, U'i', false, Shortcut::kMarkIn},
        {Key::kOther, U'I', false, Shortcut::kMarkIn},
        {Key::kOther, U'o', false, Shortcut::kMarkOut},
        {Key::kOther, U'O', false, Shortcut::kMarkOut},
        {Key::kOther, U'i', true, Shortcut::kNone},
        {Key::kEscape, 0x1b, false, Shortcut::kCloseCapture},
        // Combinations with Control, Alt or Meta stay the focused control's.
        {Key::kSpace, U' ', true, Shortcut::kNone},
        {Key::kOther, U's', true, Shortcut::kNone},
        {Key::kLeft, 0, true, Shortcut::kNone},
        {Key::kEscape, 0x1b, true, Shortcut::kNone},
        // Keys of no control.
        {Key::kOther, 0, false, Shortcut::kNone},
        {Key::kOther, U'a', false, Shortcut::kNone},
        {Key::kOther, U'x', false, Shortcut::kNone},
        {Key::kOther, U'5', false, Shortcut::kNone},
        {Key::kOther, U'\r', false, Shortcut::kNone},
        {Key::kOther, U'\u00e9', false, Shortcut::kNone},
        {Key::kOther, U'\U0001F600', false, Shortcut::kNone},
        {Key::kOther, 0x10000 + 's', false, Shortcut::kNone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(row.key) << " character "
                                        << static_cast<std::uint32_t>(row.character) << " command " << row.withCommand);
        EXPECT_EQ(player::ShortcutFor(row.key, row.character, row.withCommand), row.shortcut);
    }
}

TEST(PlayerClock, StoppedStandsAtTheStartWithTheTotalKept)
{
    struct Row {
        const char* what;
        player::ClockReading before;
        std::int64_t total;
    };
    // The readings come from the real clock functions, so the rows cover what a stop can meet. The
    // total is kept even when the time is unknown, but a total of -1 becomes 0.
    const Row rows[] = {
        {"a stream stopped (position -1)", player::StreamClock(-1.0f, 20000), 20000},
        {"a stream stopped halfway", player::StreamClock(0.5f, 20000), 20000},
        {"an MP4 whose time libVLC no longer knows", player::MediaClock(20000, -1), 20000},
        {"an MP4 at 7 s", player::MediaClock(20000, 7000), 20000},
        {"nothing known", player::MediaClock(-1, -1), 0},
    };
    for (const Row& row : rows) {
        const player::ClockReading clock = player::StoppedClock(row.before);
        EXPECT_EQ(clock.elapsed, 0) << row.what;
        EXPECT_EQ(clock.progress, 0) << row.what;
        EXPECT_EQ(clock.total, row.total) << row.what;
        EXPECT_EQ(player::FormatElapsed(clock.elapsed), "00:00:00") << row.what;
    }
}

TEST(PlayerKeys, SeekAndVolumeStepsStayInRange)
{
    struct TimeRow {
        std::int64_t time, length, step, want;
    };
    // The sum is held between 0 and the length: 3000 - 5000 gives 0, and 90000 - 5000 is still
    // past the end and gives 60000. An unknown time of -1 starts from 0, hence 5000 and not 4999.
    // With a length of 0 or less there is nothing to step in, and the answer is -1.
    const TimeRow times[] = {
        {10000, 60000, 5000, 15000}, {10000, 60000, -5000, 5000}, {3000, 60000, -5000, 0},
        {58000, 60000, 5000, 60000}, {0, 60000, -5000, 0},        {-1, 60000, 5000, 5000},
        {10000, 0, 5000, -1},        {10000, -1, -5000, -1},      {90000, 60000, -5000, 60000},
    };
    for (const TimeRow& row : times) {
        SCOPED_TRACE(testing::Message() << row.time << " of " << row.length << " by " << row.step);
        EXPECT_EQ(player::SteppedTime(row.time, row.length, row.step), row.want);
    }
    struct PositionRow {
        float position;
        std::int64_t duration, step;
        float want;
    };
    // The step is turned into a share of the duration: 5000 / 100000 adds 0.05 to 0.5. With a
    // duration of 2000 the same step is 2.5 and is held at 1.0. A position of -1 starts from 0,
    // while a NaN position or a duration of 0 or less answers -1.
    const PositionRow positions[] = {
        {0.5f, 100000, 5000, 0.55f}, {0.5f, 100000, -5000, 0.45f}, {0.02f, 100000, -5000, 0.0f},
        {0.98f, 100000, 5000, 1.0f}, {0.0f, 2000, 5000, 1.0f},      {-1.0f, 100000, 5000, 0.05f},
        {0.5f, 0, 5000, -1.0f},      {0.5f, -3, 5000, -1.0f},       {NAN, 100000, 5000, -1.0f},
    };
    for (const PositionRow& row : positions) {
        SCOPED_TRACE(testing::Message() << row.position << " of " << row.duration << " by " << row.step);
        // Positions are floats, and 0.55 has no exact binary form, so equality would be too
        // strict.
        EXPECT_NEAR(player::SteppedPosition(row.position, row.duration, row.step), row.want, 1e-6);
    }
    // Each row is volume, step and result. The sum is limited, not the starting value: 130 - 5 =
    // 125 gives 100, where limiting first would give 95, and -7 + 5 = -2 gives 0, not 5.
    const int volumes[][3] = {{50, 5, 55}, {50, -5, 45}, {98, 5, 100}, {100, 5, 100}, {3, -5, 0}, {0, -5, 0}, {-7, 5, 0}, {130, -5, 100}};
    for (const auto& row : volumes)
        EXPECT_EQ(player::SteppedVolume(row[0], row[1]), row[2]) << row[0] << " by " << row[1];
}

TEST(PlayerMapCalls, NumbersPrintAsTheCLocalePrintsThem)
{
    struct Row {
        double value;
        const char* text;
    };
    // Six decimals, rounded and never in exponent form: 0.0000004 drops to zero, 0.0000006 rounds
    // up to the last place, and 179.9999996 carries over to 180.
    const Row rows[] = {
        {10.775, "10.775000"},          {106.69333333333333, "106.693333"}, {-10.775, "-10.775000"},
        {0.0, "0.000000"},              {0.0000004, "0.000000"},            {0.0000006, "0.000001"},
        {179.9999996, "180.000000"},    {1e20, "100000000000000000000.000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        char expected[128];
        // snprintf follows LC_NUMERIC, so this comparison has to run before the locale is changed
        // below; the literal text pins the result independently of it.
        std::snprintf(expected, sizeof expected, "%lf", row.value);
        EXPECT_EQ(player::ScriptNumber(row.value), expected);
        EXPECT_EQ(player::ScriptNumber(row.value), row.text);
    }
    // An int argument prints without decimals, so the type a caller passes decides the text.
    EXPECT_EQ(player::ScriptNumber(445), "445");
    EXPECT_EQ(player::ScriptNumber(-1), "-1");
    // A locale with a decimal comma, where the system has one.
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string the pointer refers to.
    const std::string previous = saved ? saved : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        // A locale that is not installed returns null and leaves the current one in place, so that
        // name is skipped rather than failed.
        if (!std::setlocale(LC_NUMERIC, name))
            continue;
        EXPECT_EQ(player::ScriptNumber(10.775), "10.775000") << name;
    }
    // The locale belongs to the whole process; left changed, it would alter number formatting in
    // tests that run later.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(PlayerCapture, NamesFromTheShownLabel)
{
    // The last four characters are dropped as the extension, then an underscore, the number padded
    // to four digits and .PNG are added.
    EXPECT_EQ(player::CaptureFileName("/p/_Orvana/", "20150101_101010.MP4", 1), "/p/_Orvana/20150101_101010_0001.PNG");
    EXPECT_EQ(player::CaptureFileName("/p/", "20150101_101010.MP4", 9997), "/p/20150101_101010_9997.PNG");
    // Four characters or fewer leave an empty base.
    EXPECT_EQ(player::CaptureFileName("/p/", ".MP4", 2), "/p/_0002.PNG");
    EXPECT_EQ(player::CaptureFileName("/p/", " ", 1), "/p/_0001.PNG");
    // The whole name, however long, in whatever bytes it has.
    const std::string vietnamese = "Hành trình ngày 30 tháng 6 năm 2015 từ Hà Nội đến Hải Phòng qua cầu Thanh Trì.MP4";
    EXPECT_EQ(player::CaptureFileName("/p/", vietnamese, 1),
              "/p/Hành trình ngày 30 tháng 6 năm 2015 từ Hà Nội đến Hải Phòng qua cầu Thanh Trì_0001.PNG");
    // These two bytes are not valid UTF-8. They must come through unchanged, so the name cannot
    // take a detour through a decoding string type.
    EXPECT_EQ(player::CaptureFileName("/p/", "clip\xC4\xFF.MP4", 3), "/p/clip\xC4\xFF_0003.PNG");
}

TEST(PlayerCapture, FirstFreeNumberAndGivingUp)
{
    std::set<std::string> existing;
    // Captures the set by reference, so names added or erased below count at the next call.
    const auto taken = [&](const std::string& name) { return existing.count(name) > 0; };
    EXPECT_EQ(player::FreeCaptureName("/c/", "clip1.MP4", taken), "/c/clip1_0001.PNG");
    existing.insert("/c/clip1_0001.PNG");
    existing.insert("/c/clip1_0002.PNG");
    EXPECT_EQ(player::FreeCaptureName("/c/", "clip1.MP4", taken), "/c/clip1_0003.PNG");
    // With 0001 erased and 0002 still there, the gap is filled: the search takes the lowest free
    // number, not one past the highest.
    existing.erase("/c/clip1_0001.PNG");
    EXPECT_EQ(player::FreeCaptureName("/c/", "clip1.MP4", taken), "/c/clip1_0001.PNG");

    // When every name is taken, the search ends after 9997 questions with an empty string, which a
    // caller must treat as no name.
    int asked = 0;
    const auto all = [&](const std::string&) { ++asked; return true; };
    EXPECT_EQ(player::FreeCaptureName("/c/", "clip1.MP4", all), "");
    EXPECT_EQ(asked, 9997);
}

TEST(PlayerDebounce, RepeatsWithinTheIntervalAreIgnored)
{
    struct Row {
        unsigned long long now;
        bool allowed;
    };
    // The very first press at tick 0 acts too: only a recorded action blocks.
    // Each action that goes ahead ends 20 ms after it started.
    const Row rows[] = {{0, true}, {30, false}, {319, false}, {320, true}, {470, false}, {1000, true}};
    player::Debounce debounce;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.now);
        const bool allowed = debounce.Allow(row.now);
        EXPECT_EQ(allowed, row.allowed);
        if (allowed)
            debounce.Record(row.now + 20);
    }
}

}  // namespace

TEST(PlayerLayout, ThePictureFitsThePanelAtItsOwnShapeCentred)
{
    struct Case {
        int panelWidth, panelHeight;
        unsigned width, height, num, den;
        player::PictureRect expected;
    };
    // The picture takes the largest size that fits, rounded to the nearest pixel, and half the
    // spare room goes before it. For 320x240 the height limits: 387 * 320 / 240 = 516 wide, x =
    // (686 - 516) / 2 = 85. For 1920x1080 the width limits: 686 * 1080 / 1920 = 385.9, so 386. A
    // pixel aspect of 16:11 makes 720 count as about 1047, which gives a height of 377. In the
    // sliver, 1.7 rounds to 2.
    const Case cases[] = {
        {686, 387, 320, 240, 1, 1, {85, 0, 516, 387}},    // 4:3 in a wide panel: bars left and right
        {686, 387, 1920, 1080, 1, 1, {0, 0, 686, 386}},   // 16:9: all but a pixel row
        {686, 500, 1920, 1080, 1, 1, {0, 57, 686, 386}},  // a tall panel: bars above and below
        {686, 387, 720, 576, 16, 11, {0, 5, 686, 377}},   // non-square pixels widen the picture
        {686, 387, 0, 0, 1, 1, {0, 0, 686, 387}},         // size unknown: the whole panel
        {686, 387, 320, 240, 0, 0, {85, 0, 516, 387}},    // an aspect of nothing counts as square
        {0, 0, 320, 240, 1, 1, {0, 0, 0, 0}},             // a panel of no size
        {3, 1000, 1920, 1080, 1, 1, {0, 499, 3, 2}},      // a sliver of a panel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.panelWidth) + "x" + std::to_string(c.panelHeight) + " " +
                     std::to_string(c.width) + "x" + std::to_string(c.height));
        const player::PictureRect fit = player::FitPicture(c.panelWidth, c.panelHeight, c.width, c.height, c.num, c.den);
        EXPECT_EQ(fit.x, c.expected.x);
        EXPECT_EQ(fit.y, c.expected.y);
        EXPECT_EQ(fit.width, c.expected.width);
        EXPECT_EQ(fit.height, c.expected.height);
    }
}
