#pragma once
// The maps values of a settings file, read from a stream: the loader hands
// it the user's file; the fuzz target hands it bytes in memory.

#include <wx/stream.h>

#include "map/maps_settings.h"

namespace mapview {

// The Maps group's Server, Key, Provider, TileServer, TrackBySpeed,
// TileStoreMB and Regions entries as written
// (no $VARIABLE expansion); an entry that is not there stays unset. A broken
// file gives what could be read of it. Nothing is logged (the key is a
// secret, and a broken file must not bring up an error box) and nothing is
// written back.
MapsSettingSource ReadMapsSettingSource(wxInputStream& stream);

}  // namespace mapview
