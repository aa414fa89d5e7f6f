/*
 * Works out what the command line asks for and builds the paths and terminal texts that go with
 * it. ParseCommandLine tells a recording from an option. A recording is made absolute by
 * AbsoluteRecordingPath before SplitRecordingArgument takes it apart, since a bare "clip.mp4" has
 * no separator to split at. The functions share no state.
 */
#include "app/startup.h"

#include <cstdio>

#include "orvana_version.h"
#include "platform/platform.h"

RecordingArgument SplitRecordingArgument(const std::string& argument)
{
    RecordingArgument parts;
    const auto cut = argument.rfind(platform::kPathSeparator);
    if (cut == std::string::npos) {
        parts.name = argument;
        return parts;
    }
    parts.folder = argument.substr(0, cut);
    parts.name = argument.substr(cut + 1);
    return parts;
}

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    if (argc != 2 || !argv || !argv[1])
        return line;
    const std::string argument = argv[1];
    // A shorter argument is compared as far as it goes, so "-" and an empty argument count as
    // recordings, while "--" alone is an unknown option.
    if (argument.compare(0, 2, "--") != 0) {
        line.recording = argument;
        return line;
    }
    if (argument == "--help")
        line.action = CommandLine::kHelp;
    else if (argument == "--version")
        line.action = CommandLine::kVersion;
    else {
        line.action = CommandLine::kUnknownOption;
        line.option = argument;
    }
    return line;
}

std::string AbsoluteRecordingPath(const std::string& argument, const std::string& workingFolder)
{
    const char separator = platform::kPathSeparator;
    // Past this test path starts out non-empty, which path.back() below relies on.
    if (argument.empty() || argument[0] == separator || workingFolder.empty() || workingFolder[0] != separator)
        return argument;
    std::string path = workingFolder;
    std::size_t start = 0;
    // Where the separator is '/', "./a//clip.mp4" in /home becomes /home/a/clip.mp4. A ".." is
    // kept like any other segment.
    while (start <= argument.size()) {
        std::size_t end = argument.find(separator, start);
        if (end == std::string::npos)
            end = argument.size();
        const std::string segment = argument.substr(start, end - start);
        if (!segment.empty() && segment != ".") {
            // A working folder that is the root already ends in a separator.
            if (path.back() != separator)
                path += separator;
            path += segment;
        }
        start = end + 1;
    }
    return path;
}

std::string ViewerUsage()
{
    return "Usage: orvana [RECORDING]\n"
           "  or:  orvana OPTION\n"
           "Plays a dash-camera recording (MP4 or MPEG transport stream) and shows on a\n"
           "map where the car was; lists the recordings of the recording's folder.\n"
           "Next and previous step through that folder by name.\n"
           "\n"
           "Options:\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "Keys: Space play/pause, S stop, N next, P previous, Left/Right seek 5 s,\n"
           "Up/Down volume, + and - speed, C save a picture, E picture window,\n"
           "Escape close the picture window.\n"
           "\n"
           "A recording whose name starts with \"--\" is given with its folder (./--name).\n";
}

std::string ViewerVersion()
{
    // The literals are joined at compile time, so ORVANA_VERSION has to be a string literal.
    return "orvana " ORVANA_VERSION "\n";
}

std::string UnknownOptionMessage(const std::string& option)
{
    return "orvana: unrecognized option '" + option + "'\nTry 'orvana --help' for more information.\n";
}

std::string ProgramFolder(const char* argv0)
{
    return platform::FolderOf(platform::ExecutablePath(argv0));
}

std::string FormatClock(long long ms)
{
    // Whole seconds, cut and not rounded: 3725999 ms is 3725 s and 62 min, giving 01:02:05.
    const long long s = ms / 1000;
    const long long m = s / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", m / 60, m % 60, s % 60);
    return text;
}
