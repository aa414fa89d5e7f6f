// The repair of a recording cut off by a power loss, against the least it
// must do, measured in the same run from a warm page cache:
// - reading the cut file once;
// - reading it and writing a copy of it into the output folder, fsync'd as
//   the repair does.
// The recording: 60 s of 1280x720 made by the fixture tool, cut at 70 % of
// its bytes (its index lost); the reference is the whole recording, in the
// same folder, found by the repair's own search. Medians of alternating
// runs, reported as ratios.
//
// Usage: bench_repair [--runs=N]
// The recordings are made once and kept in the build folder.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench_files.h"
#include "bench_stats.h"
#include "repair/repair.h"

namespace {

using bench::Clock;
using bench::Die;
using bench::Ms;
using bench::SizeOf;

const std::string kData = ORVANA_BENCH_DATA_DIR;

// Reads `source` whole; with `out`, writes it there too.
double ReadAndMaybeCopy(const std::string& source, const std::string& out)
{
    return bench::CopyBytes(source, 0, SizeOf(source), out);
}

double Repair(const std::string& cut, const std::string& reference, const std::string& out,
              repair::RepairOutcome* outcome)
{
    const auto start = Clock::now();
    if (!repair::RepairRecording({cut, reference, out}, nullptr, outcome))
        Die("repair of " + cut + ": " + outcome->error);
    const double ms = Ms(start, Clock::now());
    ::unlink(out.c_str());
    return ms;
}

using bench::IntOption;
using bench::Median;

}  // namespace

int main(int argc, char** argv)
{
    const int runs = std::max(1, IntOption(argc, argv, "--runs", 7));
    const std::string folder = kData + "/repair_card";
    const std::string whole = folder + "/20240501_083000_0001.MP4";
    const std::string cut = folder + "/20240501_083100_0002.MP4";
    ::mkdir(kData.c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
    if (SizeOf(whole) <= 0 &&
        std::system(("python3 '" ORVANA_SOURCE_DIR "/tools/make_recording.py' --seconds 60 --size 1280x720 '" +
                     whole + "' >&2")
                        .c_str()) != 0)
        Die("the fixture tool failed for " + whole);
    const std::int64_t size = SizeOf(whole);
    if (SizeOf(cut) != size * 7 / 10) {
        ::unlink(cut.c_str());
        if (std::system(("head -c " + std::to_string(size * 7 / 10) + " '" + whole + "' >'" + cut + "'").c_str()) != 0)
            Die("cannot cut " + whole);
    }
    // Another folder than the recording's, on the same file system.
    const std::string outDir = kData + "/repair_out";
    ::mkdir(outDir.c_str(), 0755);
    const std::string out = outDir + "/repaired.MP4";

    // Once untimed: warms the page cache and tells what the copy holds.
    repair::RepairOutcome outcome;
    Repair(cut, "", out, &outcome);
    ReadAndMaybeCopy(cut, out + ".copy");
    std::vector<double> found, given, read, copied;
    for (int run = 0; run < runs; ++run) {
        read.push_back(ReadAndMaybeCopy(cut, ""));
        copied.push_back(ReadAndMaybeCopy(cut, out + ".copy"));
        repair::RepairOutcome o;
        found.push_back(Repair(cut, "", out, &o));
        given.push_back(Repair(cut, whole, out, &o));
    }
    const double r = Median(read), c = Median(copied);
    std::printf("bench_repair: medians of %d alternating runs, warm page cache, %lld-byte cut file, output in %s\n",
                runs, static_cast<long long>(SizeOf(cut)), outDir.c_str());
    std::printf("%s\n", outcome.Summary("the cut file").c_str());
    std::printf("%-34s %10s %14s %14s\n", "", "ms", "vs read once", "vs read+copy");
    std::printf("%-34s %10.2f\n", "read once", r);
    std::printf("%-34s %10.2f %13.2fx\n", "read + write copy, fsync'd", c, r > 0 ? c / r : 0.0);
    for (const auto& row : {std::make_pair("repair, reference found in folder", Median(found)),
                            std::make_pair("repair, reference given", Median(given))})
        std::printf("%-34s %10.2f %13.2fx %13.2fx\n", row.first, row.second, r > 0 ? row.second / r : 0.0,
                    c > 0 ? row.second / c : 0.0);
    std::printf("goal: the repair within 2x of reading the file once plus writing the copy\n");
    return 0;
}
