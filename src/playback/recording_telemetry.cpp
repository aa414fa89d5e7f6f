#include "playback/recording_telemetry.h"

#include <memory>
#include <new>
#include <vector>

#include "telemetry/mp4_reader.h"
#include "telemetry/ts/demuxer_av.h"
#include "telemetry/ts_reader.h"

namespace {

// A reader's two calls: count with no buffer, then read into exactly that
// much room. `read(buffer, capacity)` answers a count, or a negative or zero
// count when there is nothing to keep.
template <typename Read>
std::vector<GPSRecord> CountThenRead(Read read, const std::atomic<bool>* cancel = nullptr)
{
    const std::int32_t count = read(nullptr, 0);
    // A cancelled count is short: no second pass over the file for it.
    if (count <= 0 || (cancel && cancel->load()))
        return {};
    std::vector<GPSRecord> records;
    try {
        records.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return {};
    }
    const std::int32_t got = read(records.data(), count);
    // The file may have changed between the two calls.
    records.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return records;
}

std::vector<GPSRecord> ReadMp4Records(const char* path)
{
    return CountThenRead([path](GPSRecord* buffer, std::int32_t capacity) {
        return ReadFramRecords(path, buffer, capacity);
    });
}

// Both calls go through one demuxer, which keeps what the counting pass
// delivered so that the reading call does not demultiplex the file again.
std::vector<GPSRecord> ReadTsRecords(const char* path, std::int32_t* duration, const std::atomic<bool>* cancel)
{
    const std::unique_ptr<TsDemuxer> demuxer = ts::CreateTsDemuxer();
    if (!demuxer)
        return {};
    demuxer->SetCancel(cancel);
    return CountThenRead(
        [&](GPSRecord* buffer, std::int32_t capacity) {
            return ReadTsGpsRecords(*demuxer, path, buffer, capacity, duration);
        },
        cancel);
}

}  // namespace

RecordingTelemetry LoadRecordingTelemetry(const char* path, const char* name, const std::atomic<bool>* cancel)
{
    RecordingTelemetry result;
    result.kind = GetRecordingKind(name);
    switch (result.kind) {
    case KIND_MP4:
        if (!path || LocateGPSText(path) < 0)
            return result;
        result.accepted = true;
        result.timeline = RecordTimeline(ReadMp4Records(path), KIND_MP4);
        break;
    case KIND_TS:
        // Accepted whatever the reader finds: libVLC plays it regardless.
        result.accepted = path != nullptr;
        result.timeline = RecordTimeline(path ? ReadTsRecords(path, &result.streamDuration, cancel) : std::vector<GPSRecord>{},
                                         KIND_TS);
        break;
    case KIND_OTHER:
        break;
    }
    return result;
}
