// Scanning a memory-card folder of 10,000 recordings against `ls -f` of the
// same folder (and a bare readdir loop) in the same run, and the cost of one
// next/previous step as the folder grows.

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#if ORVANA_BENCH_WXDIR
#include <wx/dir.h>
#include <wx/init.h>
#endif

#include "recordings/file_scanner.h"
#include "support/desktop/temp_dir.h"
#include "telemetry/recording_kind.h"

// main fills two folders of empty files below a temporary root, registers benchmarks that take a
// folder's size as their argument, and runs them through a reporter that keeps the medians by
// name. The ratios and the verdict on the goal are then looked up in those medians, so the names
// used at registration and at lookup must agree. The root's path is shared by the folder maker and
// the benchmarks: it has to be set, and the folders filled, before the first benchmark runs.
extern char** environ;

namespace {

std::string g_root;

// The count doubles as the folder's name, so a benchmark with the argument 10000 reads n10000
// below the root. An argument that MakeFolder was not called with leads to a path that does not
// exist.
std::string Folder(long count)
{
    return g_root + "/n" + std::to_string(count);
}

// Camera-style names (d01_2024-05-01-08-30-00.ts, every other one MP4),
// created in shuffled order so the folder's order is not the sorted one.
bool MakeFolder(long count)
{
    const std::string folder = Folder(count);
    if (::mkdir(folder.c_str(), 0755) != 0)
        return false;
    std::vector<long> order(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i)
        order[static_cast<std::size_t>(i)] = i;
    // The fixed seed repeats the same creation order in every run of a build, so differences
    // between runs do not come from a new shuffle.
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    for (long i : order) {
        // Recordings lie three minutes apart. For i = 9999, minutes is 29997: month 1 + 0, day 1 +
        // 20, hour 499 % 24 = 19, minute 57, and odd i gives d01_2024-01-21-19-57-00.mp4. Months
        // have 28 days here, so names repeat only after 483,840 minutes, that is from i = 161,280
        // on.
        const long minutes = i * 3;
        char name[64];
        std::snprintf(name, sizeof name, "d01_2024-%02ld-%02ld-%02ld-%02ld-00.%s", 1 + minutes / (60 * 24 * 28) % 12,
                      1 + minutes / (60 * 24) % 28, minutes / 60 % 24, minutes % 60, i % 2 ? "mp4" : "ts");
        // O_EXCL turns a repeated name into a failure; without it the folder would silently hold
        // fewer files than its count.
        const int fd = ::open((folder + "/" + name).c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

void Scan(benchmark::State& state)
{
    const std::string folder = Folder(state.range(0));
    FileScanner scanner;
    for (auto _ : state) {
        scanner.Scan(folder);
        benchmark::DoNotOptimize(scanner.GetFirstName());
    }
    // Checked after the loop to stay out of the timing; it looks at the result of the last scan.
    if (scanner.GetCount() != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("the scanner found another number of recordings");
}

void LsF(benchmark::State& state)
{
    const std::string folder = Folder(state.range(0));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // These pointers are borrowed: folder must stay alive and unchanged until the last spawn.
    char* argv[] = {const_cast<char*>("ls"), const_cast<char*>("-f"), const_cast<char*>(folder.c_str()), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        // The wait is part of the timed work, so an iteration covers starting ls, its listing and
        // its exit. A failed spawn short-circuits past waitpid, since there is no child to wait
        // for.
        if (posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) < 0 ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            // SkipWithError does not leave a range-based loop by itself, hence the break; the file
            // actions are still destroyed below.
            state.SkipWithError("ls failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The least any listing can do: read the entries, keep nothing.
void ReaddirLoop(benchmark::State& state)
{
    const std::string folder = Folder(state.range(0));
    for (auto _ : state) {
        DIR* dir = ::opendir(folder.c_str());
        long entries = 0;
        while (const dirent* entry = ::readdir(dir))
            entries += entry->d_name[0] != '.';
        ::closedir(dir);
        benchmark::DoNotOptimize(entries);
    }
}

#if ORVANA_BENCH_WXDIR
// The toolkit's directory reader as the scanner would use it (it stats every
// entry to leave folders out), with the same filter and sort.
void ToolkitDirScan(benchmark::State& state)
{
    const wxString folder = Folder(state.range(0));
    for (auto _ : state) {
        // The vector and the wxDir are made anew in each iteration, so opening the folder and
        // growing the list are timed too.
        std::vector<std::string> names;
        wxDir dir(folder);
        wxString name;
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name)) {
            std::string utf8 = name.utf8_string();
            const RecordingKind kind = GetRecordingKind(utf8.c_str());
            if (kind == KIND_MP4 || kind == KIND_TS)
                names.push_back(std::move(utf8));
        }
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
}
#endif

std::vector<std::string> Names(const FileScanner& scanner)
{
    std::vector<std::string> names;
    // The pointer returned by one step is the key for the next, and null ends the walk.
    for (const char* name = scanner.GetFirstName(); name; name = scanner.GetNextName(name))
        names.emplace_back(name);
    return names;
}

// One step per iteration, walking through every name of the folder.
template <const char* (FileScanner::*Step)(const char*) const>
void StepThroughNames(benchmark::State& state)
{
    FileScanner scanner;
    scanner.Scan(Folder(state.range(0)));
    // The names are copied before the loop, so only the step itself is timed, with keys that are
    // known to be in the list.
    const std::vector<std::string> names = Names(scanner);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize((scanner.*Step)(names[i].c_str()));
        // Wraps to the first name after the last: with 1,000 names, 999 is followed by 0.
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}

// What a walk of the list from its start costs for the same steps.
void LinearFind(benchmark::State& state)
{
    FileScanner scanner;
    scanner.Scan(Folder(state.range(0)));
    const std::vector<std::string> names = Names(scanner);
    std::size_t i = 0;
    // As long as names differ within the compared length, a full pass makes about n / 2
    // comparisons per lookup: some 500 at 1,000 names and 5,000 at 10,000.
    for (auto _ : state) {
        const auto it = std::find_if(names.begin(), names.end(), [&](const std::string& stored) {
            return std::strncmp(stored.c_str(), names[i].c_str(), FileScanner::kCompareLength) == 0;
        });
        benchmark::DoNotOptimize(it);
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}

// Collects the median real time of each benchmark (in its own unit) for the
// ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // The key joins only the function name and its arguments, as in "scan/10000"; the
            // repetition and real-time suffixes of the printed name are separate fields and stay
            // out of it.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                median_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Get(const std::string& name) const
    {
        const auto it = median_.find(name);
        // -1 marks a benchmark with no median, for instance one left out by a filter flag; callers
        // test for > 0 before dividing.
        return it == median_.end() ? -1.0 : it->second;
    }

private:
    std::map<std::string, double> median_;
};

// Both names must be benchmarks reported in milliseconds, because the values are printed as ms
// without conversion.
void PrintRatio(const RatioReporter& r, const char* what, const char* base)
{
    const double a = r.Get(what);
    const double b = r.Get(base);
    if (a > 0 && b > 0)
        std::printf("  %-22s / %-18s = %5.2f   (%.2f ms / %.2f ms)\n", what, base, a / b, a, b);
}

}  // namespace

int main(int argc, char** argv)
{
#if ORVANA_BENCH_WXDIR
    wxInitializer toolkit;
#endif
    benchmark::Initialize(&argc, argv);
    // Runs after Initialize has taken its own flags out of argv, and before anything is made on
    // disk, so this return has nothing to remove.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char root[] = "/tmp/orvana-bench-scan-XXXXXX";
    if (!::mkdtemp(root)) {
        std::perror("mkdtemp");
        return 1;
    }
    g_root = root;
    const long kSizes[] = {1000, 10000};
    for (long size : kSizes) {
        if (!MakeFolder(size)) {
            std::fprintf(stderr, "cannot make the folder of %ld recordings\n", size);
            // Removes a partly filled folder along with any finished one.
            desktop::RemoveTree(root);
            return 1;
        }
    }
    std::printf("folders of 1,000 and 10,000 recordings below %s\n", root);

    const auto listing = [](benchmark::internal::Benchmark* b) {
        // Real time is needed for ls, whose work is done in a child process and would not show in
        // this process's CPU time. Aggregates need repetitions, and the reporter keeps nothing but
        // the median.
        b->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
    };
    listing(benchmark::RegisterBenchmark("ls_f", LsF));
    listing(benchmark::RegisterBenchmark("readdir_loop", ReaddirLoop));
    listing(benchmark::RegisterBenchmark("scan", Scan));
#if ORVANA_BENCH_WXDIR
    listing(benchmark::RegisterBenchmark("toolkit_dir_scan", ToolkitDirScan));
#endif
    const auto lookup = [](benchmark::internal::Benchmark* b) {
        b->Arg(1000)->Arg(10000)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    // The step is a template argument, so both directions share one loop and differ only in the
    // method called.
    lookup(benchmark::RegisterBenchmark("next_name", StepThroughNames<&FileScanner::GetNextName>));
    lookup(benchmark::RegisterBenchmark("previous_name", StepThroughNames<&FileScanner::GetPreviousName>));
    lookup(benchmark::RegisterBenchmark("linear_find", LinearFind));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nratios of medians (same run, same folder of 10,000 recordings):\n");
    PrintRatio(reporter, "scan/10000", "ls_f/10000");
    PrintRatio(reporter, "scan/10000", "readdir_loop/10000");
#if ORVANA_BENCH_WXDIR
    PrintRatio(reporter, "toolkit_dir_scan/10000", "ls_f/10000");
#endif
    const double scan = reporter.Get("scan/10000");
    const double ls = reporter.Get("ls_f/10000");
    // The verdict is only printed; a missed goal leaves the exit code at 0.
    if (scan > 0 && ls > 0)
        std::printf("goal (scan within 2 x ls -f): %s\n", scan <= 2.0 * ls ? "met" : "MISSED");
    // The factor shows how a step grows with ten times the names: near 1 means the cost hardly
    // depends on the folder's size, near 10 means it grows in proportion, as from 500 ns to 5,000
    // ns.
    for (const char* step : {"next_name", "previous_name", "linear_find"}) {
        const double small = reporter.Get(std::string(step) + "/1000");
        const double large = reporter.Get(std::string(step) + "/10000");
        if (small > 0 && large > 0)
            std::printf("  %-14s per call: %.0f ns at 1,000 names, %.0f ns at 10,000 (x%.2f)\n", step, small, large,
                        large / small);
    }
    benchmark::Shutdown();
    desktop::RemoveTree(root);
    return 0;
}
