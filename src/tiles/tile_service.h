#pragma once
// Map tiles for the OpenStreetMap page, served by the viewer itself: from a
// region file the user keeps (read-only MBTiles), else from the tile store
// (an MBTiles cache below the user's cache folder, size-limited, least
// recently used out first), else fetched from the tile server under its
// usage policy and stored. Window-free; its own threads do all file and
// network work, so that nothing waits on a disk or a time-out in the GUI.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tiles {

// A tile as the page names it: zoom, column, row from the top (XYZ).
struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey& o) const { return z == o.z && x == o.x && y == o.y; }
    bool operator<(const TileKey& o) const { return z != o.z ? z < o.z : x != o.x ? x < o.x : y < o.y; }
};
// Whether the key names a tile of its zoom (0..22, 0 <= x, y < 2^z).
bool IsValid(const TileKey& key);
// MBTiles counts rows from the bottom (TMS).
int TmsRow(const TileKey& key);

struct Tile {
    std::string bytes;  // the picture as stored (PNG or JPEG)
    std::string mime;   // "image/png", "image/jpeg"
    // Unix seconds after which the server wants it fetched again; 0 when
    // it never said. A tile past its expiry is still drawn.
    std::int64_t expires = 0;
};

struct ServiceSettings {
    // The address template with {z}, {x}, {y} (the map's TileServer
    // setting, already checked); empty for no network at all.
    std::string tileServer;
    // The store's file ("~/.cache/orvana/tiles.mbtiles"); empty for none.
    std::string storePath;
    std::int64_t storeLimitBytes = 500LL * 1024 * 1024;
    // Region files, first one that has a tile wins.
    std::vector<std::string> regions;
    // Sent with every request ("orvana/1.2.3 (+https://…)").
    std::string userAgent;
    // At most this many requests to the server at a time.
    int connections = 2;
};

// An interface, so that the viewer reaches it only through the web view
// module that makes it (web_view_module.h): the store's and the network's
// libraries are loaded with the map's engine, not at the viewer's start.
class TileService {
public:
    virtual ~TileService() = default;

    // Answers on one of the service's threads, exactly once: the tile, or
    // false when it is nowhere (no region, not stored, and the server could
    // not be reached or refused it). Never blocks the caller. After the
    // service is destroyed nothing more is answered; requests still open
    // then are answered false first.
    using Answer = std::function<void(bool found, const Tile& tile)>;
    virtual void Request(const TileKey& key, Answer answer) = 0;

    // Stores every tile of `keys` that no region holds and the store does
    // not hold fresh, fetching under the policy; for "keep this drive".
    // Blocks the calling thread (a worker's); `progress(done, total)`
    // answers false to stop. False with `error` when the server could not
    // be reached (the tiles fetched until then stay).
    virtual bool Keep(const std::vector<TileKey>& keys, const std::function<bool(int done, int total)>& progress,
                      std::string* error) = 0;

    // The store's size in bytes.
    virtual std::int64_t StoreBytes() const = 0;
};

// The service over the settings: the store opened (a damaged one moved
// aside with one line on standard error, and made anew), the regions opened
// read-only (one that cannot be read is left out, with one line). Never
// null.
std::unique_ptr<TileService> MakeTileService(const ServiceSettings& settings);

// The tiles that show a path (latitude, longitude in decimal degrees) at
// zooms `minZoom`..`maxZoom`: those the path crosses and their neighbours
// within `marginTiles`, at most `most` in all (the highest zooms are thinned
// first when the path is long).
std::vector<TileKey> TilesAlongPath(const std::vector<std::pair<double, double>>& path, int minZoom = 10,
                                    int maxZoom = 16, int marginTiles = 1, std::size_t most = 600);

}  // namespace tiles
