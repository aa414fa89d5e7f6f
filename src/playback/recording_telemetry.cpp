#include "playback/recording_telemetry.h"

#include <new>
#include <vector>

#include "telemetry/mp4_reader.h"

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
        result.accepted = path != nullptr;
        result.timeline = RecordTimeline({}, KIND_TS);
        break;
    case KIND_OTHER:
        break;
    }
    return result;
}
