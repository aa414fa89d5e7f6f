// The marked span over a folder's recordings: which stretches a clip is cut
// from, where the marks show on the slider, and what a package is named.

#include <cctype>

#include <gtest/gtest.h>

#include "app/clip_rules.h"

using player::Mark;

namespace {

// An empty path stands for a recording of the folder itself; a mark from elsewhere carries its
// whole path.
Mark M(const char* name, std::int64_t ms, const char* path = "")
{
    Mark mark;
    mark.name = name;
    mark.ms = ms;
    mark.path = path;
    return mark;
}

// The order matters: drives name their recordings by index into this list, and a span runs through
// it from the earlier mark to the later.
const std::vector<std::string> kNames = {"a.MP4", "b.MP4", "c.MP4", "d.MP4"};

// Both ends are inclusive: DriveOf(0, 3) takes in all four names.
drives::Drive DriveOf(int first, int last)
{
    drives::Drive d;
    d.first = first;
    d.last = last;
    return d;
}

// A `to` of -1 means up to the recording's end, whose length the span does not need to know.
struct Piece {
    std::string path;
    std::int64_t from, to;
};

struct SpanCase {
    // Also becomes the test's name, so it must stay unique once its spaces have turned into
    // underscores.
    const char* what;
    Mark in, out;
    std::vector<drives::Drive> split;
    std::vector<Piece> pieces;  // empty: refused
};

class SpanOfMarksTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanOfMarksTest, CutsTheRightStretches)
{
    const SpanCase& c = GetParam();
    const player::MarkedSpan span = player::SpanOfMarks(c.in, c.out, "/card", kNames, c.split);
    // A refusal must give a reason and leave no pieces behind, so that a caller cannot cut part of
    // a refused span.
    if (c.pieces.empty()) {
        EXPECT_FALSE(span.error.empty());
        EXPECT_TRUE(span.pieces.empty());
        return;
    }
    EXPECT_EQ(span.error, "");
    // Both sizes are asserted, not just expected, because the loop below indexes the two lists by
    // the expected count.
    ASSERT_EQ(span.pieces.size(), c.pieces.size());
    ASSERT_EQ(span.names.size(), c.pieces.size());
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        const std::string& expected = c.pieces[i].path;
        // Pieces named by a whole path come from outside the folder.
        const bool outside = expected[0] == '/';
        EXPECT_EQ(span.pieces[i].path, outside ? expected : "/card/" + expected) << i;
        // The name is the bare file name in both cases: "/elsewhere/x.MP4" gives "x.MP4".
        EXPECT_EQ(span.names[i], outside ? expected.substr(expected.rfind('/') + 1) : expected) << i;
        EXPECT_EQ(span.pieces[i].fromMs, c.pieces[i].from) << i;
        EXPECT_EQ(span.pieces[i].toMs, c.pieces[i].to) << i;
    }
}

const std::vector<drives::Drive> kOneDrive = {DriveOf(0, 3)};
// The break lies between b.MP4 and c.MP4, so marks in those two neighbours fall in different
// drives and are refused.
const std::vector<drives::Drive> kTwoDrives = {DriveOf(0, 1), DriveOf(2, 3)};

// Across recordings, the first piece runs from its mark to the end, those between are whole, and
// the last stops at its mark. A mark alone stays within its own recording: in at 2000 runs to that
// recording's end, not the drive's. With no drives read, the span is allowed across recordings.
// Two marks at the same moment would cut nothing and are refused.
INSTANTIATE_TEST_SUITE_P(
    Marks, SpanOfMarksTest,
    ::testing::Values(
        SpanCase{"none", {}, {}, kOneDrive, {}},
        SpanCase{"one recording", M("b.MP4", 2500), M("b.MP4", 6000), kOneDrive, {{"b.MP4", 2500, 6000}}},
        SpanCase{"the wrong way round", M("b.MP4", 6000), M("b.MP4", 2500), kOneDrive, {{"b.MP4", 2500, 6000}}},
        SpanCase{"over three recordings",
                 M("a.MP4", 15000),
                 M("c.MP4", 4000),
                 kOneDrive,
                 {{"a.MP4", 15000, -1}, {"b.MP4", 0, -1}, {"c.MP4", 0, 4000}}},
        SpanCase{"back over two", M("c.MP4", 4000), M("b.MP4", 9000), kOneDrive,
                 {{"b.MP4", 9000, -1}, {"c.MP4", 0, 4000}}},
        SpanCase{"mark in alone", M("b.MP4", 2000), {}, kOneDrive, {{"b.MP4", 2000, -1}}},
        SpanCase{"mark out alone", {}, M("d.MP4", 7000), kOneDrive, {{"d.MP4", 0, 7000}}},
        SpanCase{"no drives read yet", M("a.MP4", 1000), M("b.MP4", 1000), {}, {{"a.MP4", 1000, -1}, {"b.MP4", 0, 1000}}},
        SpanCase{"in two drives", M("b.MP4", 1000), M("c.MP4", 1000), kTwoDrives, {}},
        SpanCase{"at one moment", M("b.MP4", 1000), M("b.MP4", 1000), kOneDrive, {}},
        SpanCase{"a recording gone", M("gone.MP4", 1000), M("b.MP4", 1000), kOneDrive, {}},
        SpanCase{"one recording from outside the folder",
                 M("x.MP4", 3000, "/elsewhere/x.MP4"),
                 M("x.MP4", 1000, "/elsewhere/x.MP4"),
                 kOneDrive,
                 {{"/elsewhere/x.MP4", 1000, 3000}}},
        SpanCase{"from the folder into a recording from outside", M("b.MP4", 1000), M("x.MP4", 1000, "/e/x.MP4"),
                 kOneDrive, {}}),
    [](const ::testing::TestParamInfo<SpanCase>& param) {
        // Test names may hold only letters, digits and underscores, so "mark in alone" becomes
        // "mark_in_alone". The cast is needed because isalnum is undefined for negative char
        // values.
        std::string name;
        for (const char* p = param.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(MarksOnSliderTest, TheBandCoversThePlayingRecordingsPartOfTheSpan)
{
    const Mark in = M("a.MP4", 5000);
    const Mark out = M("c.MP4", 15000);
    struct Case {
        const char* playing;
        double in, out, from, to;
    };
    // One span from a to c seen from each recording: b lies between the marks and shows a full
    // band without either mark, while d lies past the span and shows neither.
    for (const Case& c : {Case{"a.MP4", 0.25, -1, 0.25, 1.0}, Case{"b.MP4", -1, -1, 0.0, 1.0},
                          Case{"c.MP4", -1, 0.75, 0.0, 0.75}, Case{"d.MP4", -1, -1, -1, -1}}) {
        const player::SliderMarks marks = player::MarksOnSlider(in, out, c.playing, 20000, kNames);
        EXPECT_DOUBLE_EQ(marks.in, c.in) << c.playing;
        EXPECT_DOUBLE_EQ(marks.out, c.out) << c.playing;
        EXPECT_DOUBLE_EQ(marks.bandFrom, c.from) << c.playing;
        EXPECT_DOUBLE_EQ(marks.bandTo, c.to) << c.playing;
    }
    // Swapped marks give the same band; an unknown length shows nothing.
    const player::SliderMarks swapped = player::MarksOnSlider(out, in, "a.MP4", 20000, kNames);
    EXPECT_DOUBLE_EQ(swapped.bandFrom, 0.25);
    EXPECT_DOUBLE_EQ(swapped.bandTo, 1.0);
    // A length of 0 leaves no share to work out, so even the mark in the playing recording is not
    // shown.
    EXPECT_DOUBLE_EQ(player::MarksOnSlider(in, out, "a.MP4", 0, kNames).in, -1);
    // A mark past the recording's end (its length known only roughly) stays on the slider.
    EXPECT_DOUBLE_EQ(player::MarksOnSlider(M("b.MP4", 30000), {}, "b.MP4", 20000, kNames).in, 1.0);
    // With only a mark out, the band starts at the recording's beginning and ends at 5000 / 20000
    // = 0.25.
    const player::SliderMarks alone = player::MarksOnSlider({}, M("b.MP4", 5000), "b.MP4", 20000, kNames);
    EXPECT_DOUBLE_EQ(alone.bandFrom, 0.0);
    EXPECT_DOUBLE_EQ(alone.bandTo, 0.25);
}

TEST(EvidencePackageNameTest, TakesTheFirstRecordingsNameTimeElseNow)
{
    // The time comes from the digits in the name, so the `now` of 0 plays no part.
    EXPECT_EQ(player::EvidencePackageName("d01_2024-05-01-08-30-00.MP4", 0), "Evidence_20240501_083000");
    // 2026-12-18 01:02:03 as wall-clock seconds.
    const std::int64_t now = 1797555723;
    // This name holds no time, so `now` is used, written out as it stands with no time zone
    // applied.
    EXPECT_EQ(player::EvidencePackageName("CLIP0001.MP4", now), "Evidence_20261218_010203");
}

// A picture counts when its name is the recording's without extension, an underscore, four digits
// and ".PNG". The others each break one part of that: a longer or different stem, three digits, a
// letter among the digits, a lower-case extension or a trailing ".part".
TEST(CapturesOfTest, FindsTheRecordingsNumberedPicturesOnly)
{
    const std::vector<std::string> folder = {"b_0002.PNG", "b_0001.PNG", "bb_0001.PNG", "b_001.PNG",
                                             "b_00x1.PNG", "b_0003.png", "a_0001.PNG", "current_image.temp",
                                             "b_0004.PNG.part"};
    // The folder lists 0002 before 0001, so this also checks that the result is sorted.
    EXPECT_EQ(player::CapturesOf(folder, "b.MP4"), (std::vector<std::string>{"b_0001.PNG", "b_0002.PNG"}));
    EXPECT_TRUE(player::CapturesOf(folder, "c.TS").empty());
}

}  // namespace
