#pragma once
// What the player keeps for the speed read-out and graph of the playing
// recording: its track, and what it was computed from.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/speed_rules.h"
#include "drives/drive_model.h"
#include "playback/recording_telemetry.h"

struct PlayerSpeedTrack {
    player::SpeedUnit unit = player::SpeedUnit::Kmh;
    std::vector<drives::TrackPoint> points;
    // The telemetry snapshot and length the points were computed from: a
    // transport stream's records and duration arrive in a later snapshot.
    std::shared_ptr<const RecordingTelemetry> telemetry;
    std::int64_t durationMs = -1;
};
