// The value syntax of descriptions, case by case.

#include <climits>

#include <gtest/gtest.h>

#include "skin/skin_values.h"

namespace {

using namespace skin;

// Blanks and one sign touching the digits are read, digits end at the first other character, and
// no digits at all give 0. Numbers out of range clamp to the int32_t limits. A no-break space is
// not skipped as a blank, so the 5 after it is not reached.
TEST(SkinValues, IntegersReadLikeStrtol)
{
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"12", 12},         {"", 0},           {"  -7x", -7},  {"+5", 5},    {"\t3", 3},
        {"abc", 0},         {"- 3", 0},        {"10abc", 10},  {"007", 7},   {"1.9", 1},
        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"\xc2\xa0" "5", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseInt(wxString::FromUTF8(c.text)), c.expected) << "text \"" << c.text << "\"";
}

// 300 gives 44 because 300 - 256 = 44, and -1 gives 255 because its low byte is all ones.
// 99999999999 ends in the byte 255 both as written and clamped to INT32_MAX.
TEST(SkinValues, ColourComponentsKeepTheLowEightBits)
{
    const struct {
        const char* text;
        unsigned expected;
    } cases[] = {
        {"255", 255}, {"256", 0}, {"300", 44}, {"-1", 255}, {"-256", 0}, {"", 0},
        {"x", 0},     {"12abc", 12}, {" 7", 7}, {"99999999999", 255}, {"4294967295", 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseColourComponent(c.text), c.expected) << "text \"" << c.text << "\"";
}

// Only the empty text stands for -1, -1 by itself. Once there is a character, even a blank or a
// lone comma, a missing or unreadable part is 0; parts after the second are ignored.
TEST(SkinValues, Pairs)
{
    const struct {
        const char* text;
        int32_t first, second;
    } cases[] = {
        {"12", 12, 0}, {"", -1, -1},   {"5,6", 5, 6},  {"10abc,x", 10, 0}, {"5,6,7", 5, 6},
        {",", 0, 0},   {" ", 0, 0},    {"-1,-1", -1, -1}, {",9", 0, 9},
    };
    for (const auto& c : cases) {
        const Pair pair = ParsePair(c.text);
        EXPECT_EQ(pair.first, c.first) << "text \"" << c.text << "\"";
        EXPECT_EQ(pair.second, c.second) << "text \"" << c.text << "\"";
    }
}

// Unlike a pair, an empty text gives zeros. Empty parts keep their place, so ",,,8" sets the
// height alone.
TEST(SkinValues, Rectangles)
{
    const struct {
        const char* text;
        int32_t x, y, width, height;
    } cases[] = {
        {"5,6", 5, 6, 0, 0}, {"", 0, 0, 0, 0}, {"1,2,3,4,5", 1, 2, 3, 4}, {"a,b,c,d", 0, 0, 0, 0},
        {",,,8", 0, 0, 0, 8}, {"-3, 4", -3, 4, 0, 0},
    };
    for (const auto& c : cases) {
        const Rect rect = ParseRect(c.text);
        EXPECT_EQ(rect.x, c.x) << c.text;
        EXPECT_EQ(rect.y, c.y) << c.text;
        EXPECT_EQ(rect.width, c.width) << c.text;
        EXPECT_EQ(rect.height, c.height) << c.text;
    }
}

// A placement is shown only for "true" in either case, while a group is hidden only by the exact
// "false". So "FALSE" hides the one and shows the other.
TEST(SkinValues, EachFlagHasItsOwnRule)
{
    const struct {
        const char* value;
        bool placementShown, groupShown, movable;
    } cases[] = {
        // value       Widgets "shown"  group "shown"  "movable"/"underline"
        {"true", true, true, false},
        {"TRUE", true, true, false},
        {"false", false, false, false},
        {"FALSE", false, true, false},
        {"yes", false, true, true},
        {"Yes", false, true, false},
        {"", false, true, false},
        {" true", false, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlacementShown(c.value), c.placementShown) << c.value;
        EXPECT_EQ(GroupShown(c.value), c.groupShown) << c.value;
        EXPECT_EQ(IsExactly(c.value, "yes"), c.movable) << c.value;
    }
    EXPECT_TRUE(IsExactly("true", "true"));
    EXPECT_FALSE(IsExactly("True", "true"));
}

// An unknown or empty word falls back to left.
TEST(SkinValues, TitlePlacementIgnoresCase)
{
    const struct {
        const char* value;
        int32_t code;
    } cases[] = {
        {"left", kTitleLeft}, {"Middle", kTitleMiddle}, {"middle", kTitleMiddle}, {"RIGHT", kTitleRight},
        {"centre", kTitleLeft}, {"", kTitleLeft},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTitlePlacement(c.value), c.code) << c.value;
}

// "Top" is tried from 0 and from 1 to show that an unknown word returns the current code and not a
// fixed default.
TEST(SkinValues, RelationsCompareExactlyAndUnknownKeepsTheCurrentOne)
{
    const struct {
        const char* value;
        int32_t current, expected;
    } cases[] = {
        {"absolute", 1, 0}, {"top", 0, 1}, {"top_left", 0, 2}, {"top_right", 0, 3},
        {"Top", 0, 0},      {"Top", 1, 1}, {"", 3, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRelation(c.value, c.current), c.expected) << c.value << " from " << c.current;
}

// Only a backslash followed by n is replaced. Other pairs, a backslash at the end and real line
// breaks pass through unchanged.
TEST(SkinValues, CommentBackslashNBecomesALineBreak)
{
    EXPECT_EQ(ExpandCommentBreaks("a\\nb"), "a\nb");
    EXPECT_EQ(ExpandCommentBreaks("\\n\\n"), "\n\n");
    EXPECT_EQ(ExpandCommentBreaks("a\\tb\\"), "a\\tb\\");
    EXPECT_EQ(ExpandCommentBreaks("a\nb"), "a\nb");
}

}  // namespace
