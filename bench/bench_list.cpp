// The recordings list with 10,000 recordings, in the same run:
//  1. filling it: the real window set built on a hub by the program's own
//     start-up steps, then what opening a recording does to the list (the
//     player scans the folder, the list window refills its rows from it:
//     file times, date and time per row, cells), against `ls -l` of the same
//     folder as a child process with its output to /dev/null;
//  2. repainting it: a list control of 453 x 158 in a frame, its 10,000 rows
//     scrolled to the middle, against the same control holding ten rows,
//     each forced to paint now (Refresh, then Update) many times.
//
// Runs under a private Xvfb (started here, -displayfd, every wait bounded),
// with HOME in a temporary folder. The folder of recordings is made once in
// the build's bench_data folder and kept.
//
// Usage: bench_list [--runs=N] [--rounds=N] [--repaints=N] [--folder=DIR]

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/app_hub.h"
#include "app/main_frame.h"
#include "app/orvana_app.h"
#include "playback/playback_engine.h"
#include "recordings/list_frame.h"
#include "skin/controls/skin_list_ctrl.h"
#include "skin/skin_registry.h"
#include "skin/skin_tool.h"
#include "support/desktop/temp_dir.h"
#include "support/desktop/virtual_screen.h"
#include "bench_toolkit.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRecordings = 10000;
constexpr int kListW = 453;
constexpr int kListH = 158;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---- the folder of recordings ----------------------------------------------

int CountEntries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir))
        count += entry->d_name[0] != '.';
    ::closedir(dir);
    return count;
}

// Camera names a minute apart: every tenth in the d01_..._.ts form (times
// from the name), the rest 20240501_083000_0001.MP4 (times from the file).
// Made in shuffled order so the folder's order is not the sorted one.
bool MakeFolder(const std::string& folder)
{
    if (CountEntries(folder) == kRecordings)
        return true;
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    std::vector<int> order(kRecordings);
    for (int i = 0; i < kRecordings; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    for (int i : order) {
        std::tm t{};
        t.tm_year = (i % 10 == 9 ? 2015 : 2024) - 1900;
        t.tm_mon = i % 10 == 9 ? 5 : 4;
        t.tm_mday = 1;
        t.tm_hour = 8;
        t.tm_min = 30 + i;
        const std::time_t when = ::timegm(&t);
        ::gmtime_r(&when, &t);
        char name[64];
        if (i % 10 == 9)
            std::strftime(name, sizeof name, "d01_%Y-%m-%d-%H-%M-%S.ts", &t);
        else {
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &t);
            std::snprintf(name, sizeof name, "%s_%04d.MP4", stamp, i % 10000);
        }
        const int fd = ::open((folder + "/" + name).c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, "dashcam\n", 8) == 8;
        ::close(fd);
        if (!written)
            return false;
    }
    return CountEntries(folder) == kRecordings;
}

using benchkit::Pump;
using benchkit::PumpUntil;

// ---- 1. filling the list ----------------------------------------------------

double LsL(const std::string& folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("ls"), const_cast<char*>("-l"), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    int status = 0;
    const auto start = Clock::now();
    const bool ok = posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ) == 0 &&
                    ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const double ms = Ms(Clock::now() - start);
    posix_spawn_file_actions_destroy(&actions);
    return ok ? ms : -1;
}

struct FillFigures {
    std::vector<double> fill, firstPaint, ls;
    int rows = 0;
};

// What opening a recording of `folder` does to the list, timed up to the
// rows being in place; the first paint after it is timed apart.
bool MeasureFill(OrvanaHub& hub, const std::string& folder, int runs, FillFigures* figures)
{
    wxSkinListCtrl* list = hub.listWindow->Controls().recordingsList;
    const auto fillOnce = [&](bool keep) {
        list->SetTopRow(0);
        Pump(std::chrono::milliseconds(20));
        const auto start = Clock::now();
        hub.windows.Player()->SetFolder(folder);
        hub.windows.ShowListFolder(folder);
        const auto filled = Clock::now();
        list->Update();
        const auto painted = Clock::now();
        figures->rows = list->GetRowCount();
        if (keep) {
            figures->fill.push_back(Ms(filled - start));
            figures->firstPaint.push_back(Ms(painted - filled));
        }
    };
    const auto lsOnce = [&](bool keep) {
        const double ms = LsL(folder);
        if (ms < 0)
            return false;
        if (keep)
            figures->ls.push_back(ms);
        return true;
    };
    // One of each untimed: page cache, dentries, the toolkit's fonts.
    fillOnce(false);
    if (!lsOnce(false)) {
        std::fprintf(stderr, "bench_list: ls -l failed\n");
        return false;
    }
    for (int run = 0; run < runs; ++run) {
        // Alternated, so neither always runs right after the other.
        if (run % 2 == 0) {
            fillOnce(true);
            lsOnce(true);
        } else {
            lsOnce(true);
            fillOnce(true);
        }
    }
    return figures->rows == kRecordings && static_cast<int>(figures->ls.size()) == runs;
}

// ---- 2. repainting the scrolled list ----------------------------------------

const wxColour kList(52, 52, 52);

wxSkinListCell Cell(int width, const wxString& text)
{
    wxSkinListCell cell;
    cell.width = width;
    cell.height = 32;
    cell.font = wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString);
    cell.text = text;
    cell.background = kList;
    cell.textColour = wxColour(255, 255, 255);
    return cell;
}

// Rows as the list window makes them.
void FillRows(wxSkinListCtrl* list, int rows, int top)
{
    list->DeleteAll();
    for (int i = 0; i < rows; ++i) {
        const wxString name = wxString::Format("20240501_%06d_%04d.MP4", 83000 + i % 100, i);
        const wxSkinListCell row[] = {Cell(105, "2024:05:01"), Cell(105, "08:30:00"), Cell(420, name)};
        list->AppendRow(3, row);
    }
    list->SetTopRow(top);
}

struct PaintFigures {
    std::vector<double> large, small;  // ms per repaint, one figure a round
    bool allPainted = true;
};

bool MeasureRepaint(int rounds, int repaints, PaintFigures* figures)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench_list", wxPoint(40, 40), wxDefaultSize,
                              wxDEFAULT_FRAME_STYLE);
    frame->SetClientSize(kListW, kListH);
    auto* list = new wxSkinListCtrl(frame, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(kListW, kListH),
                                    wxNO_BORDER);
    list->SetBackgroundColour(kList);
    list->SetColumnCount(3);
    long paints = 0;
    list->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    frame->Show();
    if (!PumpUntil([&] { return list->IsShownOnScreen(); }, std::chrono::seconds(5))) {
        std::fprintf(stderr, "bench_list: the repaint frame did not show\n");
        frame->Destroy();
        return false;
    }
    Pump(std::chrono::milliseconds(200));
    const wxSize size = list->GetClientSize();
    if (size != wxSize(kListW, kListH))
        std::fprintf(stderr, "bench_list: the list is %dx%d, not %dx%d\n", size.x, size.y, kListW, kListH);

    const auto batch = [&](int count) {
        const long before = paints;
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            list->Refresh(false);
            list->Update();
        }
        const double ms = Ms(Clock::now() - start);
        if (paints - before != count)
            figures->allPainted = false;
        return ms / count;
    };
    const auto measure = [&](int rows, int top, std::vector<double>* out) {
        FillRows(list, rows, top);
        Pump(std::chrono::milliseconds(30));
        batch(std::max(5, repaints / 20));
        out->push_back(batch(repaints));
    };
    for (int round = 0; round < rounds; ++round) {
        // The same control, filled anew for each; the order alternates.
        if (round % 2 == 0) {
            measure(kRecordings, kRecordings / 2, &figures->large);
            measure(10, 0, &figures->small);
        } else {
            measure(10, 0, &figures->small);
            measure(kRecordings, kRecordings / 2, &figures->large);
        }
    }
    frame->Destroy();
    Pump(std::chrono::milliseconds(50));
    return true;
}

// ---- the run ------------------------------------------------------------------

struct Options {
    int runs = 11;
    int rounds = 9;
    int repaints = 200;
    std::string folder = ORVANA_BENCH_DATA_DIR "/list_10000";
};

int RunInToolkit(const Options& options)
{
    FillFigures fill;
    PaintFigures paint;
    bool filled = false, painted = false;
    {
        OrvanaHub hub;
        wxSkinRegistry::Destroy();
        wxSkinTool::SetImagePrefix(ORVANA_BENCH_BIN_DIR);
        hub.programFolder = ORVANA_BENCH_BIN_DIR;
        StartWindowSet(hub, "");
        if (!hub.playerWindow || !hub.listWindow->Controls().recordingsList || !hub.listWindow) {
            std::fprintf(stderr, "bench_list: the window set was not built\n");
            return 1;
        }
        // Under Xvfb a modal message box would wait for ever.
        hub.playerWindow->GetEngine()->SetMessageHandler([](const std::string& text, const std::string& caption) {
            std::fprintf(stderr, "bench_list: player message %s: %s\n", caption.c_str(), text.c_str());
        });
        if (!PumpUntil([&] { return hub.playerWindow->IsShownOnScreen() && hub.listWindow->GetFrame()->IsShown(); },
                       std::chrono::seconds(10))) {
            std::fprintf(stderr, "bench_list: the window set did not show\n");
            hub.playerWindow->Destroy();
            return 1;
        }
        Pump(std::chrono::milliseconds(200));
        filled = MeasureFill(hub, options.folder, options.runs, &fill);
        hub.playerWindow->Destroy();
        Pump(std::chrono::milliseconds(200));
        wxSkinRegistry::Destroy();
    }
    painted = MeasureRepaint(options.rounds, options.repaints, &paint);

    std::printf("\n1. filling the list from %d recordings (%s), medians of %d runs\n", kRecordings,
                options.folder.c_str(), options.runs);
    std::printf("   %-44s %10s\n", "", "ms");
    std::printf("   %-44s %10.2f\n", "fill (scan + file times + rows)", Median(fill.fill));
    std::printf("   %-44s %10.2f\n", "first paint after it (not in the ratio)", Median(fill.firstPaint));
    std::printf("   %-44s %10.2f\n", "ls -l (child process, output to /dev/null)", Median(fill.ls));
    const double fillRatio = Median(fill.ls) > 0 ? Median(fill.fill) / Median(fill.ls) : 0;
    std::printf("   %-44s %10.2f   goal <= 2: %s\n", "fill / ls -l", fillRatio,
                filled && fillRatio <= 2.0 ? "met" : "MISSED");
    if (!filled)
        std::printf("   (the list held %d rows, not %d, or ls failed)\n", fill.rows, kRecordings);

    std::printf("\n2. repainting a %dx%d list (Refresh + Update), %d repaints a round, medians of %d rounds\n",
                kListW, kListH, options.repaints, options.rounds);
    std::printf("   %-44s %10s\n", "", "us/paint");
    std::printf("   %-44s %10.1f\n", "10,000 rows, top row 5000", 1000 * Median(paint.large));
    std::printf("   %-44s %10.1f\n", "10 rows, top row 0", 1000 * Median(paint.small));
    const double paintRatio = Median(paint.small) > 0 ? Median(paint.large) / Median(paint.small) : 0;
    std::printf("   %-44s %10.2f   goal ~1 (flat): %s\n", "10,000 rows / 10 rows", paintRatio,
                painted && paint.allPainted && paintRatio <= 1.25 ? "met" : "MISSED");
    if (!paint.allPainted)
        std::printf("   (some Update calls delivered no paint: the figures are not paints)\n");
    std::fflush(stdout);
    return filled && painted && paint.allPainted ? 0 : 1;
}

int Main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* prefix) {
            return arg.rfind(prefix, 0) == 0 ? arg.substr(std::strlen(prefix)) : std::string();
        };
        if (!value("--runs=").empty())
            options.runs = std::max(1, std::atoi(value("--runs=").c_str()));
        else if (!value("--rounds=").empty())
            options.rounds = std::max(1, std::atoi(value("--rounds=").c_str()));
        else if (!value("--repaints=").empty())
            options.repaints = std::max(1, std::atoi(value("--repaints=").c_str()));
        else if (!value("--folder=").empty())
            options.folder = value("--folder=");
        else {
            std::fprintf(stderr, "usage: bench_list [--runs=N] [--rounds=N] [--repaints=N] [--folder=DIR]\n");
            return 2;
        }
    }
    if (!MakeFolder(options.folder)) {
        std::fprintf(stderr, "bench_list: cannot make %d recordings in %s\n", kRecordings, options.folder.c_str());
        return 1;
    }

    return benchkit::RunInPrivateToolkit("bench_list", [&](const std::string& display) {
        std::printf("Xvfb %s, %d recordings in %s\n", display.c_str(), kRecordings, options.folder.c_str());
        std::fflush(stdout);
        return RunInToolkit(options);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    return Main(argc, argv);
}
