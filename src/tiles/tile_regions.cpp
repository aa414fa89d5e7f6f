/*
 * Answers tile requests from a list of MBTiles databases, in the order their paths were given. The
 * constructor tests each path with a file check, an open and a probe query and keeps the
 * connections that pass; Get asks them one after another until one yields a picture. The
 * connections are opened without SQLite's own locking, so Get holds the mutex for the whole
 * search.
 */
#include "tiles/tile_regions.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>

#include "tiles/sqlite_statement.h"
#include "tiles/tile_store.h"

namespace tiles {

namespace {

// "file:" and the path with the characters that mean something in a URI
// percent-encoded.
std::string FileUri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        // The byte is unsigned, so the shift and the mask below index `hex` within 0 to 15: a
        // space, 0x20, becomes "%20".
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}

}  // namespace

TileRegions::TileRegions(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        if (path.empty())
            continue;
        struct stat st {};
        // Only regular files: a FIFO or a device would wait or never end.
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "orvana: the map region %s is no file that can be read; left out\n", path.c_str());
            continue;
        }
        sqlite3* db = nullptr;
        const std::string uri = FileUri(path) + "?immutable=1";
        bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                  nullptr) == SQLITE_OK;
        if (ok) {
            // An MBTiles file: its tiles can be asked for by key.
            Statement probe(db, "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2"
                                " AND tile_row = ?3");
            // Tile 0/0/0 need not exist, as SQLITE_DONE passes too. The query is there to make
            // SQLite read the file, which opening alone does not do.
            probe.Bind(1, 0).Bind(2, 0).Bind(3, 0);
            const int code = probe.Ok() ? probe.Step() : SQLITE_ERROR;
            ok = code == SQLITE_ROW || code == SQLITE_DONE;
        }
        if (!ok) {
            std::fprintf(stderr, "orvana: the map region %s is no MBTiles file; left out\n", path.c_str());
            // A failed open can still leave a handle that must be closed.
            sqlite3_close_v2(db);
            continue;
        }
        regions_.push_back({path, db});
    }
}

TileRegions::~TileRegions()
{
    for (Region& r : regions_)
        sqlite3_close_v2(r.db);
}

bool TileRegions::Get(const TileKey& key, Tile* tile)
{
    if (!IsValid(key))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    for (Region& r : regions_) {
        Statement get(r.db, "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2"
                            " AND tile_row = ?3");
        get.Bind(1, key.z).Bind(2, key.x).Bind(3, TmsRow(key));
        if (get.Step() != SQLITE_ROW)
            continue;
        std::string bytes = get.Blob(0);
        const std::string mime = PictureMime(bytes);
        if (mime.empty())
            continue;
        tile->bytes = std::move(bytes);
        tile->mime = mime;
        // Zero means no expiry, so the service does not fetch a region's tile again.
        tile->expires = 0;
        return true;
    }
    return false;
}

}  // namespace tiles
