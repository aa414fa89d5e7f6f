#include <cstdio>

#include "app/orvana_app.h"
#include "app/startup.h"

wxIMPLEMENT_APP_NO_MAIN(OrvanaApp);

int main(int argc, char** argv)
{
    // The options are answered before the toolkit starts: they need no
    // display, and an unknown one must not open a window.
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::kHelp:
        std::fputs(ViewerUsage().c_str(), stdout);
        return 0;
    case CommandLine::kVersion:
        std::fputs(ViewerVersion().c_str(), stdout);
        return 0;
    case CommandLine::kUnknownOption:
        std::fputs(UnknownOptionMessage(line.option).c_str(), stderr);
        return 2;
    case CommandLine::kRun:
        break;
    }
    return wxEntry(argc, argv);
}
