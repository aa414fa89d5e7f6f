#pragma once
// The map page: one HTML document with its script, generated in memory and
// loaded once into the map window's web view; afterwards the application
// only calls its script functions (move_pos, resizeWindow). This builder
// makes the Google Maps page; OsmScriptBuilder makes the OpenStreetMap page
// from the same values.

#include <string>

#include "map/maps_settings.h"

class ScriptBuilder {
public:
    ScriptBuilder();
    virtual ~ScriptBuilder() = default;

    void SetZoom(int zoom) { zoom_ = zoom; }
    // Decimal degrees, north and east positive.
    void SetCenter(double latitude, double longitude);
    // The program folder; backslashes become forward slashes.
    void SetBasePath(const std::string& folder);
    void SetMapsSettings(const mapview::MapsSettings& settings) { maps_ = settings; }
    // Whether the viewer answers the page's tile requests itself (the map
    // window has a tile service); the Google page has no tiles of ours.
    void SetServesTiles(bool serves) { servesTiles_ = serves; }

    // Regenerates the page from the current values.
    virtual void Build();
    const std::string& GetPage() const { return page_; }
    // The track functions (show_track, clear_track) for this page's map,
    // run into the page once it has loaded (track_script.h).
    virtual const std::string& TrackScript() const;

    int GetZoom() const { return zoom_; }
    const std::string& GetBasePath() const { return basePath_; }

protected:
    // The line that sets the car icon's path, the program folder's text
    // kept inside its string.
    std::string IconPathStatement() const;

    int zoom_ = 13;
    double latitude_ = 0.0;
    double longitude_ = 0.0;
    std::string page_;
    std::string basePath_;
    mapview::MapsSettings maps_;
    bool servesTiles_ = false;
};
