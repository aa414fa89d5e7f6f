#include "playback/recording_telemetry.h"

#include <memory>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "repair/diagnose.h"
#include "telemetry/mp4_reader.h"
#include "telemetry/ts/demuxer_av.h"
#include "telemetry/ts_reader.h"

namespace {

// A reader's two calls: count with no buffer, then read into exactly that
// much room. `read(buffer, capacity, failedAt)` answers a count, or a
// negative or zero count when there is nothing to keep; a read error in
// either call counts, the first one's offset is kept.
template <typename Read>
std::vector<GPSRecord> CountThenRead(Read read, std::int64_t* readErrorAt, const std::atomic<bool>* cancel = nullptr)
{
    const std::int32_t count = read(nullptr, 0, readErrorAt);
    // A cancelled count is short: no second pass over the file for it.
    if (count <= 0 || (cancel && cancel->load()))
        return {};
    std::vector<GPSRecord> records;
    try {
        records.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return {};
    }
    std::int64_t failedAt = -1;
    const std::int32_t got = read(records.data(), count, &failedAt);
    if (*readErrorAt < 0)
        *readErrorAt = failedAt;
    // The file may have changed between the two calls.
    records.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return records;
}

std::vector<GPSRecord> ReadMp4Records(const char* path, std::int64_t* readErrorAt)
{
    return CountThenRead(
        [path](GPSRecord* buffer, std::int32_t capacity, std::int64_t* failedAt) {
            return ReadFramRecords(path, buffer, capacity, failedAt);
        },
        readErrorAt);
}

// Both calls go through one demuxer, which keeps what the counting pass
// delivered so that the reading call does not demultiplex the file again.
std::vector<GPSRecord> ReadTsRecords(const char* path, std::int32_t* duration, std::int64_t* readErrorAt,
                                     const std::atomic<bool>* cancel)
{
    const std::unique_ptr<TsDemuxer> demuxer = ts::CreateTsDemuxer();
    if (!demuxer)
        return {};
    demuxer->SetCancel(cancel);
    std::vector<GPSRecord> records = CountThenRead(
        [&](GPSRecord* buffer, std::int32_t capacity, std::int64_t* failedAt) {
            return ReadTsGpsRecords(*demuxer, path, buffer, capacity, duration, failedAt);
        },
        readErrorAt, cancel);
    // A duration told before the read failed is no length of what was read.
    if (*readErrorAt >= 0)
        *duration = 0;
    return records;
}

}  // namespace

bool IsRecordingFile(const char* path)
{
    platform::FileFacts facts;
    return path && platform::ProbeFile(path, &facts) == platform::FileKind::Regular && facts.size > 0;
}

RecordingTelemetry LoadRecordingTelemetry(const char* path, const char* name, const std::atomic<bool>* cancel)
{
    RecordingTelemetry result;
    result.kind = GetRecordingKind(name);
    if (result.kind == KIND_OTHER || !IsRecordingFile(path))
        return result;
    switch (result.kind) {
    case KIND_MP4: {
        // A read that fails tells nothing of the atom chain: the recording is
        // not refused for it, libVLC plays what it can read.
        std::int64_t failedAt = -1;
        if (LocateGPSText(path, &failedAt) < 0 && failedAt < 0) {
            // Only a refused file is looked at for the cut: a healthy one
            // costs nothing more.
            const repair::Diagnosis diagnosis = repair::Diagnose(std::string(path));
            result.cut = diagnosis.Cut();
            if (result.cut)
                result.damage = repair::DamageText(diagnosis);
            return result;
        }
        result.accepted = true;
        result.readErrorAt = failedAt;
        std::int64_t recordsFailedAt = -1;
        result.timeline = RecordTimeline(ReadMp4Records(path, &recordsFailedAt), KIND_MP4);
        if (result.readErrorAt < 0)
            result.readErrorAt = recordsFailedAt;
        break;
    }
    case KIND_TS:
        // Accepted whatever the reader finds: libVLC plays it regardless.
        result.accepted = true;
        result.timeline = RecordTimeline(ReadTsRecords(path, &result.streamDuration, &result.readErrorAt, cancel), KIND_TS);
        break;
    case KIND_OTHER:
        break;
    }
    return result;
}
