// orvana-export clip ... | evidence ... | repair ...: clips, evidence
// packages and repaired copies made from dash-camera recordings, without the
// viewer.

#include <cstdio>
#include <cstring>

#include "cli/export_commands.h"
#include "orvana_version.h"

namespace {

// Goes to stderr on a usage error and to stdout at the head of --help. It ends in a newline, so
// the newline in main's "%s\n%s" leaves a blank line before kHelp.
const char kUsage[] = "Usage: orvana-export clip FILE --from SECONDS --to SECONDS [-o OUT]\n"
                      "       orvana-export evidence FILE... -o DIR [--zip] [--from S --to S]\n"
                      "                     [--still PNG]...\n"
                      "       orvana-export repair CUT.MP4 [--reference GOOD.MP4] [-o OUT]\n";

const char kHelp[] =
    "Writes what a driver hands over after an incident, from dash-camera\n"
    "recordings (MP4 or MPEG transport stream). The recordings are only read.\n"
    "\n"
    "clip: a stretch of one recording written as a new recording by stream\n"
    "copy, with its GPS records. 'orvana-export clip --help' tells more.\n"
    "\n"
    "evidence: a package folder in DIR, Evidence_<time in the first\n"
    "recording's name, or now> (numbered _2, _3, ... when the name is taken),\n"
    "holding the recordings byte for byte, a clip of the span given by --from\n"
    "and --to (seconds of the first FILE's play time), the still pictures, the\n"
    "track as GPX and KML, report.html and SHA256SUMS ('sha256sum -c\n"
    "SHA256SUMS' in the folder checks every file); with --zip also a .zip of\n"
    "it beside the folder. 'orvana-export evidence --help' tells more.\n"
    "\n"
    "repair: a playable copy of an MP4 recording cut off by a power loss,\n"
    "with the stream set-up of a healthy recording of the same camera (the\n"
    "nearest in its folder, or --reference). 'orvana-export repair --help'\n"
    "tells more.\n"
    "\n"
    "Options:\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when an input cannot be read or is refused\n"
    "or the output cannot be written (nothing is left then), 2 on a usage\n"
    "error.\n";

// Returns the exit status for a usage error, so main can end with "return Usage()". A message
// naming the bad word is printed first.
int Usage()
{
    std::fputs(kUsage, stderr);
    std::fputs("Try 'orvana-export --help' for more information.\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before argv[1] is read: without arguments that entry is null, and strcmp would be
    // handed a null pointer.
    if (argc < 2)
        return Usage();
    const char* command = argv[1];
    // The subcommands get what follows their name.
    if (std::strcmp(command, "clip") == 0)
        return RunClipCommand(argc - 2, argv + 2);
    // For "orvana-export evidence a.ts -o out" argc is 5, so the subcommand gets 3 arguments,
    // beginning with "a.ts". With nothing after the name it gets 0.
    if (std::strcmp(command, "evidence") == 0)
        return RunEvidenceCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "repair") == 0)
        return RunRepairCommand(argc - 2, argv + 2);
    // Matched as the first argument only. In "clip --help" the word belongs to the subcommand,
    // which has already been called by then.
    if (std::strcmp(command, "--help") == 0) {
        std::printf("%s\n%s", kUsage, kHelp);
        return 0;
    }
    if (std::strcmp(command, "--version") == 0) {
        std::printf("orvana-export %s\n", ORVANA_VERSION);
        return 0;
    }
    // Only the wording differs; both ways end in status 2. An empty argument has '\0' here and is
    // reported as an unknown command.
    if (command[0] == '-')
        std::fprintf(stderr, "orvana-export: unrecognized option '%s'\n", command);
    else
        std::fprintf(stderr, "orvana-export: unknown command '%s'\n", command);
    return Usage();
}
