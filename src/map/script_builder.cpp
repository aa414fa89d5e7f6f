/*
 * Writes the Google map page as one string by joining fixed HTML and script pieces with the
 * current settings. The setters only store values, so a change reaches page_ at the next Build,
 * which starts from an empty string. The pieces depend on their order: kScript stops inside an
 * object literal, Build fills in and closes it, and kTail needs the map and icon_path set before
 * it. OsmScriptBuilder shares the stored values and IconPathStatement but has its own Build and
 * TrackScript.
 */
#include "map/script_builder.h"

#include "map/script_text.h"
#include "map/track_script.h"

namespace {

// The page's lines up to the maps script, between the script and the zoom,
// and after the base path; each ends in a line feed. Blanks are significant.
const char kHead[] =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" oncontextmenu=\"return false\" "
    "onselectstart=\"return false\" ondragstart=\"return false\" >\n"
    "\t<head>\n"
    "\t\t<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge,chrome=1\">        \n"
    "\t\t<style type=\"text/css\">\n"
    "\t\t\thtml { height: 100% }\n"
    "\t\t\tbody { height: 100%; margin: 0; padding: 0 }\n"
    "\t\t</style>\n"
    "\t\t<title>Google Maps</title>\n";

// move_pos skips a position when either coordinate is 0 and rounds the others to four decimals. It
// adds up the latitude and longitude differences from the last point but one: 0.0004 + 0.0005 =
// 0.0009 is under 0.001, so the new point replaces the last, while 0.02 empties the line first.
// mapOptions.center is updated with each accepted position because OpenGpsInfo shows it.
// resizeWindow does nothing here but must exist, since the application calls it by name.
const char kScript[] =
    "\t\t<script type=\"text/javascript\">\n"
    "\t\tvar map = null;\n"
    "\t\tvar marker = null;\n"
    "\t\tvar poly = null;\n"
    "\t\tvar text = null;\n"
    "\t\tvar mapOptions = null;\n"
    "\t\tvar icon_path;\n"
    "\t\tfunction OpenGpsInfo()\n"
    "\t\t{\n"
    "\t\t\ttext.setPosition(mapOptions.center);\n"
    "\t\t\ttext.setContent(\"gps: \" + mapOptions.center.toUrlValue());\n"
    "\t\t\ttext.open(map, marker);\n"
    "\t\t}\n"
    "\t\tfunction CloseGpsInfo()\n"
    "\t\t{\n"
    "\t\t\ttext.close();\n"
    "\t\t}\n"
    "\t\tfunction move_pos(lat, lng)\n"
    "\t\t{\n"
    "\t\t\tif (lng!=0 && lat!=0)\n"
    "\t\t\t{\n"
    "\t\t\t\tvar path = poly.getPath();\n"
    "\t\t\t\tmapOptions.center = new google.maps.LatLng(parseFloat(lat).toFixed(4), parseFloat(lng).toFixed(4));\n"
    "\t\t\t\tmap.panTo(mapOptions.center);\n"
    "\t\t\t\tmarker.setPosition(mapOptions.center);\n"
    "\t\t\t\tif(path.length > 1)\n"
    "\t\t\t\t{\n"
    "\t\t\t\t\tvar old_point = path.getAt(path.length-2);\n"
    "\t\t\t\t\tvar dis = Math.abs(lng-old_point.lng()) + Math.abs(lat-old_point.lat());\n"
    "\t\t\t\t\tif(dis > 0.01)\n"
    "\t\t\t\t\t{\n"
    "\t\t\t\t\t\twhile(path.length > 0) {path.pop();}\n"
    "\t\t\t\t\t}\n"
    "\t\t\t\t\telse if(dis < 0.001)\n"
    "\t\t\t\t\t{\n"
    "\t\t\t\t\t\tpath.pop();\n"
    "\t\t\t\t\t}\n"
    "\t\t\t\t}\n"
    "\t\t\t\tpath.push(mapOptions.center);\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t\tfunction resizeWindow(x, y)\n"
    "\t\t{\n"
    "\t\t}\n"
    "\t\tfunction load() {\n"
    "\t\t\tmapOptions = {\n";

// Still inside load(): marker and poly are null until these lines have run, so move_pos can only
// work after the page's load event.
const char kTail[] =
    "\t\t\tmarker = new google.maps.Marker({position: map.getCenter(), map: map, icon: icon_path, "
    "animation: google.maps.Animation.DROP});\n"
    "\t\t\tpoly = new google.maps.Polyline({strokeColor: '#0000FF', strokeOpacity: 0.5, strokeWeight: 4, map: map});\n"
    "\t\t\ttext = new google.maps.InfoWindow({maxWidth:300});\n"
    "\t\t\tgoogle.maps.event.addListener(marker, 'mouseover', OpenGpsInfo);\n"
    "\t\t\tgoogle.maps.event.addListener(marker, 'mouseout', CloseGpsInfo);\n"
    "\t\t}\n"
    "\t\t</script>\n"
    "\t</head>\n"
    "\t<body  scroll=\"no\" onload=\"load()\" onunload=\"GUnload()\">\n"
    "\t<div id=\"map_canvas\" style=\"width: 100% ; height: 100% \"></div>\n"
    "\t</body>\n"
    "</html>\n";

}  // namespace

ScriptBuilder::ScriptBuilder()
{
    page_.reserve(4096);
}

void ScriptBuilder::SetCenter(double latitude, double longitude)
{
    latitude_ = latitude;
    longitude_ = longitude;
}

void ScriptBuilder::SetBasePath(const std::string& folder)
{
    basePath_ = folder;
    for (char& c : basePath_)
        if (c == '\\')
            c = '/';
}

std::string ScriptBuilder::IconPathStatement() const
{
    // Escaped so that an apostrophe in the folder's name does not close the string. The slash is
    // added here, so the folder is expected without one at its end.
    return "icon_path = '" + mapview::EscapeForScriptString(basePath_) + "/skin/car.png';\n";
}

const std::string& ScriptBuilder::TrackScript() const
{
    return mapview::GoogleTrackScript();
}

void ScriptBuilder::Build()
{
    page_.clear();
    page_ += kHead;
    page_ += "\t\t<script src=\"";
    page_ += mapview::MapsScriptAddress(maps_);
    page_ += "\"></script>\n";
    page_ += kScript;
    page_ += "\t\t\tzoom: ";
    page_ += std::to_string(zoom_);
    page_ += ",\n";
    page_ += "\t\t\tcenter: new google.maps.LatLng(";
    page_ += mapview::FixedDegrees(latitude_);
    page_ += ", ";
    page_ += mapview::FixedDegrees(longitude_);
    page_ += "),\n";
    page_ += "\t\t\tmapTypeId: google.maps.MapTypeId.ROADMAP\n";
    page_ += "\t\t\t}\n";
    page_ += "\t\t\tmap = new google.maps.Map(document.getElementById(\"map_canvas\"), mapOptions);\n";
    page_ += IconPathStatement();
    page_ += kTail;
}
