// A folder's drives made ready from a warm page cache, against the least any
// reader must do:
// - 1,000 MP4 recordings of 60 records: every recording's track, figures
//   and the split into drives, read by the folder reader as the viewer
//   does, against a plain loop that opens
//   each file and reads exactly its telemetry bytes (their offsets found
//   beforehand). Goal: within 2 x.
// - transport streams: the same, against `cat` of the files to /dev/null
//   (the real command). Goal: within 1.2 x.
// Medians of alternating runs, reported as ratios.
// - with --gui (where the viewer is built): the real window set under a
//   private Xvfb plays the first recording of each folder while the folder
//   is read in the background, and the longest time the event loop went
//   without running a 5 ms timer is taken, against the same recording
//   played from a folder of its own. Goal: never above 100 ms.
//
// Usage: bench_drives [--runs=N] [--mp4-count=N] [--ts-count=N] [--gui]
// The recordings are made once by the fixture tool and kept in the build
// folder.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_stats.h"
#include "drives/folder_reader.h"
#include "recordings/file_scanner.h"

#ifdef ORVANA_BENCH_GUI
#include <csignal>
#include <functional>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/timer.h>

#include "app/app_hub.h"
#include "app/main_frame.h"
#include "drives/folder_drives.h"
#include "playback/playback_engine.h"
#include "skin/skin_registry.h"
#include "skin/skin_tool.h"
#include "support/desktop/temp_dir.h"
#include "support/desktop/virtual_screen.h"
#include "bench_toolkit.h"
#endif

extern char** environ;

namespace {

const std::string kData = ORVANA_BENCH_DATA_DIR;

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

std::vector<char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Be32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

// Where "moov" > "udta" > "fram" keeps its records, found once for the
// baseline by a plain walk over the whole file in memory.
bool FindFram(const std::vector<char>& file, std::int64_t* offset, std::int64_t* size)
{
    auto find = [&](std::int64_t from, std::int64_t to, const char* type, std::int64_t* at, std::int64_t* len) {
        while (from + 8 <= to) {
            const std::int64_t n = Be32(file.data() + from);
            if (n < 8)
                return false;
            if (std::memcmp(file.data() + from + 4, type, 4) == 0) {
                *at = from + 8;
                *len = n - 8;
                return true;
            }
            from += n;
        }
        return false;
    };
    std::int64_t moov, moovLen, udta, udtaLen;
    return find(0, static_cast<std::int64_t>(file.size()), "moov", &moov, &moovLen) &&
           find(moov, moov + moovLen, "udta", &udta, &udtaLen) && find(udta, udta + udtaLen, "fram", offset, size);
}

// One drive of `count` recordings made from one recording of the tool,
// each under a name of its own minute. An MP4's records are moved on to its
// minute and some 900 m further north at each copy, so that the drive goes
// on rather than driving the same minute again.
bool MakeFolder(const std::string& folder, const std::string& source, const char* extension, int count)
{
    if (Exists(folder + "/done2")) {
        return true;
    }
    Run("rm -rf '" + folder + "' && mkdir -p '" + folder + "'");
    std::vector<char> bytes = Bytes(source);
    if (bytes.empty())
        return false;
    const std::vector<char> original = bytes;
    std::int64_t framAt = -1, framSize = 0;
    const bool mp4 = std::strcmp(extension, "MP4") == 0 && FindFram(bytes, &framAt, &framSize);
    for (int i = 0; i < count; ++i) {
        if (mp4) {
            for (std::int64_t r = 0; r + 88 <= framSize; r += 88) {
                char* record = bytes.data() + framAt + r;
                const char* from = original.data() + framAt + r;
                double latitude;
                std::int32_t minute;
                std::memcpy(&latitude, from, 8);
                std::memcpy(&minute, from + 52, 4);
                // Half a minute of arc further for each copy, in ddmm.mmmm.
                const double whole = std::trunc(latitude / 100);
                const double degrees = whole + (latitude - 100 * whole) / 60 + 0.5 * i / 60;
                latitude = std::trunc(degrees) * 100 + (degrees - std::trunc(degrees)) * 60;
                minute += i;
                std::memcpy(record, &latitude, 8);
                std::memcpy(record + 52, &minute, 4);
            }
        }
        char name[64];
        std::snprintf(name, sizeof name, "/d01_2024-05-%02d-%02d-%02d-00.%s", 1 + i / 1440, i / 60 % 24, i % 60,
                      extension);
        std::ofstream out(folder + name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    std::ofstream(folder + "/done2") << "made\n";
    return true;
}

struct Names {
    std::string folder;
    std::vector<std::string> names;
};

Names Scan(const std::string& folder)
{
    FileScanner scanner;
    scanner.Scan(folder);
    Names n{folder, {}};
    for (const char* name = scanner.GetFirstName(); name; name = scanner.GetNextName(name))
        n.names.push_back(name);
    return n;
}

// As the viewer reads a folder: the folder reader's thread, its results
// gathered as they come, then the split.
double Drives(const Names& n, int* fixes)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::vector<drives::FolderRecording> recordings(n.names.size());
    drives::FolderReader reader;
    const auto start = Clock::now();
    reader.Start(
        n.folder, n.names,
        [&](int index, const drives::FolderRecording& recording) {
            recordings[static_cast<std::size_t>(index)] = recording;
        },
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            finished.notify_all();
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&] { return done; });
    }
    const std::vector<drives::Drive> split = drives::SplitIntoDrives(recordings);
    const double ms = Ms(start, Clock::now());
    *fixes = 0;
    for (const drives::Drive& d : split)
        *fixes += d.figures.fixes;
    return ms;
}

double PlainTelemetryReads(const Names& n, std::int64_t offset, std::int64_t size)
{
    std::vector<char> buffer(static_cast<std::size_t>(size));
    const auto start = Clock::now();
    for (const std::string& name : n.names) {
        const int fd = ::open((n.folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::pread(fd, buffer.data(), buffer.size(), offset) != static_cast<ssize_t>(size)) {
            std::fprintf(stderr, "bench_drives: cannot read %s\n", name.c_str());
            std::exit(1);
        }
        ::close(fd);
    }
    return Ms(start, Clock::now());
}

double Cat(const Names& n)
{
    std::vector<std::string> paths;
    for (const std::string& name : n.names)
        paths.push_back(n.folder + "/" + name);
    std::vector<char*> argv{const_cast<char*>("cat")};
    for (std::string& p : paths)
        argv.push_back(p.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid;
    int status = 0;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ) != 0 || ::waitpid(pid, &status, 0) < 0 ||
        status != 0) {
        std::fprintf(stderr, "bench_drives: cat failed\n");
        std::exit(1);
    }
    const double ms = Ms(start, Clock::now());
    posix_spawn_file_actions_destroy(&actions);
    return ms;
}

using bench::IntOption;
using bench::Median;


#ifdef ORVANA_BENCH_GUI

// ---- the event loop while a folder is read ---------------------------------

using benchkit::PumpUntil;

struct Stalls {
    double longest = 0;  // ms between two runs of the timer
    double p99 = 0;
    double readMs = 0;  // from the open until every recording was read
    int read = 0, total = 0;
    int shown = 0, lost = 0;  // libVLC's pictures meanwhile
};

// Plays the first recording of `folder` as a double click does and watches
// a 5 ms timer until the folder is read (at least `atLeastMs`).
Stalls Watch(wxMainFrame* player, const Names& n, int atLeastMs)
{
    Stalls s;
    std::vector<double> gaps;
    wxTimer timer;
    auto last = Clock::now();
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const auto now = Clock::now();
        gaps.push_back(Ms(last, now));
        last = now;
    });
    player->SetFolder(n.folder);
    const auto start = Clock::now();
    last = start;
    timer.Start(5);
    player->OpenRecording(n.folder + "/" + n.names.front(), n.names.front());
    const drives::FolderDrives* d = player->GetDrives();
    PumpUntil([&] { return d && d->Done() && Ms(start, Clock::now()) >= atLeastMs; }, std::chrono::seconds(120));
    s.readMs = Ms(start, Clock::now());
    timer.Stop();
    player->GetEngine()->GetPictureCounts(&s.shown, &s.lost);
    player->GetEngine()->Stop();
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    s.total = d ? d->Total() : 0;
    for (int i = 0; d && i < d->Total(); ++i)
        s.read += d->IsRead(i);
    std::sort(gaps.begin(), gaps.end());
    if (!gaps.empty()) {
        s.longest = gaps.back();
        s.p99 = gaps[gaps.size() * 99 / 100];
    }
    return s;
}

int GuiPart(const Names& mp4, const Names& ts, int runs)
{
    // The first recording of each folder alone, for the baseline.
    auto alone = [](const Names& n, const std::string& folder) {
        Run("rm -rf '" + folder + "' && mkdir -p '" + folder + "' && ln -s '" + n.folder + "/" + n.names.front() +
            "' '" + folder + "/'");
        return Scan(folder);
    };
    const Names mp4One = alone(mp4, kData + "/drives_alone_mp4");
    const Names tsOne = alone(ts, kData + "/drives_alone_ts");

    return benchkit::RunInPrivateToolkit("bench_drives", [&](const std::string&) {
        int status = 1;
        {
            OrvanaHub hub;
            wxSkinRegistry::Destroy();
            wxSkinTool::SetImagePrefix(ORVANA_BENCH_BIN_DIR);
            hub.programFolder = ORVANA_BENCH_BIN_DIR;
            StartWindowSet(hub, "");
            wxMainFrame* player = hub.playerWindow;
            if (player) {
                player->GetEngine()->SetMessageHandler([](const std::string& text, const std::string&) {
                    std::fprintf(stderr, "bench_drives: player message: %s\n", text.c_str());
                });
                PumpUntil([&] { return player->IsShownOnScreen(); }, std::chrono::seconds(10));
                // Once untimed: the map's web engine starts with the first
                // picture of the session.
                Watch(player, mp4One, 3000);
                std::vector<Stalls> base, withMp4, baseTs, withTs;
                for (int r = 0; r < runs; ++r) {
                    base.push_back(Watch(player, mp4One, 2000));
                    withMp4.push_back(Watch(player, mp4, 2000));
                    baseTs.push_back(Watch(player, tsOne, 2000));
                    withTs.push_back(Watch(player, ts, 2000));
                }
                auto median = [](const std::vector<Stalls>& v, double Stalls::*field) {
                    std::vector<double> x;
                    for (const Stalls& s : v)
                        x.push_back(s.*field);
                    return Median(x);
                };
                auto worst = [](const std::vector<Stalls>& v) {
                    double w = 0;
                    for (const Stalls& s : v)
                        w = std::max(w, s.longest);
                    return w;
                };
                std::printf("\nthe event loop while playing (a 5 ms timer; %d runs each)\n", runs);
                std::printf("%-44s %10s %10s %10s %12s %14s\n", "", "longest", "worst", "p99", "read",
                            "pictures lost");
                auto row = [&](const char* what, const std::vector<Stalls>& v) {
                    int shown = 0, lost = 0;
                    for (const Stalls& s : v) {
                        shown += s.shown;
                        lost += s.lost;
                    }
                    std::printf("%-44s %8.1fms %8.1fms %8.1fms %10.0fms %6d of %-6d (%d of %d read)\n", what,
                                median(v, &Stalls::longest), worst(v), median(v, &Stalls::p99),
                                median(v, &Stalls::readMs), lost, shown + lost, v.back().read, v.back().total);
                };
                row("MP4 alone in its folder (baseline)", base);
                row("MP4, its folder read meanwhile", withMp4);
                row("TS alone in its folder (baseline)", baseTs);
                row("TS, its folder read meanwhile", withTs);
                const double w = std::max(worst(withMp4), worst(withTs));
                std::printf("%-44s %8.1fms   goal <= 100 ms: %s\n", "longest stall while a folder is read", w,
                            w <= 100 ? "met" : "MISSED");
                status = 0;
                player->Destroy();
                PumpUntil([] { return false; }, std::chrono::milliseconds(200));
            }
            wxSkinRegistry::Destroy();
        }
        return status;
    });
}

#endif

}  // namespace

int main(int argc, char** argv)
{
    const int runs = std::max(1, IntOption(argc, argv, "--runs", 7));
    const int mp4Count = std::max(1, IntOption(argc, argv, "--mp4-count", 1000));
    const int tsCount = std::max(1, IntOption(argc, argv, "--ts-count", 20));
    const std::string tool = "python3 '" ORVANA_SOURCE_DIR "/tools/make_recording.py'";

    const std::string mp4Source = kData + "/drives_60s.mp4";
    const std::string tsSource = kData + "/drives_60s.ts";
    if ((!Exists(mp4Source) && !Run(tool + " --seconds 60 '" + mp4Source + "' >&2")) ||
        (!Exists(tsSource) && !Run(tool + " --seconds 60 --size 1280x720 '" + tsSource + "' >&2"))) {
        std::fprintf(stderr, "bench_drives: the fixture tool failed\n");
        return 1;
    }
    const std::string mp4Folder = kData + "/drives_mp4_" + std::to_string(mp4Count);
    const std::string tsFolder = kData + "/drives_ts_" + std::to_string(tsCount);
    if (!MakeFolder(mp4Folder, mp4Source, "MP4", mp4Count) || !MakeFolder(tsFolder, tsSource, "ts", tsCount)) {
        std::fprintf(stderr, "bench_drives: cannot make the folders\n");
        return 1;
    }
    std::int64_t framOffset = 0, framSize = 0;
    if (!FindFram(Bytes(mp4Source), &framOffset, &framSize)) {
        std::fprintf(stderr, "bench_drives: no fram in %s\n", mp4Source.c_str());
        return 1;
    }
    const Names mp4 = Scan(mp4Folder);
    const Names ts = Scan(tsFolder);
    struct stat st;
    ::stat(tsSource.c_str(), &st);

    // Warm the page cache and check the answers once.
    int fixes = 0;
    Drives(mp4, &fixes);
    const int mp4Fixes = fixes;
    Drives(ts, &fixes);
    const int tsFixes = fixes;
    Cat(mp4);
    Cat(ts);

    std::vector<double> ours, plain, oursTs, cat;
    for (int r = 0; r < runs; ++r) {
        plain.push_back(PlainTelemetryReads(mp4, framOffset, framSize));
        ours.push_back(Drives(mp4, &fixes));
        cat.push_back(Cat(ts));
        oursTs.push_back(Drives(ts, &fixes));
    }
    const double o = Median(ours), p = Median(plain), ot = Median(oursTs), c = Median(cat);
    std::printf("bench_drives: medians of %d alternating runs, warm page cache\n", runs);
    std::printf("%-44s %10s %8s\n", "", "ms", "ratio");
    std::printf("%-44s %10.2f %8s\n", "MP4 baseline: open + read of the telemetry", p, "1.00");
    std::printf("%-44s %10.2f %7.2fx  (goal <= 2x; %d recordings, %d fixes, %lld bytes each)\n",
                "MP4 drives ready", o, o / p, mp4Count, mp4Fixes, static_cast<long long>(framSize));
    std::printf("%-44s %10.2f %8s\n", "TS baseline: cat FILES > /dev/null", c, "1.00");
    std::printf("%-44s %10.2f %7.2fx  (goal <= 1.2x; %d streams of %.1f MB, %d fixes)\n", "TS drives ready", ot,
                ot / c, tsCount, static_cast<double>(st.st_size) / 1e6, tsFixes);
    std::fflush(stdout);
    bool gui = false;
    for (int i = 1; i < argc; ++i)
        gui = gui || std::strcmp(argv[i], "--gui") == 0;
    if (!gui)
        return 0;
#ifdef ORVANA_BENCH_GUI
    return GuiPart(mp4, ts, std::max(1, runs / 2));
#else
    std::fprintf(stderr, "bench_drives: built without the viewer, no --gui\n");
    return 2;
#endif
}
