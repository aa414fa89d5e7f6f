/*
 * Checks which page builder each map provider gets, and how the frame's size is divided between
 * the web view and the page inside it.
 */
#include "map/page_builder.h"

#include <gtest/gtest.h>

#include "map/osm_script_builder.h"

TEST(MapPageBuilderTest, TheProviderChoosesTheBuilder)
{
    const auto osm = mapview::MakePageBuilder(mapview::MapProvider::OpenStreetMap);
    const auto google = mapview::MakePageBuilder(mapview::MapProvider::Google);
    ASSERT_TRUE(osm && google);
    EXPECT_NE(dynamic_cast<OsmScriptBuilder*>(osm.get()), nullptr);
    EXPECT_EQ(dynamic_cast<OsmScriptBuilder*>(google.get()), nullptr);
    osm->Build();
    google->Build();
    EXPECT_NE(osm->GetPage().find("leaflet/leaflet.js"), std::string::npos);
    EXPECT_EQ(google->GetPage().find("leaflet/leaflet.js"), std::string::npos);
}

TEST(MapViewSizeTest, WebViewAndPageInsideTheFrame)
{
    struct Case {
        int width, height, webViewY;
        mapview::MapViewSizes sizes;
        const char* why;
    };
    // The web view is 22 narrower than the frame and webViewY + 38 shorter, and the page loses 23
    // more in width: 490 by 330 at 57 gives 468 by 235, then 445 by 235. Only the page's size is
    // clamped, so the web view's height can be -55.
    const Case cases[] = {
        {490, 330, 57, {468, 235, 445, 235}, "the start-up size"},
        {800, 600, 57, {778, 505, 755, 505}, "larger"},
        {45, 95, 57, {23, 0, 1, 1}, "the page's view never below 1 by 1"},
        {30, 40, 57, {8, -55, 1, 1}, "smaller than the insets"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapview::SizeMapView(c.width, c.height, c.webViewY), c.sizes) << c.why;
}
