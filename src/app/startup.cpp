#include "app/startup.h"

#include <cstdio>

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

std::string ProgramFolder(const char* argv0)
{
    return platform::FolderOf(platform::ExecutablePath(argv0));
}

std::string FormatClock(long long ms)
{
    const long long s = ms / 1000;
    const long long m = s / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", m / 60, m % 60, s % 60);
    return text;
}
