// The skinned buttons' rules that need no window: label text, label
// placement, best sizes and which radio buttons a selection clears.

#include <gtest/gtest.h>

#include "skin/controls/skin_button_rules.h"

namespace {

using skin::Extent;
using skin::GroupSibling;

// A doubled ampersand is no escape: "A && B" loses both and keeps its two spaces. A label made of
// a single "&" ends up empty.
TEST(SkinControlRules, StripAmpersandsRemovesEveryOne)
{
    const struct {
        const char* label;
        const char* shown;
    } rows[] = {
        {"", ""},          {"Play", "Play"},       {"&Play", "Play"},  {"Pl&ay", "Play"},
        {"&&Play", "Play"}, {"A && B", "A  B"},    {"&", ""},          {"a&b&c&", "abc"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(skin::StripAmpersands(row.label), wxString(row.shown)) << "label \"" << row.label << "\"";
}

// The origin is half the free room, in integers: (60 - 20) / 2 is 20 and (61 - 20) / 2 is also 20.
// For a text too wide, (10 - 15) / 2 gives -2, where rounding down would give -3. The Extent holds
// a point here, with width as x and height as y.
TEST(SkinControlRules, LabelIsCentredWithTruncation)
{
    const struct {
        Extent window, text, origin;
    } rows[] = {
        {{60, 30}, {20, 10}, {20, 10}},
        {{61, 31}, {20, 10}, {20, 10}},  // odd room: the extra pixel goes right and down
        {{60, 30}, {21, 11}, {19, 9}},
        {{10, 10}, {15, 13}, {-2, -1}},  // wider than the window: toward zero, not down
        {{0, 0}, {0, 0}, {0, 0}},
    };
    for (const auto& row : rows) {
        const Extent origin = skin::CentredLabelOrigin(row.window, row.text);
        EXPECT_TRUE(origin == row.origin) << "window " << row.window.width << "x" << row.window.height << " text "
                                          << row.text.width << "x" << row.text.height << " gave " << origin.width
                                          << "," << origin.height;
    }
}

// The flag decides whether the label counts: with it, 40x12 grows by 6 each way to 46x18 and the
// picture is ignored. Without it the same label has no effect. A null picture selects the fixed
// size of each kind.
TEST(SkinControlRules, BestSizes)
{
    const Extent picture{17, 9};
    const Extent label{40, 12};
    const struct {
        const char* row;
        Extent size, expected;
    } rows[] = {
        {"button, label wins over picture", skin::ButtonBestSize(true, label, &picture), {46, 18}},
        {"button, label without picture", skin::ButtonBestSize(true, label, nullptr), {46, 18}},
        {"button, picture", skin::ButtonBestSize(false, label, &picture), {17, 9}},
        {"button, nothing", skin::ButtonBestSize(false, label, nullptr), {10, 10}},
        {"check box, picture", skin::CheckBoxBestSize(&picture), {17, 9}},
        {"check box, nothing", skin::CheckBoxBestSize(nullptr), {25, 25}},
        {"radio button, picture", skin::RadioButtonBestSize(&picture), {17, 9}},
        {"radio button, nothing", skin::RadioButtonBestSize(nullptr), {0, 0}},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(row.size == row.expected)
            << row.row << ": " << row.size.width << "x" << row.size.height;
}

// The first field of a sibling says whether it is a radio button, the second whether it starts a
// group. Results are indices into the whole list, so the text at 2 is counted but never returned,
// and R is 3. The control itself is left out too.
TEST(SkinControlRules, RadioGroupRuns)
{
    const GroupSibling radio{true, false};
    const GroupSibling radioStart{true, true};
    const GroupSibling text{false, false};
    const GroupSibling textStart{false, true};
    // P Q <text> R S T, P and S start groups.
    const std::vector<GroupSibling> pqrst = {radioStart, radio, text, radio, radioStart, radio};
    const struct {
        const char* row;
        std::vector<GroupSibling> siblings;
        std::size_t self;
        std::vector<std::size_t> cleared;
    } rows[] = {
        {"Q clears P and R across the text", pqrst, 1, {0, 3}},
        {"P clears Q and R", pqrst, 0, {1, 3}},
        {"R clears P and Q", pqrst, 3, {0, 1}},
        {"S clears T only", pqrst, 4, {5}},
        {"T clears S only", pqrst, 5, {4}},
        {"no group bit anywhere: all siblings", {radio, radio, text, radio}, 3, {0, 1}},
        {"a non-radio group start splits", {radio, radio, textStart, radio}, 3, {}},
        {"alone", {radioStart}, 0, {}},
        {"not among the children", pqrst, 6, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(skin::RadioGroupToClear(row.siblings, row.self), row.cleared) << row.row;
}

}  // namespace
