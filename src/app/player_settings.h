#pragma once
// The player's own settings: the unit of the speed read-out and graph. Read
// from the environment and the viewer's settings file (the one the maps
// settings come from), group "Player":
//
//     [Player]
//     SpeedUnit=mph
//
// ORVANA_SPEED_UNIT wins over the file; "kmh" (the default) or "mph".

#include <string>

#include "app/speed_rules.h"

namespace player {

// A missing or unreadable file counts as empty, silently; nothing is
// written back.
SpeedUnit LoadSpeedUnit(const std::string& path);
// The same from the user's settings file.
SpeedUnit LoadSpeedUnit();

}  // namespace player
