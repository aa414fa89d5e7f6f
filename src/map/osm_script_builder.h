#pragma once
// The OpenStreetMap map page: the same values and the same script functions
// as the Google Maps page (move_pos, resizeWindow), drawn with Leaflet from
// the program folder's "leaflet" folder and tiles from the tile server
// setting, or from the viewer's own tile service (orvana-tile://) when the
// map window serves them. It needs no key.

#include "map/script_builder.h"

class OsmScriptBuilder : public ScriptBuilder {
public:
    void Build() override;
    const std::string& TrackScript() const override;
};
