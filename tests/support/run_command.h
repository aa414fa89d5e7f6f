#pragma once
// A shell command of a test, bounded by timeout(1), with its standard
// output.

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace testsupport {

// The command's exit status (124 when it ran out of time, -1 when it could
// not be started); its standard output goes to `out` when given.
inline int RunCommand(const std::string& command, std::string* out = nullptr, int seconds = 60)
{
    const std::string bounded = "timeout " + std::to_string(seconds) + " " + command;
    std::FILE* pipe = ::popen(bounded.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, got);
    const int status = ::pclose(pipe);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `text` in single quotes for the shell.
inline std::string ShellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace testsupport
