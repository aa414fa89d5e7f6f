// A clip written by stream copy, against the least any copy must do: the
// same bytes read from the source and written into the same output folder,
// fsync'd as the clip writer does, from a warm page cache.
// - a 60 s MP4 and a 60 s transport stream (1280x720), each clipped whole
//   (0 to the end) and in the middle 20 s (20 s to 40 s);
// - the baseline of a whole clip copies the whole file; that of the middle
//   copies as many bytes as the clip holds, from the source's middle.
// Medians of alternating runs, reported as ratios.
//
// Usage: bench_clip [--runs=N]
// The recordings are made once by the fixture tool and kept in the build
// folder.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench_files.h"
#include "bench_stats.h"
#include "export/clip_writer.h"

namespace {

using bench::Clock;
using bench::CopyBytes;
using bench::Die;
using bench::Ms;
using bench::SizeOf;

const std::string kData = ORVANA_BENCH_DATA_DIR;

// The clip of `source` from `fromMs` to `toMs` at `out`; its size in
// `bytes`, then removed.
double Clip(const std::string& source, std::int64_t fromMs, std::int64_t toMs, const std::string& out,
            std::int64_t* bytes, std::int64_t* durationMs)
{
    exporting::ClipOutcome outcome;
    const auto start = Clock::now();
    if (!exporting::WriteClip({{source, fromMs, toMs}}, out, nullptr, &outcome))
        Die("clip of " + source + ": " + outcome.error);
    const double ms = Ms(start, Clock::now());
    *bytes = SizeOf(out);
    *durationMs = outcome.durationMs;
    ::unlink(out.c_str());
    return ms;
}

using bench::IntOption;
using bench::Median;

struct Case {
    const char* label;
    std::string source;
    std::string out;  // the clip's name in the output folder
    std::int64_t fromMs, toMs;
};

// Filled by the first (untimed) run, then by the timed ones.
struct Result {
    std::int64_t clipBytes = 0, clipMs = 0;
    std::int64_t copyOffset = 0, copyBytes = 0;
    std::vector<double> ours, baseline;
};

}  // namespace

int main(int argc, char** argv)
{
    const int runs = std::max(1, IntOption(argc, argv, "--runs", 7));
    const std::string tool = "python3 '" ORVANA_SOURCE_DIR "/tools/make_recording.py'";
    const std::string mp4 = kData + "/clip_60s_720p.mp4";
    const std::string ts = kData + "/clip_60s_720p.ts";
    for (const std::string& source : {mp4, ts}) {
        if (SizeOf(source) <= 0 &&
            std::system((tool + " --seconds 60 --size 1280x720 '" + source + "' >&2").c_str()) != 0)
            Die("the fixture tool failed for " + source);
    }
    // Beside the sources: the same file system, as a clip goes beside its
    // recording's folder.
    const std::string outDir = kData + "/clip_out";
    ::mkdir(outDir.c_str(), 0755);

    const std::vector<Case> cases = {
        {"MP4 whole (0 to end)", mp4, outDir + "/whole.MP4", 0, -1},
        {"MP4 middle 20 s (20 to 40 s)", mp4, outDir + "/middle.MP4", 20000, 40000},
        {"TS whole (0 to end)", ts, outDir + "/whole.ts", 0, -1},
        {"TS middle 20 s (20 to 40 s)", ts, outDir + "/middle.ts", 20000, 40000},
    };
    // Once untimed: warms the page cache, finds each clip's size and what
    // the baseline copies.
    std::vector<Result> results(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Result& r = results[i];
        const std::int64_t size = SizeOf(c.source);
        Clip(c.source, c.fromMs, c.toMs, c.out, &r.clipBytes, &r.clipMs);
        if (c.toMs < 0) {
            r.copyOffset = 0;
            r.copyBytes = size;
        } else {
            r.copyBytes = std::min(r.clipBytes, size);
            r.copyOffset = std::min(size - r.copyBytes, size * c.fromMs / 60000);
        }
        CopyBytes(c.source, r.copyOffset, r.copyBytes, c.out + ".copy");
    }
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            Result& r = results[i];
            std::int64_t bytes = 0, durationMs = 0;
            r.baseline.push_back(CopyBytes(c.source, r.copyOffset, r.copyBytes, c.out + ".copy"));
            r.ours.push_back(Clip(c.source, c.fromMs, c.toMs, c.out, &bytes, &durationMs));
        }
    }

    std::printf("bench_clip: medians of %d alternating runs, warm page cache, output in %s\n", runs, outDir.c_str());
    std::printf("%-30s %10s %12s %8s %12s %10s %10s\n", "", "clip ms", "baseline ms", "ratio", "clip bytes",
                "copied", "clip s");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Result& r = results[i];
        const double o = Median(r.ours), b = Median(r.baseline);
        std::printf("%-30s %10.2f %12.2f %7.2fx %12lld %10lld %10.1f\n", cases[i].label, o, b, b > 0 ? o / b : 0.0,
                    static_cast<long long>(r.clipBytes), static_cast<long long>(r.copyBytes), r.clipMs / 1000.0);
    }
    std::printf("baseline: the same number of bytes read from the source and written, fsync'd, into the same "
                "folder\n");
    return 0;
}
