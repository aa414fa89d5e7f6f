// orvana-export evidence FILE... -o DIR [--zip] [--from S --to S]
// [--still PNG]...: an evidence package of recordings.

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "cli/export_commands.h"
#include "drives/drive_model.h"
#include "export/evidence.h"
#include "platform/platform.h"
#include "playback/recording_telemetry.h"

namespace {

const char kUsage[] = "Usage: orvana-export evidence FILE... -o DIR [--zip] [--from S --to S]\n"
                      "                     [--still PNG]...\n";

// Printed after kUsage, on standard output, for --help alone. What it says of names, spans and
// exit status describes RunEvidenceCommand, so the two have to change together.
const char kHelp[] =
    "Writes an evidence package of the recordings FILE... (in drive order)\n"
    "into the folder DIR: a folder Evidence_<time in the first recording's\n"
    "name, like 20240501_083000, or else the current local time>, numbered\n"
    "_2, _3, ... when that name is taken. It holds\n"
    "  recordings/  each recording byte for byte\n"
    "  clip/        with --from or --to: that span of the first FILE (seconds\n"
    "               of its play time) as a clip, with a GPX of the span\n"
    "  stills/      the pictures given with --still\n"
    "  track.gpx, track.kml  the recordings' GPS track as one drive\n"
    "  report.html  names, sizes, SHA-256, times and places, the camera's\n"
    "               clock against GPS time, distance, speed, the path\n"
    "  SHA256SUMS   checked by 'sha256sum -c SHA256SUMS' in the folder\n"
    "The package is written under a temporary name and appears whole or not\n"
    "at all; nothing is ever replaced.\n"
    "\n"
    "Options:\n"
    "  -o DIR        the folder to write the package into (it must exist)\n"
    "  --zip         also write NAME.zip of the package beside it\n"
    "  --from S      the clip starts at S seconds (else at 0)\n"
    "  --to S        the clip ends at S seconds (else at the end)\n"
    "  --still PNG   a still picture to include (may be repeated)\n"
    "  --help        show this help and exit\n"
    "\n"
    "Prints the folder, the zip and the files written. Exit status: 0 on\n"
    "success, 1 when an input cannot be read or is no recording the viewer\n"
    "plays, or the package cannot be written (nothing is left then), 2 on a\n"
    "usage error.\n";

// Answers the usage status itself, so the argument loop can return it directly.
int Usage()
{
    std::fputs(kUsage, stderr);
    std::fputs("Try 'orvana-export evidence --help' for more information.\n", stderr);
    return 2;
}

// Takes the text only when strtod consumes all of it, and stores rounded milliseconds: "1.5" gives
// 1500, while "1.5s" and "nan" fail. A number too large for a double comes back infinite and fails
// as well. A stored value is at least 0, which lets the caller keep -1 for "not given".
bool ParseSeconds(const char* text, std::int64_t* ms)
{
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 1e9)
        return false;
    *ms = std::llround(seconds * 1000);
    return true;
}

std::string BaseName(const std::string& path)
{
    const auto cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// "20240501_083000" from the first recording's name, else from now.
std::string PackageTime(const std::string& firstName)
{
    const std::int64_t nameTime = drives::NameTime(firstName);
    // The current time serves only when the name yields none, which NameTime tells by a negative
    // value.
    if (nameTime >= 0) {
        const std::string text = drives::WallTimeText(nameTime);  // 2024-05-01T08:30:00Z
        // Cuts the digits out by position, leaving the dashes, colons and T behind: the text above
        // gives 20240501_083000. This depends on WallTimeText keeping that fixed layout.
        return text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2) + "_" + text.substr(11, 2) +
               text.substr(14, 2) + text.substr(17, 2);
    }
    const std::tm local = platform::LocalTime(std::time(nullptr));
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
    return text;
}

// Told apart before anything is written: refused inputs leave nothing.
bool CheckInput(const std::string& path, bool recording)
{
    switch (platform::ProbeFile(path)) {
    case platform::FileKind::Regular: break;
    case platform::FileKind::NotRegular:
        std::fprintf(stderr, "orvana-export: %s is not a regular file\n", path.c_str());
        return false;
    case platform::FileKind::Unreadable:
        std::fprintf(stderr, "orvana-export: cannot read %s\n", path.c_str());
        return false;
    }
    // A still passes on the probe alone; a recording must also load as one the viewer accepts.
    if (!recording)
        return true;
    const RecordingTelemetry t = LoadRecordingTelemetry(path.c_str(), BaseName(path).c_str());
    // Tested before acceptance, so a file that failed in reading is reported with the byte and not
    // as the wrong kind of file.
    if (t.ReadFailed()) {
        std::fprintf(stderr, "orvana-export: %s: read error at byte %lld\n", path.c_str(),
                     static_cast<long long>(t.readErrorAt));
        return false;
    }
    if (!t.accepted) {
        std::fprintf(stderr, "orvana-export: %s is not a recording the viewer plays\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int RunEvidenceCommand(int argc, char** argv)
{
    exporting::EvidenceRequest request;
    const char* folder = nullptr;
    // -1 means not given, both for refusing a repeated option and for choosing the clip's bounds.
    std::int64_t fromMs = -1, toMs = -1;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        const bool valued = std::strcmp(arg, "-o") == 0 || std::strcmp(arg, "--from") == 0 ||
                            std::strcmp(arg, "--to") == 0 || std::strcmp(arg, "--still") == 0;
        // This test lets the branches below read argv[++i] without one of their own. The value is
        // taken whatever it looks like: in "--from --zip" the second word goes to ParseSeconds and
        // fails there.
        if (valued && i + 1 >= argc)
            return Usage();
        // Answers as soon as it is reached, so a usage error in an earlier argument wins over
        // --help.
        if (std::strcmp(arg, "--help") == 0) {
            std::printf("%s\n%s", kUsage, kHelp);
            return 0;
        } else if (std::strcmp(arg, "-o") == 0) {
            if (folder)
                return Usage();
            folder = argv[++i];
        } else if (std::strcmp(arg, "--zip") == 0) {
            request.zip = true;
        } else if (std::strcmp(arg, "--from") == 0) {
            if (fromMs >= 0 || !ParseSeconds(argv[++i], &fromMs))
                return Usage();
        } else if (std::strcmp(arg, "--to") == 0) {
            if (toMs >= 0 || !ParseSeconds(argv[++i], &toMs))
                return Usage();
        } else if (std::strcmp(arg, "--still") == 0) {
            // A lone "-" is no option and goes on to be taken as a recording's path.
            request.stills.push_back(argv[++i]);
        } else if (arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "orvana-export: unrecognized option '%s'\n", arg);
            return Usage();
        } else {
            // Command-line order is kept, and the first recording has two more uses: the clip is
            // cut from it and the package is named after it.
            request.recordings.push_back(arg);
        }
    }
    // The bounds are compared only when both were given; --from 10 --to 10 is refused.
    if (request.recordings.empty() || !folder || (toMs >= 0 && fromMs >= 0 && toMs <= fromMs))
        return Usage();

    for (const std::string& path : request.recordings)
        if (!CheckInput(path, true))
            return 1;
    for (const std::string& path : request.stills)
        if (!CheckInput(path, false))
            return 1;
    struct stat st;
    // stat follows symbolic links, so a link to a folder will do.
    if (::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "orvana-export: %s is no folder\n", folder);
        return 1;
    }
    // Either option alone asks for a clip. A missing start becomes 0, while a missing end is
    // passed on as -1: --from 5 alone gives 5000 and -1.
    if (fromMs >= 0 || toMs >= 0)
        request.clip.push_back(exporting::ClipPiece{request.recordings.front(), fromMs < 0 ? 0 : fromMs, toMs});

    request.parentFolder = folder;
    // Trailing slashes go because one is added when the name is joined on: "/out//" becomes
    // "/out". A lone "/" stays, or the root would turn into an empty string.
    while (request.parentFolder.size() > 1 && request.parentFolder.back() == '/')
        request.parentFolder.pop_back();
    const std::string base = "Evidence_" + PackageTime(BaseName(request.recordings.front()));
    // With --zip a name is free only when NAME.zip is free too, as both outputs share the one
    // name.
    auto taken = [&](const std::string& name) {
        const std::string path = request.parentFolder + "/" + name;
        return platform::PathExists(path) || (request.zip && platform::PathExists(path + ".zip"));
    };
    request.packageName = base;
    // Tries the plain name, then _2 up to _9999. Each round tests the name set by the round
    // before, so the limit is met only once _9999 is found taken.
    for (int n = 2; taken(request.packageName); ++n) {
        if (n > 9999) {
            std::fprintf(stderr, "orvana-export: no free name for %s in %s\n", base.c_str(), folder);
            return 1;
        }
        request.packageName = base + "_" + std::to_string(n);
    }

    exporting::EvidenceOutcome outcome;
    // Up to this call the command has only read and looked things up; the writing starts here.
    if (!exporting::WriteEvidence(request, {}, &outcome)) {
        std::fprintf(stderr, "orvana-export: %s\n", outcome.error.c_str());
        return 1;
    }
    std::printf("folder: %s\n", outcome.folder.c_str());
    if (!outcome.zip.empty())
        std::printf("zip: %s\n", outcome.zip.c_str());
    for (const std::string& file : outcome.files)
        std::printf("file: %s\n", file.c_str());
    return 0;
}
