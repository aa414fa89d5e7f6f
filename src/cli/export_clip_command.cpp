// orvana-export clip FILE --from SECONDS --to SECONDS [-o OUT]: one clip by
// stream copy, with a GPX of its records beside it.

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "cli/export_commands.h"
#include "export/clip_writer.h"
#include "export/gps_formats.h"
#include "platform/platform.h"

namespace {


// Reads a whole argument as seconds and stores rounded milliseconds, so "12.5" gives 12500. Text
// after the number, a negative or non-finite value, or one above 1e9 fails and leaves *ms as it
// was. The upper bound also keeps the product well within 64 bits.
bool Seconds(const char* text, std::int64_t* ms)
{
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an older error would refuse a
    // good number.
    errno = 0;
    const double s = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(s) || s < 0 || s > 1e9)
        return false;
    *ms = static_cast<std::int64_t>(std::llround(s * 1000.0));
    return true;
}

int Usage()
{
    std::fprintf(stderr, "usage: orvana-export clip FILE --from SECONDS --to SECONDS [-o OUT]\n");
    return 2;
}

}  // namespace

// XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures.
std::string PicturesFolder()
{
    const char* home = std::getenv("HOME");
    const std::string h = home ? home : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset. A file that cannot be opened yields no lines, and
    // the default at the end applies.
    std::ifstream dirs((config && *config ? std::string(config) : h + "/.config") + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // An empty line already fails the comparison, so back() is not reached for one.
        if (line.compare(0, key.size(), key) != 0 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With HOME=/home/u, "$HOME/Pics" becomes /home/u/Pics. A value that is still not absolute
        // is passed over and the search goes on.
        if (value.compare(0, 5, "$HOME") == 0)
            value = h + value.substr(5);
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return h + "/Pictures";
}

bool MakeFolders(const std::string& path)
{
    // Makes the parents first: "/a/b" tries "/a", then "/a/b". Starting at 1 skips the root's own
    // slash.
    for (std::size_t at = 1; at <= path.size(); ++at)
        if (at == path.size() || path[at] == '/') {
            const std::string part = path.substr(0, at);
            // Upper folders mostly exist already, so EEXIST must not stop the walk.
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
    return true;
}

int RunClipCommand(int argc, char** argv)
{
    const char* file = nullptr;
    const char* out = nullptr;
    // -1 marks a bound not given. Seconds stores nothing below 0, so the test after the loop finds
    // a missing one.
    std::int64_t from = -1, to = -1;
    // A repeated option takes the last value, whereas a second FILE is a usage error.
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--from" && value) {
            if (!Seconds(argv[++i], &from))
                return Usage();
        } else if (a == "--to" && value) {
            if (!Seconds(argv[++i], &to))
                return Usage();
        } else if (a == "-o" && value) {
            out = argv[++i];
        } else if (!file && (a.empty() || a[0] != '-')) {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    if (!file || from < 0 || to < 0)
        return Usage();
    const std::string source = file;
    // Without a slash, npos + 1 wraps to 0 and the whole argument is the name.
    const std::string name = source.substr(source.find_last_of('/') + 1);
    std::string path;
    if (out) {
        path = out;
    } else {
        const std::string folder = PicturesFolder() + "/_Orvana/clips/";
        if (!MakeFolders(folder.substr(0, folder.size() - 1))) {
            std::fprintf(stderr, "orvana-export: %s could not be made.\n", folder.c_str());
            return 1;
        }
        path = exporting::FreeClipName(folder, name, [](const std::string& p) { return platform::PathExists(p); });
        if (path.empty()) {
            std::fprintf(stderr, "orvana-export: %s holds no free clip name.\n", folder.c_str());
            return 1;
        }
    }
    exporting::ClipOutcome outcome;
    if (!exporting::WriteClip({{source, from, to}}, path, nullptr, &outcome)) {
        std::fprintf(stderr, "orvana-export: %s\n", outcome.error.c_str());
        return 1;
    }
    std::printf("%s\n%.1f s, %zu GPS records\n", path.c_str(), static_cast<double>(outcome.durationMs) / 1000.0,
                outcome.records.size());
    const std::string gpx = exporting::GpxText(
        {exporting::TrackOfRecording(outcome.records, path.substr(path.find_last_of('/') + 1), outcome.durationMs)});
    // The clip is already written and reported here, so a status of 1 from this block concerns the
    // GPX alone.
    if (!gpx.empty()) {
        const std::string gpxPath = path.substr(0, path.find_last_of('.')) + ".gpx";
        if (platform::PathExists(gpxPath)) {
            std::fprintf(stderr, "orvana-export: %s already exists.\n", gpxPath.c_str());
            return 1;
        }
        std::ofstream g(gpxPath, std::ios::binary);
        g << gpx;
        // The stream buffers, so a failed write may show only at the flush; a file that did not
        // open fails here too.
        if (!g.flush()) {
            std::fprintf(stderr, "orvana-export: %s could not be written.\n", gpxPath.c_str());
            return 1;
        }
        std::printf("%s\n", gpxPath.c_str());
    }
    return 0;
}
