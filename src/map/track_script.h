#pragma once
// The map pages' track functions, beside move_pos and resizeWindow:
//   show_track(json)  draws the drive's whole track (TrackJson's text) under
//                     the driven path, thinner and paler, coloured by speed
//                     with a legend in the map's lower left corner when the
//                     text asks for it; a click on it (or within a few
//                     pixels) sends the page to TrackPickUrl of the nearest
//                     point, which the map window takes and keeps the page;
//   clear_track()     removes it.
// Run into the loaded page (the page's own text stays as it is), once per
// load, before the track is shown.

#include <string>

namespace mapview {

// For the Google Maps page and for the OpenStreetMap (Leaflet) page.
const std::string& GoogleTrackScript();
const std::string& OsmTrackScript();

}  // namespace mapview
