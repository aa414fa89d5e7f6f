#pragma once
// The parts of start-up that need no window.

#include <string>

struct RecordingArgument {
    std::string folder;  // empty when the argument names no folder
    std::string name;    // the bare file name, or the whole argument
};

// Splits the command-line recording at its last path separator.
RecordingArgument SplitRecordingArgument(const std::string& argument);

// The folder of the running executable, absolute, without a trailing
// separator.
std::string ProgramFolder(const char* argv0);

// "HH:MM:SS" (hours not limited to two digits) of a millisecond count.
std::string FormatClock(long long ms);
