#pragma once
// PNG files made without a toolkit: screenshots read off the X server and
// the map tiles the fake tile server hands out.

#include <string>

namespace testsupport {

// An 8-bit RGB PNG of `width` x `height` from rows of packed r,g,b bytes
// (width * 3 bytes per row, top row first); empty when the sizes do not fit.
std::string EncodePngRgb(int width, int height, const std::string& rgb);

}  // namespace testsupport
