// orvana-export repair CUT.MP4 [--reference GOOD.MP4] [-o OUT]: a recording
// cut off by a power loss made into a new, playable copy.

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/export_commands.h"
#include "platform/platform.h"
#include "repair/diagnose.h"
#include "repair/repair.h"

namespace {

const char kUsage[] = "usage: orvana-export repair CUT.MP4 [--reference GOOD.MP4] [-o OUT]\n";

// The default folder and the exit statuses named here are set in RunRepairCommand, so the text has
// to follow changes there.
const char kHelp[] =
    "Makes a playable copy of an MP4 recording the camera never finished (the\n"
    "power was lost, or the card pulled, while it recorded). The recording is\n"
    "only read; the copy holds every whole video frame and, where it can be\n"
    "told apart, the sound, and the GPS records that survived the cut.\n"
    "\n"
    "The stream set-up (codec, picture size, frame rate, sound format) comes\n"
    "from a healthy recording the same camera made: by default the nearest by\n"
    "name in the recording's folder that serves.\n"
    "\n"
    "Options:\n"
    "  --reference GOOD.MP4  take the set-up from this healthy recording\n"
    "  -o OUT                write the copy there (nothing may exist there);\n"
    "                        by default NAME_repaired.EXT in _Orvana/repaired\n"
    "                        below the pictures folder (numbered _2, _3, ...\n"
    "                        when taken), never beside the recording\n"
    "  --help                show this help and exit\n"
    "\n"
    "Exit status: 0 when the copy was written, 1 when the recording is not\n"
    "damaged, cannot be read, has no usable reference or holds nothing whole\n"
    "(nothing is left then), 2 on a usage error.\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    std::fputs("Try 'orvana-export repair --help' for more information.\n", stderr);
    return 2;
}

}  // namespace

// Parses the arguments, diagnoses the recording, settles the output path and only then repairs.
// The order matters: MakeFolders may create folders, so it runs after the diagnosis has found a
// cut, and only when no -o was given.
int RunRepairCommand(int argc, char** argv)
{
    const char* file = nullptr;
    const char* reference = nullptr;
    const char* out = nullptr;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--help") {
            std::printf("%s\n%s", kUsage, kHelp);
            return 0;
        }
        // A repeated option, or one without a value, fails its test and, as it starts with a dash,
        // falls through to the usage error. A second FILE ends there too.
        if (a == "--reference" && value && !reference) {
            reference = argv[++i];
        } else if (a == "-o" && value && !out) {
            out = argv[++i];
        } else if (!file && !a.empty() && a[0] != '-') {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    if (!file)
        return Usage();
    const std::string source = file;
    // This form is for messages alone; the copy's name further down is made from the raw file
    // name. Without a slash, npos + 1 wraps to 0 and the whole argument is kept.
    const std::string name = platform::FileNameForDisplay(source.substr(source.find_last_of('/') + 1));

    // Said before anything is made: an intact recording needs no copy.
    const repair::Diagnosis diagnosis = repair::Diagnose(source);
    // Only a recording that Diagnose calls cut goes on. The last message catches each remaining
    // damage value, so a new one that is not a cut needs its own branch here.
    if (!diagnosis.Cut()) {
        if (diagnosis.damage == repair::Damage::kNone)
            std::fprintf(stderr, "orvana-export: %s is not damaged: it plays as it is.\n", name.c_str());
        else if (diagnosis.damage == repair::Damage::kNotMp4)
            std::fprintf(stderr, "orvana-export: %s is no MP4 recording, or it could not be read.\n", name.c_str());
        else
            std::fprintf(stderr, "orvana-export: %s holds no media data: there is nothing to recover.\n", name.c_str());
        return 1;
    }

    std::string path;
    if (out) {
        path = out;
    } else {
        const std::string folder = PicturesFolder() + "/_Orvana/repaired/";
        // MakeFolders gets the folder without its final slash, RepairedName with it.
        if (!MakeFolders(folder.substr(0, folder.size() - 1))) {
            std::fprintf(stderr, "orvana-export: %s could not be made.\n", folder.c_str());
            return 1;
        }
        // The callback tells RepairedName which names are taken; an empty answer is handled as no
        // name being free.
        path = repair::RepairedName(folder, source.substr(source.find_last_of('/') + 1),
                                    [](const std::string& p) { return platform::PathExists(p); });
        if (path.empty()) {
            std::fprintf(stderr, "orvana-export: %s holds no free name for the copy.\n", folder.c_str());
            return 1;
        }
    }
    repair::RepairOutcome outcome;
    // Without --reference an empty string is passed, which leaves finding a healthy recording to
    // the repair itself.
    if (!repair::RepairRecording({source, reference ? reference : "", path}, nullptr, &outcome)) {
        std::fprintf(stderr, "orvana-export: %s\n", outcome.error.c_str());
        return 1;
    }
    // The path stands on a line of its own, ahead of the summary.
    std::printf("%s\n%s\n", path.c_str(), outcome.Summary(name).c_str());
    return 0;
}
