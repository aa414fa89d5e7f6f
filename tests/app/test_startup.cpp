#include <gtest/gtest.h>

#include "app/startup.h"

namespace {

TEST(SplitRecordingArgument, SplitsAtTheLastSeparator)
{
    struct Row {
        const char* argument;
        const char* folder;
        const char* name;
    };
    const Row rows[] = {
        {"/media/card/Camera/normal/CLIP0001.MP4", "/media/card/Camera/normal", "CLIP0001.MP4"},
        {"/rec/CLIP0001.MP4", "/rec", "CLIP0001.MP4"},
        {"CLIP0001.MP4", "", "CLIP0001.MP4"},
        {"/CLIP0001.MP4", "", "CLIP0001.MP4"},
        {"/rec/", "/rec", ""},
        {"", "", ""},
        {"a b/c d.ts", "a b", "c d.ts"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument);
        const RecordingArgument parts = SplitRecordingArgument(row.argument);
        EXPECT_EQ(parts.folder, row.folder);
        EXPECT_EQ(parts.name, row.name);
    }
}

TEST(SplitRecordingArgument, LongPartsAreKeptWhole)
{
    const std::string folder = "/" + std::string(700, 'f');
    const std::string name = std::string(600, 'n') + ".MP4";
    const RecordingArgument parts = SplitRecordingArgument(folder + "/" + name);
    EXPECT_EQ(parts.folder, folder);
    EXPECT_EQ(parts.name, name);
}

TEST(ProgramFolder, IsTheRealFolderOfThisExecutable)
{
    const std::string folder = ProgramFolder("a-name-not-on-any-path");
    EXPECT_EQ(folder, ORVANA_BIN_DIR);
}

TEST(FormatClock, PrintsHoursMinutesSeconds)
{
    struct Row {
        long long ms;
        const char* text;
    };
    const Row rows[] = {
        {0, "00:00:00"},         {999, "00:00:00"},        {1000, "00:00:01"},
        {61000, "00:01:01"},     {3599999, "00:59:59"},    {3600000, "01:00:00"},
        {360000000, "100:00:00"}, {-1, "00:00:00"},         {-999, "00:00:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ms);
        EXPECT_EQ(FormatClock(row.ms), row.text);
    }
}

}  // namespace
