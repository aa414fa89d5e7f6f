#include <algorithm>
#include <cmath>
#include <set>

#include "tiles/tile_service.h"

namespace tiles {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The Web Mercator square ends here.
constexpr double kMaxLatitude = 85.0511287798;
// Steps longer than this many tiles are a jump (a bad fix), not a road:
// only their ends count.
constexpr double kLongestStepTiles = 64.0;

struct Point {
    double x, y;  // in tiles of the zoom, fractional
};

Point Project(double lat, double lon, int z)
{
    const double n = std::ldexp(1.0, z);
    lat = std::clamp(lat, -kMaxLatitude, kMaxLatitude);
    const double rad = lat * kPi / 180.0;
    return {(lon + 180.0) / 360.0 * n, (1.0 - std::log(std::tan(rad) + 1.0 / std::cos(rad)) / kPi) / 2.0 * n};
}

TileKey KeyAt(const Point& p, int z)
{
    const int last = (1 << z) - 1;
    return {z, std::clamp(static_cast<int>(std::floor(p.x)), 0, last),
            std::clamp(static_cast<int>(std::floor(p.y)), 0, last)};
}

// The tiles the path crosses at zoom z, in the path's order.
std::vector<TileKey> Crossed(const std::vector<std::pair<double, double>>& path, int z)
{
    std::vector<TileKey> out;
    std::set<TileKey> seen;
    auto add = [&](const Point& p) {
        const TileKey key = KeyAt(p, z);
        if (seen.insert(key).second)
            out.push_back(key);
    };
    bool havePrevious = false;
    Point previous{};
    for (const auto& [lat, lon] : path) {
        if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90.0 || std::fabs(lon) > 180.0)
            continue;
        const Point p = Project(lat, lon, z);
        if (havePrevious) {
            const double span = std::max(std::fabs(p.x - previous.x), std::fabs(p.y - previous.y));
            if (span <= kLongestStepTiles) {
                // Steps of a quarter tile: no tile on the way is skipped
                // but for corners the margin covers.
                const int steps = static_cast<int>(std::ceil(span * 4.0));
                for (int i = 1; i < steps; ++i) {
                    const double t = static_cast<double>(i) / steps;
                    add({previous.x + (p.x - previous.x) * t, previous.y + (p.y - previous.y) * t});
                }
            }
        }
        add(p);
        previous = p;
        havePrevious = true;
    }
    return out;
}

std::vector<TileKey> WithMargin(const std::vector<TileKey>& crossed, int margin)
{
    std::vector<TileKey> out;
    std::set<TileKey> seen;
    for (const TileKey& c : crossed) {
        for (int dy = -margin; dy <= margin; ++dy) {
            for (int dx = -margin; dx <= margin; ++dx) {
                const TileKey key{c.z, c.x + dx, c.y + dy};
                if (IsValid(key) && seen.insert(key).second)
                    out.push_back(key);
            }
        }
    }
    return out;
}

}  // namespace

std::vector<TileKey> TilesAlongPath(const std::vector<std::pair<double, double>>& path, int minZoom, int maxZoom,
                                    int marginTiles, std::size_t most)
{
    minZoom = std::clamp(minZoom, 0, 22);
    maxZoom = std::clamp(maxZoom, minZoom, 22);
    marginTiles = std::clamp(marginTiles, 0, 4);
    std::vector<TileKey> out;
    // Coarse zooms first, each whole: with its margin when that fits, else
    // the crossed tiles alone; a zoom that does not fit ends the list.
    for (int z = minZoom; z <= maxZoom; ++z) {
        const std::vector<TileKey> crossed = Crossed(path, z);
        if (crossed.empty())
            break;
        const std::vector<TileKey> wide = WithMargin(crossed, marginTiles);
        const std::size_t room = most - std::min(most, out.size());
        if (wide.size() <= room) {
            out.insert(out.end(), wide.begin(), wide.end());
        } else if (crossed.size() <= room) {
            out.insert(out.end(), crossed.begin(), crossed.end());
            break;
        } else {
            // Too long even for the coarsest: tiles spread evenly along it.
            if (out.empty() && room > 0)
                for (std::size_t i = 0; i < room; ++i)
                    out.push_back(crossed[i * crossed.size() / room]);
            break;
        }
    }
    return out;
}

}  // namespace tiles
