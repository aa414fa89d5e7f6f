#include "map/track_script.h"

namespace mapview {

namespace {

// Both pages: reading the text, the colours, the runs of one colour, the
// nearest point to a click and the legend. Colours are checked before they
// go into a style; a point that is no number is left out.
const char kCommon[] =
    "\t\tvar track_points = [];\n"
    "\t\tvar track_lines = [];\n"
    "\t\tvar track_hit = null;\n"
    "\t\tvar track_legend = null;\n"
    "\t\tfunction track_is_colour(c) { return typeof c === 'string' && /^#[0-9a-fA-F]{6}$/.test(c); }\n"
    "\t\tfunction track_parse(json)\n"
    "\t\t{\n"
    "\t\t\tvar t = null;\n"
    "\t\t\ttry { t = JSON.parse(json); } catch (e) { return null; }\n"
    "\t\t\tif (!t || !Array.isArray(t.points) || !Array.isArray(t.bands)) return null;\n"
    "\t\t\tif (!track_is_colour(t.none) || !track_is_colour(t.plain)) return null;\n"
    "\t\t\tfor (var i = 0; i < t.bands.length; i++)\n"
    "\t\t\t\tif (!Array.isArray(t.bands[i]) || !track_is_colour(t.bands[i][1]) ||\n"
    "\t\t\t\t    !(t.bands[i][0] === null || typeof t.bands[i][0] === 'number')) return null;\n"
    "\t\t\tt.points = t.points.filter(function (p) {\n"
    "\t\t\t\treturn Array.isArray(p) && p.length >= 5 && typeof p[0] === 'number' && typeof p[1] === 'number' &&\n"
    "\t\t\t\t\tisFinite(p[0]) && isFinite(p[1]) && Math.abs(p[0]) <= 90 && Math.abs(p[1]) <= 180;\n"
    "\t\t\t});\n"
    "\t\t\treturn t;\n"
    "\t\t}\n"
    "\t\tfunction track_colour(t, kmh)\n"
    "\t\t{\n"
    "\t\t\tif (!t.bySpeed) return t.plain;\n"
    "\t\t\tif (!(kmh >= 0)) return t.none;\n"
    "\t\t\tfor (var i = 0; i < t.bands.length; i++)\n"
    "\t\t\t\tif (t.bands[i][0] === null || kmh < t.bands[i][0]) return t.bands[i][1];\n"
    "\t\t\treturn t.none;\n"
    "\t\t}\n"
    // A stretch takes the colour of the point it ends at (its speed is the
    // speed over the stretch); neighbouring runs share their end point.
    "\t\tfunction track_runs(t)\n"
    "\t\t{\n"
    "\t\t\tvar runs = [], run = null, pts = t.points;\n"
    "\t\t\tfor (var i = 1; i < pts.length; i++) {\n"
    "\t\t\t\tvar c = track_colour(t, pts[i][2]);\n"
    "\t\t\t\tif (!run || run.colour !== c) {\n"
    "\t\t\t\t\trun = {colour: c, points: [pts[i - 1]]};\n"
    "\t\t\t\t\truns.push(run);\n"
    "\t\t\t\t}\n"
    "\t\t\t\trun.points.push(pts[i]);\n"
    "\t\t\t}\n"
    "\t\t\treturn runs;\n"
    "\t\t}\n"
    // Nearest on a plane through the click: the map's projection is true
    // to shape nearby, so this is the nearest on the screen too.
    "\t\tfunction track_pick(lat, lng)\n"
    "\t\t{\n"
    "\t\t\tvar best = -1, bestD = Infinity, k = Math.cos(lat * Math.PI / 180);\n"
    "\t\t\tfor (var i = 0; i < track_points.length; i++) {\n"
    "\t\t\t\tvar dx = (track_points[i][1] - lng) * k, dy = track_points[i][0] - lat;\n"
    "\t\t\t\tvar d = dx * dx + dy * dy;\n"
    "\t\t\t\tif (d < bestD) { bestD = d; best = i; }\n"
    "\t\t\t}\n"
    "\t\t\tif (best < 0) return;\n"
    "\t\t\tvar p = track_points[best];\n"
    "\t\t\twindow.location.href = 'orvana-track:pick?recording=' + Math.max(0, Math.floor(p[3])) + '&ms=' +\n"
    "\t\t\t\tMath.max(0, Math.floor(p[4]));\n"
    "\t\t}\n"
    "\t\tfunction track_show_legend(t)\n"
    "\t\t{\n"
    "\t\t\tif (!t.bySpeed) return;\n"
    "\t\t\tvar div = document.createElement('div');\n"
    "\t\t\tdiv.id = 'track_legend';\n"
    "\t\t\tdiv.style.cssText = 'position:absolute;left:8px;bottom:24px;z-index:1000;pointer-events:none;' +\n"
    "\t\t\t\t'background:rgba(255,255,255,0.85);padding:2px 6px;border-radius:3px;font:11px sans-serif;color:#333';\n"
    "\t\t\tvar from = 0;\n"
    "\t\t\tfor (var i = 0; i < t.bands.length; i++) {\n"
    "\t\t\t\tvar row = document.createElement('div');\n"
    "\t\t\t\tvar swatch = document.createElement('span');\n"
    "\t\t\t\tswatch.style.cssText = 'display:inline-block;width:14px;height:4px;margin-right:4px;' +\n"
    "\t\t\t\t\t'vertical-align:middle;background:' + t.bands[i][1];\n"
    "\t\t\t\trow.appendChild(swatch);\n"
    "\t\t\t\tvar to = t.bands[i][0];\n"
    "\t\t\t\trow.appendChild(document.createTextNode(to === null ? '\\u2265 ' + from + ' km/h' :\n"
    "\t\t\t\t\tfrom + '\\u2013' + to + ' km/h'));\n"
    "\t\t\t\tdiv.appendChild(row);\n"
    "\t\t\t\tfrom = to;\n"
    "\t\t\t}\n"
    "\t\t\tdocument.body.appendChild(div);\n"
    "\t\t\ttrack_legend = div;\n"
    "\t\t}\n"
    "\t\tfunction track_remove_legend()\n"
    "\t\t{\n"
    "\t\t\tif (track_legend && track_legend.parentNode) track_legend.parentNode.removeChild(track_legend);\n"
    "\t\t\ttrack_legend = null;\n"
    "\t\t}\n";

// The track is thinner and paler than the driven path (4 wide, half
// opaque); a line as wide as a finger's slip and fully transparent lies on
// it and takes the clicks.
const char kGoogle[] =
    "\t\tfunction track_path(points)\n"
    "\t\t{\n"
    "\t\t\treturn points.map(function (p) { return new google.maps.LatLng(p[0], p[1]); });\n"
    "\t\t}\n"
    "\t\tfunction clear_track()\n"
    "\t\t{\n"
    "\t\t\tfor (var i = 0; i < track_lines.length; i++) track_lines[i].setMap(null);\n"
    "\t\t\ttrack_lines = [];\n"
    "\t\t\tif (track_hit) { google.maps.event.clearListeners(track_hit, 'click'); track_hit.setMap(null); }\n"
    "\t\t\ttrack_hit = null;\n"
    "\t\t\ttrack_remove_legend();\n"
    "\t\t\ttrack_points = [];\n"
    "\t\t}\n"
    "\t\tfunction show_track(json)\n"
    "\t\t{\n"
    "\t\t\tclear_track();\n"
    "\t\t\tvar t = track_parse(json);\n"
    "\t\t\tif (!t || !map) return;\n"
    "\t\t\ttrack_points = t.points;\n"
    "\t\t\tvar runs = track_runs(t);\n"
    "\t\t\tfor (var i = 0; i < runs.length; i++)\n"
    "\t\t\t\ttrack_lines.push(new google.maps.Polyline({path: track_path(runs[i].points), strokeColor: runs[i].colour,\n"
    "\t\t\t\t\tstrokeOpacity: 0.45, strokeWeight: 3, clickable: false, zIndex: 0, map: map}));\n"
    "\t\t\tif (t.points.length > 1) {\n"
    "\t\t\t\ttrack_hit = new google.maps.Polyline({path: track_path(t.points), strokeColor: '#000000',\n"
    "\t\t\t\t\tstrokeOpacity: 0, strokeWeight: 16, clickable: true, zIndex: 1, map: map});\n"
    "\t\t\t\tgoogle.maps.event.addListener(track_hit, 'click', function (e) {\n"
    "\t\t\t\t\tif (e && e.latLng) track_pick(e.latLng.lat(), e.latLng.lng());\n"
    "\t\t\t\t});\n"
    "\t\t\t}\n"
    "\t\t\ttrack_show_legend(t);\n"
    "\t\t}\n";

const char kOsm[] =
    "\t\tfunction track_path(points)\n"
    "\t\t{\n"
    "\t\t\treturn points.map(function (p) { return [p[0], p[1]]; });\n"
    "\t\t}\n"
    "\t\tfunction clear_track()\n"
    "\t\t{\n"
    "\t\t\tfor (var i = 0; i < track_lines.length; i++) track_lines[i].remove();\n"
    "\t\t\ttrack_lines = [];\n"
    "\t\t\tif (track_hit) track_hit.remove();\n"
    "\t\t\ttrack_hit = null;\n"
    "\t\t\ttrack_remove_legend();\n"
    "\t\t\ttrack_points = [];\n"
    "\t\t}\n"
    "\t\tfunction show_track(json)\n"
    "\t\t{\n"
    "\t\t\tclear_track();\n"
    "\t\t\tvar t = track_parse(json);\n"
    "\t\t\tif (!t || !map) return;\n"
    "\t\t\ttrack_points = t.points;\n"
    "\t\t\tvar runs = track_runs(t);\n"
    "\t\t\tfor (var i = 0; i < runs.length; i++)\n"
    "\t\t\t\ttrack_lines.push(L.polyline(track_path(runs[i].points), {color: runs[i].colour, opacity: 0.45,\n"
    "\t\t\t\t\tweight: 3, interactive: false}).addTo(map));\n"
    "\t\t\tif (t.points.length > 1) {\n"
    "\t\t\t\ttrack_hit = L.polyline(track_path(t.points), {color: '#000000', opacity: 0, weight: 16,\n"
    "\t\t\t\t\tinteractive: true}).addTo(map);\n"
    "\t\t\t\ttrack_hit.on('click', function (e) { track_pick(e.latlng.lat, e.latlng.lng); });\n"
    "\t\t\t}\n"
    // The driven path is drawn over the track; the transparent line over
    // both, so that a click on the path also picks.
    "\t\t\tif (poly) poly.bringToFront();\n"
    "\t\t\tif (track_hit) track_hit.bringToFront();\n"
    "\t\t\ttrack_show_legend(t);\n"
    "\t\t}\n";

}  // namespace

const std::string& GoogleTrackScript()
{
    static const std::string script = std::string(kCommon) + kGoogle;
    return script;
}

const std::string& OsmTrackScript()
{
    static const std::string script = std::string(kCommon) + kOsm;
    return script;
}

}  // namespace mapview
