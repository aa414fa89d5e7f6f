// The track functions' text for both map pages: what they define, and that
// the page's own functions and text stay as they are.

#include <string>

#include <gtest/gtest.h>

#include "map/drive_track.h"
#include "map/osm_script_builder.h"
#include "map/script_builder.h"
#include "map/track_script.h"

namespace {

TEST(TrackScript, EachPageGetsShowAndClearTrackAndNothingOfItsOwnIsRedefined)
{
    ScriptBuilder google;
    OsmScriptBuilder osm;
    const std::string* scripts[] = {&google.TrackScript(), &osm.TrackScript()};
    EXPECT_EQ(google.TrackScript(), mapview::GoogleTrackScript());
    EXPECT_EQ(osm.TrackScript(), mapview::OsmTrackScript());
    EXPECT_NE(google.TrackScript(), osm.TrackScript());
    EXPECT_NE(google.TrackScript().find("google.maps.Polyline"), std::string::npos);
    EXPECT_NE(osm.TrackScript().find("L.polyline"), std::string::npos);
    for (const std::string* script : scripts) {
        EXPECT_NE(script->find("\t\tfunction show_track(json)\n"), std::string::npos);
        EXPECT_NE(script->find("\t\tfunction clear_track()\n"), std::string::npos);
        for (const char* own : {"function move_pos", "function resizeWindow", "function load", "var map", "var poly",
                                "var marker"})
            EXPECT_EQ(script->find(own), std::string::npos) << own;
        // The address the page reports with is the one the window takes.
        EXPECT_NE(script->find("'orvana-track:pick?recording=' + "), std::string::npos);
        EXPECT_NE(script->find("'&ms=' +"), std::string::npos);
        EXPECT_TRUE(mapview::ParseTrackPick("orvana-track:pick?recording=0&ms=0").has_value());
        // Safe to put into a script element one day, as the page's own is.
        EXPECT_EQ(script->find("</"), std::string::npos);
        EXPECT_EQ(script->find("<!--"), std::string::npos);
        EXPECT_EQ(script->find('\r'), std::string::npos);
        EXPECT_EQ(script->back(), '\n');
    }
}

TEST(TrackScript, ThePageTextItselfHasNoTrack)
{
    ScriptBuilder google;
    OsmScriptBuilder osm;
    google.Build();
    osm.Build();
    EXPECT_EQ(google.GetPage().find("show_track"), std::string::npos);
    EXPECT_EQ(osm.GetPage().find("show_track"), std::string::npos);
}

}  // namespace
