// The drive model on arbitrary records, and the page's pick address:
// - the records of a recording as a file may hold them: the track, its
//   figures and its simplification keep their promises (no negative
//   distance, no speed above the jump limit, every point a fix of the
//   records in their order, a cap held);
// - the same bytes as a name (its time) and as an address the page went to
//   (a pick is taken only in its own form, and reads back the same).
//
// Input: one byte of kind, one of cap, then 88-byte GPS records.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "drives/drive_model.h"
#include "fuzz_check.h"
#include "map/drive_track.h"

using fuzzing::Check;

namespace {

constexpr std::size_t kMaxRecords = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::int64_t nameTime = drives::NameTime(text);
    Check(nameTime >= -1);
    if (const auto pick = mapview::ParseTrackPick(text)) {
        Check(pick->recording >= 0 && pick->playMs >= 0);
        Check(mapview::ParseTrackPick(mapview::TrackPickUrl(*pick)) == pick);
    }
    if (size < 2)
        return 0;
    const RecordingKind kind = data[0] % 2 ? KIND_TS : KIND_MP4;
    const std::size_t cap = 2 + data[1];
    std::vector<GPSRecord> records(std::min((size - 2) / sizeof(GPSRecord), kMaxRecords));
    if (!records.empty())
        std::memcpy(records.data(), data + 2, records.size() * sizeof(GPSRecord));

    const drives::RecordingTrack track = drives::TrackOf(records, kind, static_cast<std::int64_t>(data[1]) * 1000);
    const drives::Figures& f = track.figures;
    Check(f.records == static_cast<int>(records.size()));
    Check(f.fixes >= 0 && f.fixes <= f.records);
    Check(track.points.size() <= static_cast<std::size_t>(f.fixes));
    Check(f.distanceM >= 0 && std::isfinite(f.distanceM));
    Check(f.countedS >= 0);
    Check(f.maxKmh >= 0 && f.maxKmh <= drives::kJumpKmh);
    Check(f.avgKmh >= 0 && f.avgKmh <= drives::kJumpKmh + 1e-9);
    int last = -1;
    for (const drives::TrackPoint& p : track.points) {
        Check(p.record > last && p.record < f.records);
        Check(records[static_cast<std::size_t>(p.record)].status == 'A');
        Check(std::fabs(p.latitude) <= 90 && std::fabs(p.longitude) <= 180);
        Check(p.playMs >= 0);
        Check(p.kmh == -1 || (p.kmh >= 0 && p.kmh <= drives::kJumpKmh));
        last = p.record;
    }

    const std::vector<drives::TrackPoint> kept = drives::SimplifyToAtMost(track.points, 3.0, cap);
    Check(kept.size() <= std::max(cap, std::size_t{2}) || kept.size() == track.points.size());
    if (!track.points.empty()) {
        Check(kept.front().record == track.points.front().record);
        Check(kept.back().record == track.points.back().record);
    }
    const std::vector<int> recordingOfPoint(track.points.size(), 0);
    const std::string json = mapview::TrackJson(mapview::TrackForPage(track.points, recordingOfPoint, cap), true);
    // Numbers and our own words only: nothing from the file ends a string.
    for (char c : json)
        Check(c != '\'' && c != '<' && c != '\\' && static_cast<unsigned char>(c) >= 0x20);

    drives::FolderRecording a, b;
    a.track = track;
    a.name = text;
    a.nameTime = nameTime;
    b = a;
    const std::vector<drives::Drive> split = drives::SplitIntoDrives({a, b, drives::FolderRecording{}});
    Check(!split.empty() && split.front().first == 0 && split.back().last == 2);
    for (std::size_t i = 1; i < split.size(); ++i)
        Check(split[i].first == split[i - 1].last + 1);
    return 0;
}
