#pragma once
// The parts of start-up that need no window.

#include <string>

struct RecordingArgument {
    std::string folder;  // empty when the argument names no folder
    std::string name;    // the bare file name, or the whole argument
};

// What the viewer's command line asks for. One argument that starts with
// "--" is an option; any other single argument is the recording to play,
// and no argument or more than one starts the viewer with nothing playing.
struct CommandLine {
    enum Action { kRun, kHelp, kVersion, kUnknownOption };
    Action action = kRun;
    std::string recording;  // kRun: empty when there is none
    std::string option;     // kUnknownOption: the argument as given
};
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The texts of --help and --version, and the two lines an unknown option
// gets on the error stream.
std::string ViewerUsage();
std::string ViewerVersion();
std::string UnknownOptionMessage(const std::string& option);

// The command-line recording made absolute against the working folder, so
// that its folder is found as for any other path ("clip.mp4" as typed in a
// terminal); "." segments and repeated separators go. An absolute argument,
// or one with no working folder to join, stays as it is.
std::string AbsoluteRecordingPath(const std::string& argument, const std::string& workingFolder);

// Splits the command-line recording at its last path separator.
RecordingArgument SplitRecordingArgument(const std::string& argument);

// The folder of the running executable, absolute, without a trailing
// separator.
std::string ProgramFolder(const char* argv0);

// "HH:MM:SS" (hours not limited to two digits) of a millisecond count.
std::string FormatClock(long long ms);
