#include <string>
#include <vector>

#include "drives/folder_reader.h"
#include "playback/recording_telemetry.h"
#include "repair/diagnose.h"
#include "telemetry/byte_source.h"
#include "telemetry/mp4_reader.h"

namespace drives {

namespace {

// An MP4's records and length over one descriptor: the walks to "fram" and
// "mvhd" read atom headers, and the cache keeps the second walk off the
// file.
bool ReadMp4(const std::string& path, std::vector<GPSRecord>* records, std::int64_t* durationMs, bool* cut)
{
    // Opened without blocking and refused unless a regular file with a byte.
    FileByteSource file;
    if (!file.Open(path.c_str()))
        return false;
    CachedByteSource source(file);
    if (source.Size() <= 0)
        return false;
    const std::int32_t count = ReadFramRecords(source, nullptr, 0);
    if (count > 0) {
        records->resize(static_cast<std::size_t>(count));
        const std::int32_t got = ReadFramRecords(source, records->data(), count);
        records->resize(static_cast<std::size_t>(got > 0 ? got : 0));
    }
    *durationMs = ReadMovieDurationMs(source);
    // The top-level headers again, from the blocks the walks above read; a
    // read that failed tells nothing of a cut.
    *cut = repair::Diagnose(source).Cut() && source.FailedAt() < 0;
    return source.FailedAt() < 0;
}

}  // namespace

bool ReadFolderRecording(const std::string& folder, const std::string& name, FolderRecording* out,
                         const std::atomic<bool>* cancel)
{
    *out = FolderRecording{};
    out->name = name;
    out->nameTime = NameTime(name);
    const std::string path = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
    const RecordingKind kind = GetRecordingKind(name.c_str());
    if (kind == KIND_OTHER || (cancel && cancel->load()))
        return false;
    std::vector<GPSRecord> records;
    std::int64_t durationMs = 0;
    if (kind == KIND_MP4) {
        // What cannot be read whole is no figure of the recording.
        if (!ReadMp4(path, &records, &durationMs, &out->cut))
            return false;
    } else {
        RecordingTelemetry t = LoadRecordingTelemetry(path.c_str(), name.c_str(), cancel);
        if (!t.accepted || t.ReadFailed() || (cancel && cancel->load()))
            return false;
        records = t.timeline.Records();
        durationMs = t.streamDuration;
    }
    out->track = TrackOf(records, kind, durationMs > 0 ? durationMs : 0);
    out->read = true;
    return true;
}

}  // namespace drives
