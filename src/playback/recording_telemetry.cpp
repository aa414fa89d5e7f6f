#include "playback/recording_telemetry.h"

#include <memory>
#include <new>
#include <vector>

#include "platform/ts_demuxer_av.h"
#include "telemetry/mp4_reader.h"
#include "telemetry/ts_reader.h"

namespace {

std::vector<GPSRecord> ReadMp4Records(const char* path)
{
    const std::int32_t count = ReadFramRecords(path, nullptr, 0);
    if (count <= 0)
        return {};
    std::vector<GPSRecord> records;
    try {
        records.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return {};
    }
    const std::int32_t read = ReadFramRecords(path, records.data(), count);
    if (read < 0)
        return {};
    // The file may have shrunk between the two walks.
    records.resize(static_cast<std::size_t>(read));
    return records;
}

// Both calls go through one demuxer, which keeps what the counting pass
// delivered so that the reading call does not demultiplex the file again.
std::vector<GPSRecord> ReadTsRecords(const char* path, std::int32_t* duration)
{
    const std::unique_ptr<TsDemuxer> demuxer = platform::CreateTsDemuxer();
    if (!demuxer)
        return {};
    const std::int32_t count = ReadTsGpsRecords(*demuxer, path, nullptr, 0, duration);
    if (count <= 0)
        return {};
    std::vector<GPSRecord> records;
    try {
        records.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return {};
    }
    const std::int32_t read = ReadTsGpsRecords(*demuxer, path, records.data(), count, duration);
    // The file may have changed between the two calls.
    records.resize(static_cast<std::size_t>(read > 0 ? read : 0));
    return records;
}

}  // namespace

RecordingTelemetry LoadRecordingTelemetry(const char* path, const char* name)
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
        result.timeline = RecordTimeline(path ? ReadTsRecords(path, &result.streamDuration) : std::vector<GPSRecord>{},
                                         KIND_TS);
        break;
    case KIND_OTHER:
        break;
    }
    return result;
}
