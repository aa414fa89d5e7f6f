/*
 * Picks the page builder for a provider, and derives the web view's and the page's sizes from the
 * frame by fixed insets.
 */
#include "map/page_builder.h"

#include "map/osm_script_builder.h"

namespace mapview {

std::unique_ptr<ScriptBuilder> MakePageBuilder(MapProvider provider)
{
    if (provider == MapProvider::OpenStreetMap)
        return std::make_unique<OsmScriptBuilder>();
    return std::make_unique<ScriptBuilder>();
}

MapViewSizes SizeMapView(int width, int height, int webViewY)
{
    MapViewSizes sizes;
    sizes.webWidth = width - kWebViewRightInset;
    sizes.webHeight = height - webViewY - kWebViewBottomInset;
    // A frame 40 wide would leave 40 - 45 = -5, so the page is told 1.
    sizes.pageWidth = width - kPageWidthInset > 0 ? width - kPageWidthInset : 1;
    sizes.pageHeight = height - kPageHeightInset > 0 ? height - kPageHeightInset : 1;
    return sizes;
}

}  // namespace mapview
