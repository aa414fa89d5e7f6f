#include "map/osm_script_builder.h"

#include "map/script_text.h"
#include "map/track_script.h"
#include "platform/tile_uri.h"

namespace {

// Leaflet and its style sheet come from the program folder, through the
// page's base address: nothing is fetched but the tiles.
const char kHead[] =
    "<!DOCTYPE html>\n"
    "<html oncontextmenu=\"return false\" onselectstart=\"return false\" ondragstart=\"return false\" >\n"
    "\t<head>\n"
    "\t\t<meta charset=\"utf-8\">\n"
    "\t\t<link rel=\"stylesheet\" href=\"leaflet/leaflet.css\">\n"
    "\t\t<style type=\"text/css\">\n"
    "\t\t\thtml { height: 100% }\n"
    "\t\t\tbody { height: 100%; margin: 0; padding: 0 }\n"
    "\t\t\t#map_canvas { background: #dddddd }\n"
    "\t\t\t.car img { position: absolute; left: 0; top: 0; transform: translate(-50%, -100%) }\n"
    "\t\t</style>\n"
    "\t\t<title>OpenStreetMap</title>\n"
    "\t\t<script src=\"leaflet/leaflet.js\"></script>\n";

// The path line follows the Google page's rule: a jump of more than 0.01
// degrees from the point before the last starts a new line, a step of less
// than 0.001 replaces the last point.
const char kScript[] =
    "\t\t<script type=\"text/javascript\">\n"
    "\t\tvar map = null;\n"
    "\t\tvar marker = null;\n"
    "\t\tvar poly = null;\n"
    "\t\tvar path = [];\n"
    "\t\tvar icon_path;\n"
    "\t\tvar tile_server;\n"
    "\t\tfunction UrlValue(position)\n"
    "\t\t{\n"
    "\t\t\treturn parseFloat(position.lat.toFixed(6)) + \",\" + parseFloat(position.lng.toFixed(6));\n"
    "\t\t}\n"
    "\t\tfunction GpsInfo()\n"
    "\t\t{\n"
    "\t\t\treturn \"gps: \" + UrlValue(marker.getLatLng());\n"
    "\t\t}\n"
    "\t\tfunction move_pos(lat, lng)\n"
    "\t\t{\n"
    "\t\t\tif (lng!=0 && lat!=0)\n"
    "\t\t\t{\n"
    "\t\t\t\tvar center = L.latLng(parseFloat(lat).toFixed(4), parseFloat(lng).toFixed(4));\n"
    "\t\t\t\tmap.panTo(center);\n"
    "\t\t\t\tmarker.setLatLng(center);\n"
    "\t\t\t\tif(path.length > 1)\n"
    "\t\t\t\t{\n"
    "\t\t\t\t\tvar old_point = path[path.length-2];\n"
    "\t\t\t\t\tvar dis = Math.abs(lng-old_point.lng) + Math.abs(lat-old_point.lat);\n"
    "\t\t\t\t\tif(dis > 0.01)\n"
    "\t\t\t\t\t{\n"
    "\t\t\t\t\t\tpath = [];\n"
    "\t\t\t\t\t}\n"
    "\t\t\t\t\telse if(dis < 0.001)\n"
    "\t\t\t\t\t{\n"
    "\t\t\t\t\t\tpath.pop();\n"
    "\t\t\t\t\t}\n"
    "\t\t\t\t}\n"
    "\t\t\t\tpath.push(center);\n"
    "\t\t\t\tpoly.setLatLngs(path);\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t\tfunction resizeWindow(x, y)\n"
    "\t\t{\n"
    "\t\t\tif (map)\n"
    "\t\t\t\tmap.invalidateSize(false);\n"
    "\t\t}\n"
    "\t\tfunction load() {\n";

// A tile that cannot be loaded leaves the background: an empty picture
// instead of the engine's broken-image sign.
const char kTail[] =
    "\t\t\tL.tileLayer(tile_server, {maxZoom: 19, errorTileUrl: "
    "'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', "
    "attribution: '&copy; <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap</a> contributors'})"
    ".addTo(map);\n"
    "\t\t\tvar car = document.createElement('img');\n"
    "\t\t\tcar.src = icon_path;\n"
    "\t\t\tmarker = L.marker(map.getCenter(), {icon: L.divIcon({html: car, className: 'car', iconSize: null}), "
    "keyboard: false}).addTo(map);\n"
    "\t\t\tmarker.bindTooltip(GpsInfo, {direction: 'top', offset: [0, -32]});\n"
    "\t\t\tcar.onload = function () { marker.getTooltip().options.offset = L.point(0, -car.naturalHeight); };\n"
    "\t\t\tpoly = L.polyline([], {color: '#0000FF', opacity: 0.5, weight: 4}).addTo(map);\n"
    "\t\t}\n"
    "\t\t</script>\n"
    "\t</head>\n"
    "\t<body  scroll=\"no\" onload=\"load()\">\n"
    "\t<div id=\"map_canvas\" style=\"width: 100% ; height: 100% \"></div>\n"
    "\t</body>\n"
    "</html>\n";

}  // namespace

const std::string& OsmScriptBuilder::TrackScript() const
{
    return mapview::OsmTrackScript();
}

void OsmScriptBuilder::Build()
{
    // Served tiles come from the viewer, which fetches from the tile server
    // itself. A template that was put in by hand still cannot leave its
    // string.
    const std::string tiles = servesTiles_ ? std::string(platform::kTileUriTemplate)
                                           : mapview::NormalizeTileServer(maps_.tileServer).value_or(mapview::kDefaultTileServer);
    page_.clear();
    page_ += kHead;
    page_ += kScript;
    page_ += IconPathStatement();
    page_ += "tile_server = '";
    page_ += mapview::EscapeForScriptString(tiles);
    page_ += "';\n";
    page_ += "\t\t\tmap = L.map(\"map_canvas\", {center: [";
    page_ += mapview::FixedDegrees(latitude_);
    page_ += ", ";
    page_ += mapview::FixedDegrees(longitude_);
    page_ += "], zoom: ";
    page_ += std::to_string(zoom_);
    page_ += "});\n";
    page_ += kTail;
}
