#pragma once
// The address under which the map page asks the viewer for a tile:
// "orvana-tile://Z/X/Y" (the web view module answers it from the tile
// service). Only that exact form names a tile.

#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr const char kTileScheme[] = "orvana-tile";
// The tile layer's template in the page.
inline constexpr const char kTileUriTemplate[] = "orvana-tile://{z}/{x}/{y}";

struct TileAddress {
    int z = 0, x = 0, y = 0;
};

// Decimal numbers without sign or leading zeros, zoom 0..22, column and row
// below 2^zoom; nothing before, between or after but the slashes. False
// for anything else.
inline bool ParseTileUri(std::string_view uri, TileAddress* address)
{
    constexpr std::string_view kPrefix = "orvana-tile://";
    if (uri.substr(0, kPrefix.size()) != kPrefix)
        return false;
    uri.remove_prefix(kPrefix.size());
    std::int64_t parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        std::size_t digits = 0;
        while (digits < uri.size() && uri[digits] >= '0' && uri[digits] <= '9')
            ++digits;
        if (digits == 0 || digits > 7 || (digits > 1 && uri[0] == '0'))
            return false;
        for (std::size_t d = 0; d < digits; ++d)
            parts[i] = parts[i] * 10 + (uri[d] - '0');
        uri.remove_prefix(digits);
        if (i < 2) {
            if (uri.empty() || uri[0] != '/')
                return false;
            uri.remove_prefix(1);
        }
    }
    if (!uri.empty() || parts[0] > 22)
        return false;
    const std::int64_t side = std::int64_t{1} << parts[0];
    if (parts[1] >= side || parts[2] >= side)
        return false;
    *address = {static_cast<int>(parts[0]), static_cast<int>(parts[1]), static_cast<int>(parts[2])};
    return true;
}

}  // namespace platform
