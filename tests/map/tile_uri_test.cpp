// The addresses the map page asks for tiles at: only the exact form names a
// tile, and only a tile of its zoom.

#include <string>

#include <gtest/gtest.h>

#include "platform/tile_uri.h"

namespace {

TEST(TileUri, TakesExactlyTheTilesOfTheirZoom)
{
    struct Case {
        const char* uri;
        bool taken;
        int z, x, y;
    };
    const Case cases[] = {
        {"orvana-tile://0/0/0", true, 0, 0, 0},
        {"orvana-tile://13/6543/3870", true, 13, 6543, 3870},
        {"orvana-tile://22/4194303/4194303", true, 22, 4194303, 4194303},
        {"orvana-tile://1/1/1", true, 1, 1, 1},
        // Outside the zoom's tiles.
        {"orvana-tile://1/2/0", false, 0, 0, 0},
        {"orvana-tile://0/0/1", false, 0, 0, 0},
        {"orvana-tile://23/0/0", false, 0, 0, 0},
        {"orvana-tile://22/4194304/0", false, 0, 0, 0},
        // Not the form.
        {"orvana-tile://13/6543", false, 0, 0, 0},
        {"orvana-tile://13/6543/3870/", false, 0, 0, 0},
        {"orvana-tile://13/6543/3870.png", false, 0, 0, 0},
        {"orvana-tile://13/6543/3870?x=1", false, 0, 0, 0},
        {"orvana-tile://13//3870", false, 0, 0, 0},
        {"orvana-tile:///13/6543/3870", false, 0, 0, 0},
        {"orvana-tile://013/6543/3870", false, 0, 0, 0},
        {"orvana-tile://+1/0/0", false, 0, 0, 0},
        {"orvana-tile://-1/0/0", false, 0, 0, 0},
        {"orvana-tile://1/0/ 0", false, 0, 0, 0},
        {"orvana-tile://99999999999999999999/0/0", false, 0, 0, 0},
        {"ORVANA-TILE://1/0/0", false, 0, 0, 0},
        {"orvana-tile:1/0/0", false, 0, 0, 0},
        {"http://1/0/0", false, 0, 0, 0},
        {"orvana-tile://", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        platform::TileAddress address{-1, -1, -1};
        EXPECT_EQ(platform::ParseTileUri(c.uri, &address), c.taken);
        if (c.taken) {
            EXPECT_EQ(address.z, c.z);
            EXPECT_EQ(address.x, c.x);
            EXPECT_EQ(address.y, c.y);
        } else {
            EXPECT_EQ(address.z, -1) << "touched on refusal";
        }
    }
    // A zero byte inside is no end of the address.
    EXPECT_FALSE(platform::ParseTileUri(std::string("orvana-tile://1/0/0\0x", 21), nullptr));
}

}  // namespace
