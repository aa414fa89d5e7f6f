// FindRecordForTime per playback notification: the literal rule (two date
// conversions per interval examined) against RecordTimeline (dates converted
// once at load, binary search per call), on recordings of one record per
// second, asked for a time near the end (the literal rule's worst case).

#include <cstdlib>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

#include "telemetry/record_time.h"

namespace {

std::vector<GPSRecord> Drive(int seconds)
{
    std::vector<GPSRecord> records(static_cast<std::size_t>(seconds));
    for (int i = 0; i < seconds; ++i) {
        GPSRecord& r = records[static_cast<std::size_t>(i)];
        r.latitude = 1046.5 + i * 0.001;
        r.longitude = 10641.6 + i * 0.001;
        r.latitudeHemisphere = 'N';
        r.longitudeHemisphere = 'E';
        r.status = 'A';
        r.year = 2024;
        r.month = 5;
        r.day = 1;
        r.hour = 8 + (30 * 60 + i) / 3600;
        r.minute = (30 + i / 60) % 60;
        r.second = i % 60;
    }
    return records;
}

// Half a second into the last interval, having reported the one before.
std::int64_t NearTheEnd(int count)
{
    return static_cast<std::int64_t>(count - 2) * 1000 + 500;
}

void Literal(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<GPSRecord> records = Drive(count);
    for (auto _ : state) {
        RecordMatch m{};
        bool found = FindRecordForTime(records.data(), count, KIND_MP4, NearTheEnd(count), 0.99f, count - 3, &m);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(m);
    }
    state.counters["records"] = count;
}

void Timeline(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const RecordTimeline timeline(Drive(count), KIND_MP4);
    for (auto _ : state) {
        RecordMatch m{};
        bool found = timeline.FindRecordForTime(NearTheEnd(count), 0.99f, count - 3, &m);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(m);
    }
    state.counters["records"] = count;
}

// What loading a recording costs the timeline: one conversion per record.
void TimelineLoad(benchmark::State& state)
{
    const std::vector<GPSRecord> records = Drive(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RecordTimeline timeline(records, KIND_MP4);
        benchmark::DoNotOptimize(timeline);
    }
}

}  // namespace

BENCHMARK(Literal)->Arg(60)->Arg(600)->Arg(3600)->Arg(10800)->Unit(benchmark::kMicrosecond);
BENCHMARK(Timeline)->Arg(60)->Arg(600)->Arg(3600)->Arg(10800)->Unit(benchmark::kNanosecond);
BENCHMARK(TimelineLoad)->Arg(10800)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A zone with daylight saving, as on a camera owner's machine; fixed so
    // the figures do not depend on the machine's setting.
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
