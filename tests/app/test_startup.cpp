/*
 * Checks how the viewer turns its command line into a recording to open, and the small texts it
 * prints or shows. ParseCommandLine picks the action and hands on the argument,
 * AbsoluteRecordingPath joins it to the working folder, and SplitRecordingArgument cuts the result
 * into folder and name. The join has to come before the split, because a bare file name has no
 * folder of its own. The tests share no state, and those driven by a table name the failing row in
 * their output.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/startup.h"
#include "platform/platform.h"
#include "orvana_version.h"

namespace {

TEST(SplitRecordingArgument, SplitsAtTheLastSeparator)
{
    struct Row {
        const char* argument;
        const char* folder;
        const char* name;
    };
    // The separator itself is dropped, so "/CLIP0001.MP4" and a bare "CLIP0001.MP4" both give an
    // empty folder; the folder alone cannot tell the root from none. A trailing slash leaves the
    // name empty.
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

TEST(AbsoluteRecordingPath, ARelativeArgumentJoinsTheWorkingFolder)
{
    struct Row {
        const char* argument;
        const char* working;
        const char* path;
    };
    // "." parts and doubled slashes vanish, but ".." stays: behind a symbolic link, cutting it out
    // as text could name another folder. A working folder that is empty or relative leaves the
    // argument as it was, and an empty argument does not turn into the folder.
    const Row rows[] = {
        {"clip.mp4", "/home/driver", "/home/driver/clip.mp4"},
        {"./clip.mp4", "/home/driver", "/home/driver/clip.mp4"},
        {"normal/clip.mp4", "/media/card/Camera", "/media/card/Camera/normal/clip.mp4"},
        {"normal//./clip.mp4", "/media/card/Camera/", "/media/card/Camera/normal/clip.mp4"},
        {"../other/clip.mp4", "/home/driver", "/home/driver/../other/clip.mp4"},
        {"clip.mp4", "/", "/clip.mp4"},
        {"/media/card/clip.mp4", "/home/driver", "/media/card/clip.mp4"},
        {"clip.mp4", "", "clip.mp4"},
        {"clip.mp4", "relative", "clip.mp4"},
        {"", "/home/driver", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AbsoluteRecordingPath(row.argument, row.working), row.path)
            << row.argument << " in " << row.working;
    }
    // Then the split finds the folder the list and stepping need.
    const RecordingArgument parts = SplitRecordingArgument(AbsoluteRecordingPath("clip.mp4", "/home/driver"));
    EXPECT_EQ(parts.folder, "/home/driver");
    EXPECT_EQ(parts.name, "clip.mp4");
}

TEST(FileNameForDisplay, InvalidBytesBecomeReplacementCharacters)
{
    struct Row {
        const char* name;
        const char* shown;
        const char* why;
    };
    // Each bad byte becomes its own U+FFFD (EF BF BD) and reading resumes at the next byte. That
    // is why the "n" after E1 survives and a three-byte surrogate gives three marks.
    const Row rows[] = {
        {"clip0001.MP4", "clip0001.MP4", "ASCII"},
        {"tháng 6.MP4", "tháng 6.MP4", "valid UTF-8"},
        {"🚗.ts", "🚗.ts", "four-byte sequence"},
        {"th\xE1ng.MP4", "th\xEF\xBF\xBDng.MP4", "Latin-1 byte"},
        {"n\xC4", "n\xEF\xBF\xBD", "sequence cut at the end"},
        {"\xC0\xAF.MP4", "\xEF\xBF\xBD\xEF\xBF\xBD.MP4", "overlong form"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "surrogate"},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "past U+10FFFF"},
        {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD", "bytes that begin nothing"},
        {"", "", "empty"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::FileNameForDisplay(row.name), row.shown) << row.why;
}

TEST(SplitRecordingArgument, LongPartsAreKeptWhole)
{
    // 701 and 604 bytes, so that a fixed-size buffer for either part would show up as a cut
    // string.
    const std::string folder = "/" + std::string(700, 'f');
    const std::string name = std::string(600, 'n') + ".MP4";
    const RecordingArgument parts = SplitRecordingArgument(folder + "/" + name);
    EXPECT_EQ(parts.folder, folder);
    EXPECT_EQ(parts.name, name);
}

TEST(CommandLine, OneArgumentStartingWithTwoDashesIsAnOption)
{
    struct Row {
        std::vector<const char*> argv;
        CommandLine::Action action;
        const char* recording;
        const char* option;
    };
    // Options match exactly: a trailing space or capitals make "--help" unknown. "./--help" still
    // reaches a file of that name, since it does not begin with two dashes.
    const Row rows[] = {
        {{"orvana"}, CommandLine::kRun, "", ""},
        {{"orvana", "/rec/CLIP0001.MP4"}, CommandLine::kRun, "/rec/CLIP0001.MP4", ""},
        {{"orvana", "--help"}, CommandLine::kHelp, "", ""},
        {{"orvana", "--version"}, CommandLine::kVersion, "", ""},
        {{"orvana", "--bogus"}, CommandLine::kUnknownOption, "", "--bogus"},
        {{"orvana", "--"}, CommandLine::kUnknownOption, "", "--"},
        {{"orvana", "--help "}, CommandLine::kUnknownOption, "", "--help "},
        {{"orvana", "--HELP"}, CommandLine::kUnknownOption, "", "--HELP"},
        // Anything else alone is the recording, a single dash included.
        {{"orvana", "-h"}, CommandLine::kRun, "-h", ""},
        {{"orvana", "-"}, CommandLine::kRun, "-", ""},
        {{"orvana", "./--help"}, CommandLine::kRun, "./--help", ""},
        {{"orvana", " --help"}, CommandLine::kRun, " --help", ""},
        {{"orvana", ""}, CommandLine::kRun, "", ""},
        // Two arguments: the viewer starts with nothing playing, as before.
        {{"orvana", "--help", "x.mp4"}, CommandLine::kRun, "", ""},
        {{"orvana", "a.mp4", "b.mp4"}, CommandLine::kRun, "", ""},
    };
    for (const Row& row : rows) {
        // The first row has just the program's name, so argv[1] would be out of range there.
        SCOPED_TRACE(row.argv.size() > 1 ? row.argv[1] : "(none)");
        // The vector has no null pointer after its last argument, unlike a real argv, so the
        // parser must stop at the count.
        const CommandLine line = ParseCommandLine(static_cast<int>(row.argv.size()), row.argv.data());
        EXPECT_EQ(line.action, row.action);
        EXPECT_EQ(line.recording, row.recording);
        EXPECT_EQ(line.option, row.option);
    }
    // With a count of zero the array is null and must not be read.
    EXPECT_EQ(ParseCommandLine(0, nullptr).action, CommandLine::kRun);
    // A null argument within the count is treated as no recording, not turned into a string.
    const char* const nullArgument[] = {"orvana", nullptr};
    EXPECT_EQ(ParseCommandLine(2, nullArgument).recording, "");
}

TEST(CommandLine, TextsOfTheOptions)
{
    // The literals are joined at compile time, which needs ORVANA_VERSION to be a string literal.
    EXPECT_EQ(ViewerVersion(), "orvana " ORVANA_VERSION "\n");
    EXPECT_EQ(UnknownOptionMessage("--x"), "orvana: unrecognized option '--x'\nTry 'orvana --help' for more information.\n");
    const std::string usage = ViewerUsage();
    // rfind with position 0 can match at the start alone, so this tests the prefix.
    EXPECT_EQ(usage.rfind("Usage: orvana [RECORDING]\n", 0), 0u);
    EXPECT_NE(usage.find("--help"), std::string::npos);
    EXPECT_NE(usage.find("--version"), std::string::npos);
}

TEST(ProgramFolder, IsTheRealFolderOfThisExecutable)
{
    // The name cannot be found on the search path, so the folder has to come from the running
    // process rather than from this argument.
    const std::string folder = ProgramFolder("a-name-not-on-any-path");
    EXPECT_EQ(folder, ORVANA_BIN_DIR);
}

TEST(FormatClock, PrintsHoursMinutesSeconds)
{
    struct Row {
        long long ms;
        const char* text;
    };
    // Parts of a second are cut off, not rounded: 3599999 ms is still 00:59:59. Hours run past 99
    // instead of wrapping, and negative times show as zero.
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
