// TilesAlongPath: the slippy-map formula, the margin, steps between fixes,
// bad fixes and the bound on the count.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "tiles/tile_service.h"

namespace {

using tiles::TileKey;
using tiles::TilesAlongPath;
using Path = std::vector<std::pair<double, double>>;

// Latitude first, then longitude, in degrees.
const std::pair<double, double> kLondon{51.5074, -0.1278};
const std::pair<double, double> kParis{48.8566, 2.3522};

struct PathCase {
    const char* name;
    Path path;
    int minZoom, maxZoom, margin;
    std::vector<TileKey> tiles;  // in this order
};

TEST(TilesAlongPath, Cases)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Column for London at zoom 10: (-0.1278 + 180) / 360 x 1024 = 511.6, so 511. Longitude 180 at
    // zoom 3 would give column 8 and is held at 7. At zoom 10 a tile is about 0.35 degrees wide,
    // so the fixes at 0.001 and 0.999 fall into 512 and 514, and 513 is filled in between. London
    // to Paris at zoom 16 is 452 columns, and only the two ends are returned.
    const PathCase cases[] = {
        {"one fix", {kLondon}, 10, 10, 0, {{10, 511, 340}}},
        {"the next zoom halves", {kLondon}, 10, 11, 0, {{10, 511, 340}, {11, 1023, 681}}},
        {"the equator and the meridian", {{0.0, 0.0}}, 1, 1, 0, {{1, 1, 1}}},
        {"south-west", {{-33.8688, 151.2093}}, 12, 12, 0, {{12, 3768, 2457}}},
        {"beyond the north-east edges", {{89.9, 180.0}}, 3, 3, 0, {{3, 7, 0}}},
        {"beyond the south-west edges", {{-89.9, -180.0}}, 3, 3, 0, {{3, 0, 7}}},
        {"bad fixes left out", {{nan, 1.0}, {1.0, 200.0}, {95.0, 0.0}, kLondon}, 10, 10, 0, {{10, 511, 340}}},
        {"the tiles between two fixes", {{0.0, 0.001}, {0.0, 0.999}}, 10, 10, 0,
         {{10, 512, 512}, {10, 513, 512}, {10, 514, 512}}},
        {"a jump is not a road", {kLondon, kParis}, 16, 16, 0, {{16, 32744, 21792}, {16, 33196, 22546}}},
        {"none", {}, 10, 16, 1, {}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TileKey> got = TilesAlongPath(c.path, c.minZoom, c.maxZoom, c.margin);
        // Stops on a different count, so that the loop below cannot index past the expected tiles.
        ASSERT_EQ(got.size(), c.tiles.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i] == c.tiles[i]) << i << ": " << got[i].z << "/" << got[i].x << "/" << got[i].y;
    }
}

TEST(TilesAlongPath, TheMarginTakesTheNeighboursInsideTheWorld)
{
    // One tile on each side makes 3 x 3 = 9. At the world's corner, the neighbours to the west and
    // north do not exist, which leaves 2 x 2.
    const auto wide = TilesAlongPath({kLondon}, 10, 10, 1);
    const std::set<TileKey> got(wide.begin(), wide.end());
    EXPECT_EQ(got.size(), 9u);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            EXPECT_EQ(got.count({10, 511 + dx, 340 + dy}), 1u);
    // At the corner of the world only four are there.
    EXPECT_EQ(TilesAlongPath({{85.0, -180.0}}, 4, 4, 1).size(), 4u);
}

TEST(TilesAlongPath, ALongDriveIsBoundedAndTheHighZoomsGoFirst)
{
    // London to Paris in fixes a second apart at 100 km/h or so.
    Path drive;
    // 12001 fixes on a straight line in degrees, both ends included.
    for (int i = 0; i <= 12000; ++i) {
        const double t = i / 12000.0;
        drive.emplace_back(kLondon.first + (kParis.first - kLondon.first) * t,
                           kLondon.second + (kParis.second - kLondon.second) * t);
    }
    for (std::size_t most : {std::size_t{50}, std::size_t{600}, std::size_t{5000}}) {
        SCOPED_TRACE(most);
        const std::vector<TileKey> got = TilesAlongPath(drive, 10, 16, 1, most);
        EXPECT_LE(got.size(), most);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front().z, 10);
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end(),
                                   [](const TileKey& a, const TileKey& b) { return a.z < b.z; }));
        // Neighbouring fixes share most of their tiles and margins; a set of the same size shows
        // that none is listed twice.
        EXPECT_EQ(std::set<TileKey>(got.begin(), got.end()).size(), got.size());
        for (const TileKey& k : got)
            EXPECT_TRUE(tiles::IsValid(k));
        // Both ends are there at the coarsest zoom.
        EXPECT_TRUE(std::find(got.begin(), got.end(), TileKey{10, 511, 340}) != got.end());
        // Paris: (2.3522 + 180) / 360 x 1024 = 518.7. Finding it even with a bound of 50 shows
        // that the bound does not cut off the end of the road.
        EXPECT_TRUE(std::find(got.begin(), got.end(), TileKey{10, 518, 352}) != got.end());
    }
    // "Go first" in the test's name means dropped first: with 600 tiles allowed the list ends
    // before zoom 16.
    EXPECT_LT(TilesAlongPath(drive, 10, 16, 1, 600).back().z, 16);
}

}  // namespace
