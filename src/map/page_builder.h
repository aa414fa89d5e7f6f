#pragma once
// The map page's builder for the chosen provider, and the sizes the map
// window gives its web view and tells the page.

#include <memory>

#include "map/maps_settings.h"
#include "map/script_builder.h"

namespace mapview {

// The Google Maps page's builder, or the OpenStreetMap page's.
std::unique_ptr<ScriptBuilder> MakePageBuilder(MapProvider provider);

// The web view ends this far inside the frame's right and bottom edges...
constexpr int kWebViewRightInset = 22;
constexpr int kWebViewBottomInset = 38;
// ...and the page is told a view this much narrower and lower than the
// frame (at least 1 by 1).
constexpr int kPageWidthInset = 45;
constexpr int kPageHeightInset = 95;

struct MapViewSizes {
    int webWidth = 0, webHeight = 0;
    int pageWidth = 0, pageHeight = 0;
    bool operator==(const MapViewSizes& other) const
    {
        return webWidth == other.webWidth && webHeight == other.webHeight && pageWidth == other.pageWidth &&
               pageHeight == other.pageHeight;
    }
};
// For a frame `width` x `height` whose web view's top is at `webViewY`.
MapViewSizes SizeMapView(int width, int height, int webViewY);

}  // namespace mapview
