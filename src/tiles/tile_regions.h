#pragma once
// Region files: MBTiles the user keeps (made with other tools), opened
// read-only. The first region that holds a tile answers it; its pictures
// (PNG or JPEG) are told from their bytes, whatever the metadata says.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tiles/tile_service.h"

struct sqlite3;

namespace tiles {

class TileRegions {
public:
    // Opens each file read-only (as immutable when it is a regular file, so
    // that no journal is looked for or made beside it). A file that cannot
    // be opened or holds no MBTiles tiles table is left out with one line
    // on standard error.
    explicit TileRegions(const std::vector<std::string>& paths);
    ~TileRegions();
    TileRegions(const TileRegions&) = delete;
    TileRegions& operator=(const TileRegions&) = delete;

    // The tile from the first region that holds it as a picture.
    bool Get(const TileKey& key, Tile* tile);
    // How many regions were opened.
    std::size_t Count() const { return regions_.size(); }

private:
    struct Region {
        std::string path;
        sqlite3* db = nullptr;
    };
    std::mutex mutex_;
    std::vector<Region> regions_;
};

}  // namespace tiles
