// Opening a transport-stream recording reads the whole file for its
// telemetry before playback starts. Measured on a ~200 MB stream made by
// the fixture tool, from a warm page cache, against reading the file
// itself: `cat FILE > /dev/null` (the real command) and a tight read() loop
// into a 1 MiB buffer. The goal: the whole load (both reader calls, as the
// engine's Open makes them) within twice one `cat`. The libavformat read
// loops are the reference that decided the demuxer's design.
//
// Usage: bench_ts_load [--ts-file=PATH] [benchmark flags]. Without a path
// the stream is made once and kept in the build folder.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

#include "playback/recording_telemetry.h"
#include "telemetry/ts/demuxer_av.h"
#include "telemetry/ts_demuxer.h"
#include "telemetry/ts_reader.h"

extern char** environ;

namespace {

std::string benchFile = ORVANA_TS_BENCH_FILE;
constexpr int kExpectedRecords = 151;
constexpr std::size_t kReadBuffer = 1 << 20;

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

bool MakeStream(const std::string& path)
{
    const std::string command = "python3 '" ORVANA_SOURCE_DIR "/tools/make_recording.py' --ts-bench '" + path +
                                "' --target-mb 200 >&2";
    return std::system(command.c_str()) == 0 && Exists(path);
}

// The demuxer keeps a pass only over a file whose times are older than its
// settle time; a stream made just now waits until it is.
void WaitUntilSettled(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return;
    const auto latest = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec) + 1;
    const auto settle = ts::TsDemuxerOptions().settleMs / 1000 + 1;
    const auto wait = latest + settle - std::time(nullptr);
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::seconds(wait));
}

std::int64_t ReadAll(const std::string& path, std::vector<char>* buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::int64_t total = 0;
    ssize_t n = 0;
    while ((n = ::read(fd, buffer->data(), buffer->size())) > 0)
        total += n;
    ::close(fd);
    return total;
}

void Cat(benchmark::State& state)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("cat"), const_cast<char*>(benchFile.c_str()), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) < 0 ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("cat failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

void ReadLoop(benchmark::State& state)
{
    std::vector<char> buffer(kReadBuffer);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAll(benchFile, &buffer));
}

// What the engine's Open does for a .ts recording: counting call, then
// reading call, through one demuxer.
void LoadTelemetry(benchmark::State& state)
{
    const std::uint64_t before = ts::TsDemuxerFullPasses();
    for (auto _ : state) {
        const RecordingTelemetry t = LoadRecordingTelemetry(benchFile.c_str(), "bench.ts");
        if (t.timeline.Count() != kExpectedRecords) {
            state.SkipWithError("unexpected record count");
            break;
        }
    }
    state.counters["passes_per_load"] = benchmark::Counter(
        static_cast<double>(ts::TsDemuxerFullPasses() - before) / static_cast<double>(state.iterations()));
}

// One counting call on a fresh demuxer: a single full pass.
void CountingCall(benchmark::State& state)
{
    for (auto _ : state) {
        const auto demuxer = ts::CreateTsDemuxer();
        std::int32_t duration = 0;
        benchmark::DoNotOptimize(ReadTsGpsRecords(*demuxer, benchFile.c_str(), nullptr, 0, &duration));
    }
}

// The reading call once the counting call's pass is kept.
void ReadingCallKept(benchmark::State& state)
{
    const auto demuxer = ts::CreateTsDemuxer();
    std::int32_t duration = 0;
    const std::int32_t count = ReadTsGpsRecords(*demuxer, benchFile.c_str(), nullptr, 0, &duration);
    std::vector<GPSRecord> records(static_cast<std::size_t>(std::max(count, 0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadTsGpsRecords(*demuxer, benchFile.c_str(), records.data(), count, &duration));
}

// libavformat's own packet loop, with every stream but the telemetry one
// discarded (or none), after opening as the demuxer does.
void LibavformatLoop(benchmark::State& state)
{
    const bool discard = state.range(0) != 0;
    av_log_set_level(AV_LOG_QUIET);
    for (auto _ : state) {
        AVFormatContext* context = nullptr;
        if (avformat_open_input(&context, benchFile.c_str(), av_find_input_format("mpegts"), nullptr) < 0) {
            state.SkipWithError("libavformat cannot open the stream");
            break;
        }
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            if (discard && context->streams[i]->id != 0x300)
                context->streams[i]->discard = AVDISCARD_ALL;
        }
        AVPacket* packet = av_packet_alloc();
        int telemetry = 0;
        while (av_read_frame(context, packet) >= 0) {
            telemetry += context->streams[packet->stream_index]->id == 0x300 && packet->size == 128;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&context);
        if (telemetry != kExpectedRecords) {
            state.SkipWithError("libavformat delivered another record count");
            break;
        }
    }
}

// Collects the median real time of each benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medianMs_[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Ms(const std::string& name) const
    {
        const auto it = medianMs_.find(name);
        return it == medianMs_.end() ? -1.0 : it->second;
    }

private:
    std::map<std::string, double> medianMs_;
};

void PrintRatio(const RatioReporter& r, const char* what, const char* over, const char* base)
{
    const double a = r.Ms(what);
    const double b = r.Ms(base);
    if (a > 0 && b > 0)
        std::printf("  %-26s / %-10s = %5.2f   (%.1f ms / %.1f ms)\n", over, base, a / b, a, b);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--ts-file=", 10) == 0)
            benchFile = argv[i] + 10;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    if (!Exists(benchFile) && !MakeStream(benchFile)) {
        std::fprintf(stderr, "cannot make %s\n", benchFile.c_str());
        return 1;
    }
    WaitUntilSettled(benchFile);
    std::vector<char> warm(kReadBuffer);
    std::printf("stream: %s (%lld bytes), page cache warmed\n", benchFile.c_str(),
                static_cast<long long>(ReadAll(benchFile, &warm)));

    const auto options = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    };
    options(benchmark::RegisterBenchmark("cat", Cat));
    options(benchmark::RegisterBenchmark("read_loop_1MiB", ReadLoop));
    options(benchmark::RegisterBenchmark("load_telemetry", LoadTelemetry));
    options(benchmark::RegisterBenchmark("counting_call", CountingCall));
    options(benchmark::RegisterBenchmark("reading_call_kept", ReadingCallKept));
    options(benchmark::RegisterBenchmark("libavformat_loop", LibavformatLoop)->Arg(1)->Arg(0));

    // The reader's two lines per call would drown the report.
    std::fflush(stderr);
    const int savedStderr = ::dup(STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0)
        ::dup2(devNull, STDERR_FILENO);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (savedStderr >= 0)
        ::dup2(savedStderr, STDERR_FILENO);

    std::printf("\nratios of medians (same run, warm page cache):\n");
    PrintRatio(reporter, "load_telemetry", "whole telemetry load", "cat");
    PrintRatio(reporter, "load_telemetry", "whole telemetry load", "read_loop_1MiB");
    PrintRatio(reporter, "counting_call", "counting call (one pass)", "cat");
    PrintRatio(reporter, "reading_call_kept", "reading call (kept pass)", "cat");
    PrintRatio(reporter, "libavformat_loop/1", "libavformat, discarding", "cat");
    PrintRatio(reporter, "libavformat_loop/0", "libavformat, all streams", "cat");
    PrintRatio(reporter, "read_loop_1MiB", "read loop", "cat");
    const double load = reporter.Ms("load_telemetry");
    const double cat = reporter.Ms("cat");
    if (load > 0 && cat > 0)
        std::printf("goal (load within 2 x cat): %s\n", load <= 2.0 * cat ? "met" : "MISSED");
    benchmark::Shutdown();
    return 0;
}
