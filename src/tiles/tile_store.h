#pragma once
// The tile store: an MBTiles 1.3 file (metadata, tiles in TMS rows) that
// also keeps, in a table of its own, each tile's expiry, size and last use.
// The limit counts the data: the sum of the stored tiles' bytes. Least
// recently used tiles go first once the sum passes the limit (down to 90 %
// of it, so that not every store evicts), and the freed pages are given
// back to the file system (incremental vacuum, WAL checkpoint) by
// Maintain(). Reads never write: last uses are kept in memory and written
// in one transaction by FlushLastUse(). WAL journal and a busy time-out, so
// two viewers can share one file.
//
// Thread-safe: reads and writes use separate connections, so a read does
// not wait behind an eviction.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <map>

#include "tiles/tile_service.h"

struct sqlite3;

namespace tiles {

// "image/png", "image/jpeg" from a picture's first bytes; empty for
// anything else.
std::string PictureMime(const std::string& bytes);

class TileStore {
public:
    // Opens the store at `path` or makes it (and its folder). A file there
    // that is no SQLite database, or a damaged one, is moved aside to
    // "PATH.damaged-<unix time>" with one line on standard error, and a new
    // store made. Null when none can be made (no folder, no rights).
    static std::unique_ptr<TileStore> Open(const std::string& path, std::int64_t limitBytes);
    // Writes the last uses and the bounds, checkpoints.
    ~TileStore();
    TileStore(const TileStore&) = delete;
    TileStore& operator=(const TileStore&) = delete;

    // The stored tile (its last use noted in memory); false when it is not
    // there or cannot be read.
    bool Get(const TileKey& key, Tile* tile);
    // Stores or replaces a tile (`expires`: Unix seconds), then evicts the
    // least recently used while the data passes the limit. False when it
    // could not be written.
    bool Put(const TileKey& key, const std::string& bytes, std::int64_t expires);
    // Writes the last uses noted since the last flush, in one transaction.
    bool FlushLastUse();
    // Writes the last uses, gives freed pages back (incremental vacuum) and
    // checkpoints the journal into the file, so that the file shrinks.
    bool Maintain();
    // Writes minzoom, maxzoom and bounds (of the lowest zoom held) to the
    // metadata from the tiles held; GDAL and other readers need them.
    bool WriteBounds();

    // The sum of the stored tiles' bytes (what the limit counts).
    std::int64_t DataBytes();
    // The file's pages in use: page_count * page_size.
    std::int64_t FileBytes();
    std::int64_t LimitBytes() const { return limit_; }
    const std::string& Path() const { return path_; }

private:
    TileStore(std::string path, std::int64_t limitBytes);
    bool OpenFiles();
    void CloseFiles();
    bool Evict();
    // After a corrupt-file error: moves the file aside and makes a new one.
    void Recover();
    bool NoteDamage(int code);

    std::string path_;
    std::int64_t limit_ = 0;
    std::mutex writeMutex_;
    std::mutex readMutex_;
    sqlite3* write_ = nullptr;
    sqlite3* read_ = nullptr;

    std::mutex useMutex_;
    std::map<TileKey, std::int64_t> pendingUse_;
    std::int64_t lastStamp_ = 0;
    bool damaged_ = false;  // under useMutex_
    std::int64_t dataBytes_ = -1;  // under writeMutex_; -1 until counted
};

}  // namespace tiles
