/*
 * Stores tiles in one SQLite file over two connections: Get reads on read_, while Put and the
 * upkeep methods work on write_. A read only notes its time in pendingUse_; FlushLastUse and Evict
 * carry those stamps into orvana_tile_use, whose last_use order decides which tiles go first. A
 * corrupt-file code sets damaged_, and the next Put or Maintain lets Recover replace the file.
 * writeMutex_ guards write_ and dataBytes_, readMutex_ guards read_, and useMutex_ guards the
 * stamps and the flag. No other lock is taken while useMutex_ is held, and writeMutex_ comes
 * before readMutex_.
 */
#include "tiles/tile_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "tiles/sqlite_statement.h"

namespace tiles {

namespace {

// How long a connection waits for another one's lock, such as a second viewer's, before a
// statement fails as busy.
constexpr int kBusyMs = 5000;

// Run at each opening, so every statement must bear repetition. The unique indexes do work beyond
// speed: metadata_name lets INSERT OR IGNORE keep values already there, and tile_index lets Put
// replace a tile instead of adding a second row.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS metadata (name TEXT, value TEXT);"
    "CREATE UNIQUE INDEX IF NOT EXISTS metadata_name ON metadata (name);"
    "CREATE TABLE IF NOT EXISTS tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);"
    "CREATE UNIQUE INDEX IF NOT EXISTS tile_index ON tiles (zoom_level, tile_column, tile_row);"
    // Our own: when each tile expires, its size and when it was last used.
    "CREATE TABLE IF NOT EXISTS orvana_tile_use (zoom_level INTEGER NOT NULL, tile_column INTEGER NOT NULL,"
    " tile_row INTEGER NOT NULL, bytes INTEGER NOT NULL, expires INTEGER NOT NULL, last_use INTEGER NOT NULL,"
    " PRIMARY KEY (zoom_level, tile_column, tile_row)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS orvana_tile_use_last ON orvana_tile_use (last_use);"
    "INSERT OR IGNORE INTO metadata VALUES ('name', 'Orvana tile store');"
    "INSERT OR IGNORE INTO metadata VALUES ('format', 'png');"
    "INSERT OR IGNORE INTO metadata VALUES ('type', 'baselayer');"
    "INSERT OR IGNORE INTO metadata VALUES ('version', '1.3');"
    "INSERT OR IGNORE INTO metadata VALUES ('description', 'Map tiles kept by the Orvana viewer');";

bool IsDamageCode(int code)
{
    // Extended result codes keep the primary code in their low byte: 267 (0x10b) masks to 11,
    // SQLITE_CORRUPT.
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

// Gives -1 when the path cannot be examined, which callers tell apart from an empty file's 0;
// `regular` is then left as it was.
std::int64_t FileSize(const std::string& path, bool* regular = nullptr)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    if (regular)
        *regular = S_ISREG(st.st_mode);
    return static_cast<std::int64_t>(st.st_size);
}

void MakeFolders(const std::string& path)
{
    // The search starts at 1 to pass over a leading slash, and the part after the last slash is
    // never made: "/a/b/t.mbtiles" makes "/a" and "/a/b". Results are ignored, since a folder that
    // exists fails too; one that is really missing shows when the file is opened.
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0700);
}

void MoveAside(const std::string& path)
{
    const std::string aside = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        std::fprintf(stderr, "orvana: the tile store %s was damaged; moved to %s, a new one is made\n", path.c_str(),
                     aside.c_str());
    else
        std::fprintf(stderr, "orvana: the tile store %s is damaged and cannot be moved aside\n", path.c_str());
    // The journal files go by the database's name, so left here they would be taken for those of
    // the new file.
    std::remove((path + "-wal").c_str());
    std::remove((path + "-shm").c_str());
}

double Longitude(double x, int z)
{
    // Takes a column's left edge: at zoom 1, column 1 gives 1 / 2 * 360 - 180 = 0 degrees.
    return x / std::ldexp(1.0, z) * 360.0 - 180.0;
}

double Latitude(double y, int z)
{
    // The inverse of Web Mercator, with y counted from the top: y = 0 gives about 85.05 degrees
    // north, and half the rows gives the equator.
    const double pi = 3.14159265358979323846;
    return std::atan(std::sinh(pi * (1.0 - 2.0 * y / std::ldexp(1.0, z)))) * 180.0 / pi;
}

}  // namespace

std::string PictureMime(const std::string& bytes)
{
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return "image/png";
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xff\xd8\xff") == 0)
        return "image/jpeg";
    // Get takes the empty answer as a tile that is not there.
    return {};
}

TileStore::TileStore(std::string path, std::int64_t limitBytes) : path_(std::move(path)), limit_(limitBytes) {}

std::unique_ptr<TileStore> TileStore::Open(const std::string& path, std::int64_t limitBytes)
{
    // A limit of zero or less means no store at all, not an unlimited one.
    if (path.empty() || limitBytes <= 0)
        return nullptr;
    MakeFolders(path);
    std::unique_ptr<TileStore> store(new TileStore(path, limitBytes));
    if (store->OpenFiles())
        return store;
    // A failed OpenFiles may leave connections open; they are closed before the file under them is
    // renamed.
    store->CloseFiles();
    bool regular = false;
    // Only a regular file is moved aside. With nothing at the path, or a folder or device there, a
    // second try would have nothing new to work with.
    if (FileSize(path, &regular) < 0 || !regular)
        return nullptr;
    MoveAside(path);
    if (store->OpenFiles())
        return store;
    store->CloseFiles();
    return nullptr;
}

TileStore::~TileStore()
{
    // The order matters: the last uses and the bounds are transactions of their own, and Maintain
    // comes after them so that its checkpoint takes both into the main file.
    FlushLastUse();
    WriteBounds();
    Maintain();
    CloseFiles();
}

// On false the connections may be left half open; each caller follows with CloseFiles. Callers
// hold both connection mutexes, or the store is not yet shared.
bool TileStore::OpenFiles()
{
    bool regular = true;
    // -1 for no file and 0 for an empty one both count as new below; only a size above 0 is
    // checked for truncation.
    const std::int64_t size = FileSize(path_, &regular);
    if (size >= 0 && !regular)
        return false;
    // SQLITE_OPEN_NOMUTEX drops SQLite's own locking of the connection, so write_ may be used only
    // under writeMutex_, and read_ below only under readMutex_.
    if (sqlite3_open_v2(path_.c_str(), &write_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(write_, kBusyMs);
    {
        // The header and the schema: what a file that is no database, or a
        // damaged one, fails first.
        Statement probe(write_, "SELECT count(*) FROM sqlite_master");
        if (!probe.Ok() || probe.Step() != SQLITE_ROW)
            return false;
    }
    if (size > 0 && FileSize(path_ + "-wal") <= 0) {
        // A file cut short: fewer bytes than its header's pages (only
        // while no journal holds pages of its own).
        Statement count(write_, "PRAGMA page_count"), page(write_, "PRAGMA page_size");
        // For example, 100 pages of 4096 bytes need 409600 bytes; a file of 300000 has lost its
        // end and is refused.
        if (count.Step() != SQLITE_ROW || page.Step() != SQLITE_ROW || count.Int(0) * page.Int(0) > size)
            return false;
    }
    // Set before the first table, so that Maintain can give pages back.
    if (size <= 0 && Exec(write_, "PRAGMA auto_vacuum = INCREMENTAL") != SQLITE_OK)
        return false;
    {
        Statement wal(write_, "PRAGMA journal_mode = WAL");
        if (wal.Step() != SQLITE_ROW)
            return false;
    }
    // In WAL mode a power cut may then cost the latest commits but not the file's consistency,
    // which is enough for tiles that can be fetched again.
    Exec(write_, "PRAGMA synchronous = NORMAL");
    // IMMEDIATE takes the write lock at the start, so two viewers opening the same file wait here
    // for each other and not halfway through the schema.
    if (Exec(write_, "BEGIN IMMEDIATE") != SQLITE_OK)
        return false;
    if (Exec(write_, kSchema) != SQLITE_OK || Exec(write_, "COMMIT") != SQLITE_OK) {
        Exec(write_, "ROLLBACK");
        return false;
    }
    {
        // Summed from the use table, which repeats each size, so that no picture has to be looked
        // at.
        Statement sum(write_, "SELECT coalesce(sum(bytes), 0) FROM orvana_tile_use");
        if (sum.Step() != SQLITE_ROW)
            return false;
        dataBytes_ = sum.Int(0);
    }
    // No SQLITE_OPEN_CREATE here: the write connection has made the file by now.
    if (sqlite3_open_v2(path_.c_str(), &read_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(read_, kBusyMs);
    return true;
}

void TileStore::CloseFiles()
{
    // Closing a null handle does nothing, so this also serves after an opening that stopped
    // halfway. The null pointers left behind are what the other methods test for.
    sqlite3_close_v2(read_);
    sqlite3_close_v2(write_);
    read_ = write_ = nullptr;
    dataBytes_ = -1;
}

// Only sets the flag. Put and Evict call this while holding writeMutex_, which Recover locks
// itself, so recovering right here would deadlock.
bool TileStore::NoteDamage(int code)
{
    if (!IsDamageCode(code))
        return false;
    std::lock_guard<std::mutex> lock(useMutex_);
    damaged_ = true;
    return true;
}

void TileStore::Recover()
{
    {
        // Testing and clearing the flag under one lock lets a single thread recover when several
        // arrive. The noted uses belong to tiles of the old file and go with it.
        std::lock_guard<std::mutex> lock(useMutex_);
        if (!damaged_)
            return;
        damaged_ = false;
        pendingUse_.clear();
    }
    // Both locks are needed before closing, since Get holds only readMutex_ while it uses read_.
    std::lock_guard<std::mutex> write(writeMutex_);
    std::lock_guard<std::mutex> read(readMutex_);
    CloseFiles();
    MoveAside(path_);
    if (!OpenFiles())
        CloseFiles();
}

bool TileStore::Get(const TileKey& key, Tile* tile)
{
    if (!IsValid(key))
        return false;
    int code = SQLITE_OK;
    {
        // Released before the use is stamped or damage noted, so readMutex_ and useMutex_ are
        // never held together.
        std::lock_guard<std::mutex> lock(readMutex_);
        if (!read_)
            return false;
        // A LEFT JOIN, so that a tile without a use row is still found; its expiry then reads as
        // NULL and becomes 0.
        Statement get(read_,
                      "SELECT t.tile_data, u.expires FROM tiles t LEFT JOIN orvana_tile_use u"
                      " ON u.zoom_level = t.zoom_level AND u.tile_column = t.tile_column AND u.tile_row = t.tile_row"
                      " WHERE t.zoom_level = ?1 AND t.tile_column = ?2 AND t.tile_row = ?3");
        get.Bind(1, key.z).Bind(2, key.x).Bind(3, TmsRow(key));
        code = get.Step();
        if (code == SQLITE_ROW) {
            tile->bytes = get.Blob(0);
            tile->expires = get.IsNull(1) ? 0 : get.Int(1);
            tile->mime = PictureMime(tile->bytes);
        }
    }
    // A tile that is not stored ends as SQLITE_DONE, which NoteDamage passes over; only
    // corrupt-file codes set the flag.
    if (code != SQLITE_ROW) {
        NoteDamage(code);
        return false;
    }
    // Stored bytes that are neither PNG nor JPEG count as a miss and get no use stamp, though
    // `tile` has been filled.
    if (tile->mime.empty())
        return false;
    std::lock_guard<std::mutex> lock(useMutex_);
    // Milliseconds, made strictly increasing, so that uses in one burst
    // keep their order.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // Holds even when the clock is set back: after a stamp of 5000, a clock reading of 4200 gives
    // 5001.
    lastStamp_ = std::max(now, lastStamp_ + 1);
    pendingUse_[key] = lastStamp_;
    return true;
}

bool TileStore::Put(const TileKey& key, const std::string& bytes, std::int64_t expires)
{
    if (!IsValid(key) || bytes.empty())
        return false;
    // Before any lock is taken here, because Recover takes all three mutexes itself.
    Recover();
    std::int64_t stamp = 0;
    {
        std::lock_guard<std::mutex> lock(useMutex_);
        const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
        // The new use row carries this stamp, which is later than any noted before, so the pending
        // one for this key is dropped.
        stamp = lastStamp_ = std::max(now, lastStamp_ + 1);
        pendingUse_.erase(key);
    }
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (!write_)
        return false;
    int code = Exec(write_, "BEGIN IMMEDIATE");
    if (code != SQLITE_OK)
        return NoteDamage(code), false;
    // The size being replaced, read inside the transaction: a tile of 23000 bytes over one of
    // 20000 adds just 3000 to dataBytes_.
    std::int64_t old = 0;
    {
        Statement size(write_, "SELECT bytes FROM orvana_tile_use WHERE zoom_level = ?1 AND tile_column = ?2"
                               " AND tile_row = ?3");
        size.Bind(1, key.z).Bind(2, key.x).Bind(3, TmsRow(key));
        code = size.Step();
        if (code == SQLITE_ROW)
            old = size.Int(0);
    }
    Statement tile(write_, "INSERT OR REPLACE INTO tiles (zoom_level, tile_column, tile_row, tile_data)"
                           " VALUES (?1, ?2, ?3, ?4)");
    tile.Bind(1, key.z).Bind(2, key.x).Bind(3, TmsRow(key)).BindBlob(4, bytes);
    Statement use(write_, "INSERT OR REPLACE INTO orvana_tile_use"
                          " (zoom_level, tile_column, tile_row, bytes, expires, last_use)"
                          " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    use.Bind(1, key.z).Bind(2, key.x).Bind(3, TmsRow(key)).Bind(4, static_cast<std::int64_t>(bytes.size()));
    use.Bind(5, expires).Bind(6, stamp);
    // Each step runs only if the one before it succeeded; a failure falls through to the rollback
    // with its code kept for NoteDamage.
    if (code == SQLITE_ROW || code == SQLITE_DONE)
        code = tile.Step();
    if (code == SQLITE_DONE)
        code = use.Step();
    if (code != SQLITE_DONE || (code = Exec(write_, "COMMIT")) != SQLITE_OK) {
        Exec(write_, "ROLLBACK");
        NoteDamage(code);
        return false;
    }
    // Changed only after the commit, so a rollback leaves the count right.
    dataBytes_ += static_cast<std::int64_t>(bytes.size()) - old;
    // The new tile is already committed, so Put answers true whatever Evict returns. After a
    // failed eviction the count stays above the limit and the next successful Put tries again.
    if (dataBytes_ > limit_)
        Evict();
    return true;
}

// Under writeMutex_.
bool TileStore::Evict()
{
    std::map<TileKey, std::int64_t> uses;
    {
        std::lock_guard<std::mutex> lock(useMutex_);
        // Swapped out so that useMutex_ is held only for a moment and Get can go on stamping
        // during the transaction.
        uses.swap(pendingUse_);
    }
    if (Exec(write_, "BEGIN IMMEDIATE") != SQLITE_OK)
        return false;
    // What was read lately counts before the oldest are chosen.
    {
        Statement update(write_, "UPDATE orvana_tile_use SET last_use = max(last_use, ?4)"
                                 " WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3");
        for (const auto& [key, stamp] : uses) {
            update.Bind(1, key.z).Bind(2, key.x).Bind(3, TmsRow(key)).Bind(4, stamp);
            update.Step();
            update.Reset();
        }
    }
    // Counted again inside the transaction: another viewer may share the file.
    std::int64_t sum = 0;
    {
        Statement total(write_, "SELECT coalesce(sum(bytes), 0) FROM orvana_tile_use");
        if (total.Step() == SQLITE_ROW)
            sum = total.Int(0);
    }
    // A tenth below the limit: 524288000 bytes give a target of 471859200.
    const std::int64_t target = limit_ - limit_ / 10;
    Statement oldest(write_, "SELECT zoom_level, tile_column, tile_row, bytes FROM orvana_tile_use"
                             " ORDER BY last_use LIMIT 64");
    Statement dropTile(write_, "DELETE FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3");
    Statement dropUse(write_, "DELETE FROM orvana_tile_use WHERE zoom_level = ?1 AND tile_column = ?2"
                              " AND tile_row = ?3");
    int code = SQLITE_DONE;
    // Works in batches of up to 64. After the reset the query sees this transaction's deletions,
    // so each round starts at the oldest tiles left.
    while (sum > target && code == SQLITE_DONE) {
        struct Row {
            std::int64_t z, x, row, bytes;
        };
        // Collected first, so that no row is deleted while the query over the same table is still
        // stepping.
        std::vector<Row> rows;
        oldest.Reset();
        while ((code = oldest.Step()) == SQLITE_ROW)
            rows.push_back({oldest.Int(0), oldest.Int(1), oldest.Int(2), oldest.Int(3)});
        if (rows.empty())
            break;
        for (const Row& r : rows) {
            // Checked before each tile, so a batch stops as soon as enough is gone and newer tiles
            // in it stay.
            if (sum <= target)
                break;
            // Both rows must go together: a use row left alone would still count in the sum, and a
            // tile left alone could never be chosen again.
            dropTile.Bind(1, r.z).Bind(2, r.x).Bind(3, r.row);
            dropUse.Bind(1, r.z).Bind(2, r.x).Bind(3, r.row);
            code = dropTile.Step();
            if (code == SQLITE_DONE)
                code = dropUse.Step();
            dropTile.Reset();
            dropUse.Reset();
            if (code != SQLITE_DONE)
                break;
            sum -= r.bytes;
        }
    }
    if (code != SQLITE_DONE || Exec(write_, "COMMIT") != SQLITE_OK) {
        Exec(write_, "ROLLBACK");
        NoteDamage(code);
        return false;
    }
    // The fresh sum also takes in what another viewer stored or removed, which dataBytes_ had not
    // followed.
    dataBytes_ = sum;
    return true;
}

bool TileStore::FlushLastUse()
{
    std::map<TileKey, std::int64_t> uses;
    {
        std::lock_guard<std::mutex> lock(useMutex_);
        uses.swap(pendingUse_);
    }
    if (uses.empty())
        return true;
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (!write_ || Exec(write_, "BEGIN IMMEDIATE") != SQLITE_OK)
        return false;
    // max() keeps a later stamp already in the file, perhaps from another viewer. A tile evicted
    // since it was read matches no row, which is no error.
    Statement update(write_, "UPDATE orvana_tile_use SET last_use = max(last_use, ?4)"
                             " WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3");
    int code = SQLITE_DONE;
    for (const auto& [key, stamp] : uses) {
        update.Bind(1, key.z).Bind(2, key.x).Bind(3, TmsRow(key)).Bind(4, stamp);
        code = update.Step();
        update.Reset();
        if (code != SQLITE_DONE)
            break;
    }
    if (code != SQLITE_DONE || Exec(write_, "COMMIT") != SQLITE_OK) {
        Exec(write_, "ROLLBACK");
        NoteDamage(code);
        return false;
    }
    return true;
}

bool TileStore::Maintain()
{
    // Before Recover, so that damage met while flushing is dealt with in the same call; both lock
    // for themselves, hence before writeMutex_.
    FlushLastUse();
    Recover();
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (!write_)
        return false;
    // Vacuum first: its changes go to the journal, and the checkpoint after it brings them into
    // the file and cuts the journal to nothing.
    const int vacuum = Exec(write_, "PRAGMA incremental_vacuum");
    // Fails quietly while another viewer reads: the next time then.
    Exec(write_, "PRAGMA wal_checkpoint(TRUNCATE)");
    return vacuum == SQLITE_OK;
}

bool TileStore::WriteBounds()
{
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (!write_)
        return false;
    Statement zooms(write_, "SELECT min(zoom_level), max(zoom_level) FROM tiles");
    // An empty table still yields one row, with NULLs; having no bounds to write counts as
    // success.
    if (zooms.Step() != SQLITE_ROW || zooms.IsNull(0))
        return true;
    const int minZoom = static_cast<int>(zooms.Int(0)), maxZoom = static_cast<int>(zooms.Int(1));
    Statement extent(write_, "SELECT min(tile_column), max(tile_column), min(tile_row), max(tile_row) FROM tiles"
                             " WHERE zoom_level = ?1");
    extent.Bind(1, minZoom);
    if (extent.Step() != SQLITE_ROW)
        return false;
    const double rows = std::ldexp(1.0, minZoom);
    // TMS rows count from the bottom: the highest row is the north edge.
    const double west = Longitude(static_cast<double>(extent.Int(0)), minZoom);
    // The +1 turns the last column into its right edge.
    const double east = Longitude(static_cast<double>(extent.Int(1) + 1), minZoom);
    // At zoom 1 (2 rows), the highest TMS row 1 gives y = 2 - 1 - 1 = 0, the top edge.
    const double north = Latitude(rows - 1.0 - static_cast<double>(extent.Int(3)), minZoom);
    // The lowest TMS row 0 gives y = 2 at zoom 1, the bottom edge, with no -1 because the lower
    // side of the row is wanted.
    const double south = Latitude(rows - static_cast<double>(extent.Int(2)), minZoom);
    char bounds[160];
    std::snprintf(bounds, sizeof bounds, "%.6f,%.6f,%.6f,%.6f", west, south, east, north);
    if (Exec(write_, "BEGIN IMMEDIATE") != SQLITE_OK)
        return false;
    Statement set(write_, "INSERT OR REPLACE INTO metadata (name, value) VALUES (?1, ?2)");
    const std::pair<const char*, std::string> values[] = {
        {"minzoom", std::to_string(minZoom)}, {"maxzoom", std::to_string(maxZoom)}, {"bounds", bounds}};
    int code = SQLITE_DONE;
    for (const auto& [name, value] : values) {
        set.BindText(1, name).BindText(2, value);
        code = set.Step();
        set.Reset();
        if (code != SQLITE_DONE)
            break;
    }
    if (code != SQLITE_DONE || Exec(write_, "COMMIT") != SQLITE_OK) {
        Exec(write_, "ROLLBACK");
        return false;
    }
    return true;
}

std::int64_t TileStore::DataBytes()
{
    std::lock_guard<std::mutex> lock(writeMutex_);
    // Hides the -1 that dataBytes_ holds while no file is open.
    return write_ ? dataBytes_ : 0;
}

std::int64_t TileStore::FileBytes()
{
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (!write_)
        return 0;
    Statement count(write_, "PRAGMA page_count"), page(write_, "PRAGMA page_size");
    if (count.Step() != SQLITE_ROW || page.Step() != SQLITE_ROW)
        return 0;
    // Whole pages, indexes and freed pages included, so this differs from DataBytes, which counts
    // pictures only.
    return count.Int(0) * page.Int(0);
}

}  // namespace tiles
