#pragma once
// The evidence package's report: one self-contained HTML page that prints
// on A4 (no script, nothing from outside but the package's own stills),
// with the path drawn as inline SVG from the positions themselves.
// Window-free.

#include <cstdint>
#include <string>
#include <vector>

#include "drives/drive_model.h"
#include "export/gps_formats.h"

namespace exporting {

struct ReportRecording {
    std::string name;  // the file name in recordings/
    std::int64_t size = 0;
    std::string sha256;  // 64 hex digits
    // False when its telemetry could not be read: no track then.
    bool read = false;
    drives::RecordingTrack track;
    // The camera's local time in the name (drives::NameTime), -1 without.
    std::int64_t nameTime = -1;
};

struct ReportContent {
    std::string title;   // the package's name
    std::string madeAt;  // "2024-05-01 15:31:10 +0200"
    std::vector<ReportRecording> recordings;
    // The recordings taken as one drive.
    drives::Figures figures;
    // The clip, relative to the package ("clip/NAME_clip_0001.MP4"), empty
    // for none, with its length.
    std::string clip;
    std::int64_t clipDurationMs = 0;
    // The fixes of the span: the clip's when there is one, else all of them.
    std::vector<drives::TrackPoint> span;
    // Relative to the package ("stills/NAME.PNG").
    std::vector<std::string> stills;
    std::vector<ExportMark> marks;
};

std::string ReportHtml(const ReportContent& content);

// The path of the segments (each a polyline) in an SVG of `width` x
// `height` pixels: equirectangular, the longitude scaled by the cosine of
// the middle latitude, north up, start and end marked, a scale bar. A
// picture that says so when there is no fix.
std::string PathSvg(const std::vector<std::vector<drives::TrackPoint>>& segments, int width, int height);

// The camera's clock against the satellites': the local time in the name
// minus the GPS time at play time 0 (the first fix's time less its play
// time). False when the recording lacks either.
bool ClockOffset(const ReportRecording& recording, std::int64_t* seconds);
// "+07:00:02", "-00:30:00", "+00:00:00".
std::string OffsetText(std::int64_t seconds);

}  // namespace exporting
