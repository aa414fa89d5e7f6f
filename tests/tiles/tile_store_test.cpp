// The tile store on real files: its schema as the sqlite3 program and GDAL
// read it, eviction under the limit, two stores on one file, damaged files.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "support/fake_tiles/fake_tile_server.h"
#include "support/temp_files.h"
#include "tiles/tile_store.h"
#include "tile_test_util.h"

namespace {

using testsupport::RunCommand;
using testsupport::ShellQuoted;
using testsupport::TempFolder;
using tiles::Tile;
using tiles::TileKey;
using tiles::TileStore;
using tilestest::Sql;

constexpr std::int64_t kFar = 4102444800;  // 2100

// A PNG signature padded to `size` bytes: enough for the store's checks.
std::string PngOfSize(std::size_t size, char fill)
{
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // Never shorter than the signature: a size of 3 still gives 8 bytes, where a plain resize
    // would cut the signature off.
    bytes.resize(std::max<std::size_t>(size, bytes.size()), fill);
    return bytes;
}

std::int64_t SizeOnDisk(const std::string& path)
{
    struct stat st {};
    // -1 when stat fails, a size no file can have.
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix)
{
    // Stays empty when the folder cannot be opened. The names come in the order readdir gives
    // them, so callers should not rely on it.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir))
            if (std::string(e->d_name).rfind(prefix, 0) == 0)
                names.push_back(e->d_name);
        ::closedir(dir);
    }
    return names;
}

TEST(TileStore, IsAnMBTilesFileTheSqliteProgramAndGdalRead)
{
    TempFolder folder("tilestore");
    const std::string path = folder.File("cache/orvana/tiles.mbtiles");
    {
        // The block closes the store before other programs read the file. All 16 tiles of zoom 2
        // and one of zoom 3 go in, which gives the minzoom 2, maxzoom 3 and the 17 rows expected
        // below.
        auto store = TileStore::Open(path, 10 << 20);
        ASSERT_TRUE(store);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                ASSERT_TRUE(store->Put({2, x, y}, testsupport::FakeTilePng(2, x, y), kFar));
        ASSERT_TRUE(store->Put({3, 1, 2}, testsupport::FakeTilePng(3, 1, 2), kFar));
    }
    const std::string tables = Sql(path, ".tables");
    for (const char* table : {"metadata", "tiles", "orvana_tile_use"})
        EXPECT_NE(tables.find(table), std::string::npos) << tables;
    const std::string metadata = Sql(path, "SELECT name, value FROM metadata ORDER BY name");
    // The rows ending in '|' are checked for being there, whatever their value; the bounds only as
    // far as the Web Mercator latitude limit's first digits.
    for (const char* row : {"format|png", "type|baselayer", "version|1.3", "minzoom|2", "maxzoom|3", "name|",
                            "description|", "bounds|-180.000000,-85.0511"})
        EXPECT_NE(metadata.find(row), std::string::npos) << row << " in\n" << metadata;
    EXPECT_EQ(Sql(path, "SELECT \"unique\" FROM pragma_index_list('tiles')"), "1\n");
    // WAL mode is recorded in the file itself, so another program sees it too. It lets readers go
    // on while one connection writes.
    EXPECT_EQ(Sql(path, "PRAGMA journal_mode"), "wal\n");
    // TMS: row 2 from the top of zoom 3 is row 5 from the bottom.
    EXPECT_EQ(Sql(path, "SELECT tile_column, tile_row FROM tiles WHERE zoom_level = 3"), "1|5\n");
    // The sizes kept beside the tiles must add up to the real blob lengths; SQL gives 1 for a
    // comparison that holds, hence "17|1".
    EXPECT_EQ(Sql(path, "SELECT count(*), sum(bytes) = (SELECT sum(length(tile_data)) FROM tiles)"
                        " FROM orvana_tile_use"),
              "17|1\n");

    std::string info;
    // Needs gdalinfo on the PATH. Its error output is joined to the normal output, so a failure is
    // printed with its reason.
    ASSERT_EQ(RunCommand("gdalinfo " + ShellQuoted(path) + " 2>&1", &info), 0) << info;
    EXPECT_NE(info.find("Driver: MBTiles"), std::string::npos) << info;
}

TEST(TileStore, GivesBackWhatWasStoredWithItsExpiry)
{
    TempFolder folder("tilestore");
    auto store = TileStore::Open(folder.File("t.mbtiles"), 1 << 20);
    ASSERT_TRUE(store);
    const std::string png = testsupport::FakeTilePng(14, 8800, 5370);
    // An expiry of 1234 lies far in the past, yet Get returns the tile below: the store hands the
    // time back and leaves it to the caller to judge.
    ASSERT_TRUE(store->Put({14, 8800, 5370}, png, 1234));
    // Put is given no type, so the mime has to come from the first bytes; FF D8 FF marks a JPEG.
    // The 'j' is no hex digit and so ends the \xe0 escape.
    ASSERT_TRUE(store->Put({14, 8801, 5370}, "\xff\xd8\xff\xe0jpeg", 99));
    Tile tile;
    ASSERT_TRUE(store->Get({14, 8800, 5370}, &tile));
    EXPECT_EQ(tile.bytes, png);
    EXPECT_EQ(tile.mime, "image/png");
    EXPECT_EQ(tile.expires, 1234);
    ASSERT_TRUE(store->Get({14, 8801, 5370}, &tile));
    EXPECT_EQ(tile.mime, "image/jpeg");
    EXPECT_FALSE(store->Get({14, 8800, 5371}, &tile));
    // Keys no zoom has are refused, not looked up.
    for (const TileKey& bad : {TileKey{-1, 0, 0}, TileKey{23, 0, 0}, TileKey{2, 4, 0}, TileKey{2, 0, -1}}) {
        // Zoom 2 has columns and rows 0 to 3, so column 4 and row -1 are outside it.
        EXPECT_FALSE(store->Put(bad, png, 1));
        EXPECT_FALSE(store->Get(bad, &tile));
    }
}

// One run of the eviction test: `tiles` tiles of `tileBytes` each are put one by one into a store
// that may hold `limit` bytes of tile data. The limit is compared with tile data, not with the
// size of the file. `name` becomes part of the test's name and must be letters, digits or
// underscores.
struct EvictionCase {
    const char* name;
    std::int64_t limit;
    std::size_t tileBytes;
    int tiles;
    int readEvery;  // after each put, tile 0..(readEvery-1) are read; 0: none
};

class TileStoreEviction : public ::testing::TestWithParam<EvictionCase> {};

TEST_P(TileStoreEviction, StaysUnderTheLimitAndKeepsTheMostRecentlyUsed)
{
    const EvictionCase& c = GetParam();
    TempFolder folder("tilestore");
    const std::string path = folder.File("t.mbtiles");
    auto store = TileStore::Open(path, c.limit);
    ASSERT_TRUE(store);
    Tile tile;
    for (int i = 0; i < c.tiles; ++i) {
        ASSERT_TRUE(store->Put({16, i, 7}, PngOfSize(c.tileBytes, static_cast<char>('a' + i % 26)), kFar));
        // Reading the low columns after each put keeps them recently used while newer, unread
        // tiles age. The r <= i condition skips columns not yet stored.
        for (int r = 0; r < c.readEvery && r <= i; ++r)
            EXPECT_TRUE(store->Get({16, r, 7}, &tile)) << "read " << r << " after put " << i;
        // Checked after each put, so Put itself has to make room and cannot leave it to Maintain.
        EXPECT_LE(store->DataBytes(), c.limit);
    }
    store->Maintain();
    // Adds up the rows through another program, to check the store's own tally. sum() over no rows
    // is NULL, which would print as an empty line and make stoll throw; coalesce turns it into 0.
    // That happens with 8000-byte tiles under a limit of 5000, where none can stay.
    const std::string counted = Sql(path, "SELECT coalesce(sum(length(tile_data)), 0) FROM tiles");
    EXPECT_LE(std::stoll(counted), c.limit);
    EXPECT_EQ(std::stoll(counted), store->DataBytes());
    // The last one stored is kept (unless it alone passes the limit), and
    // the ones read all along.
    if (static_cast<std::int64_t>(c.tileBytes) <= c.limit - c.limit / 10) {
        // The condition leaves a tenth of the limit free: with a limit of 5000 only tiles up to
        // 4500 bytes are expected to stay, so the 8000-byte case skips this check.
        EXPECT_TRUE(store->Get({16, c.tiles - 1, 7}, &tile));
    }
    for (int r = 0; r < c.readEvery; ++r)
        EXPECT_TRUE(store->Get({16, r, 7}, &tile)) << r;
    // The oldest never read went first.
    if (c.tiles * static_cast<std::int64_t>(c.tileBytes) > c.limit) {
        // Columns 0 to readEvery - 1 were read all along, so column readEvery is the oldest unread
        // one: column 3 with three read, column 0 with none. The check applies only when eviction
        // was needed: 60 x 1000 passes 20000, but 20 x 5000 stays under 1 << 20.
        EXPECT_FALSE(store->Get({16, c.readEvery, 7}, &tile));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TileStoreEviction,
    ::testing::Values(EvictionCase{"SmallTilesNoReads", 20000, 1000, 60, 0},
                      EvictionCase{"SmallTilesFirstThreeRead", 20000, 1000, 60, 3},
                      EvictionCase{"BigTilesFirstRead", 300000, 40000, 30, 1},
                      EvictionCase{"UnderTheLimit", 1 << 20, 5000, 20, 0},
                      EvictionCase{"OneTilePassesTheLimit", 5000, 8000, 3, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(TileStore, TheFileShrinksAfterEviction)
{
    TempFolder folder("tilestore");
    const std::string path = folder.File("t.mbtiles");
    {
        auto store = TileStore::Open(path, 4 << 20);
        ASSERT_TRUE(store);
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(store->Put({16, i, 1}, PngOfSize(30000, 'x'), kFar));
        // In WAL mode new pages go to a separate file first, while SizeOnDisk looks at the main
        // file alone.
        store->Maintain();
        EXPECT_GT(SizeOnDisk(path), 2 << 20);
    }
    {
        // Opened again with a tenth of the room: the file follows.
        auto store = TileStore::Open(path, 400000);
        ASSERT_TRUE(store);
        // At 30000 bytes each, at most 13 of the 101 tiles fit into 400000. Deleting rows alone
        // would not be enough: SQLite keeps freed pages in the file until it is vacuumed.
        ASSERT_TRUE(store->Put({16, 200, 1}, PngOfSize(30000, 'y'), kFar));
        store->Maintain();
        EXPECT_LE(store->DataBytes(), 400000);
        // The 200000 above the data limit leave room for what SQLite stores besides the tiles.
        EXPECT_LT(store->FileBytes(), 600000);
    }
    EXPECT_LT(SizeOnDisk(path), 600000);
}

TEST(TileStore, TwoStoresOnOneFileWriteAtOnce)
{
    TempFolder folder("tilestore");
    const std::string path = folder.File("t.mbtiles");
    // 600 tiles of 2000 bytes are far below 64 MiB, so nothing is evicted and every put can be
    // counted at the end.
    auto first = TileStore::Open(path, 64 << 20);
    auto second = TileStore::Open(path, 64 << 20);
    ASSERT_TRUE(first && second);
    // Each counter is written by one thread and read after the joins, so neither needs a lock.
    int failedA = 0, failedB = 0;
    std::thread a([&] {
        for (int i = 0; i < 300; ++i)
            failedA += !first->Put({15, i, 1}, PngOfSize(2000, 'a'), kFar);
    });
    std::thread b([&] {
        Tile tile;
        for (int i = 0; i < 300; ++i) {
            failedB += !second->Put({15, i, 2}, PngOfSize(2000, 'b'), kFar);
            // The result is ignored because the other thread may not have stored this tile yet;
            // the call is there to mix reads with both writers.
            second->Get({15, i, 1}, &tile);
        }
    });
    a.join();
    b.join();
    EXPECT_EQ(failedA, 0);
    EXPECT_EQ(failedB, 0);
    Tile tile;
    // Each store must see the last tile written through the other one.
    EXPECT_TRUE(second->Get({15, 299, 1}, &tile));
    EXPECT_TRUE(first->Get({15, 299, 2}, &tile));
    first.reset();
    second.reset();
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM tiles"), "600\n");
    EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok\n");
}

TEST(TileStore, TwoProcessesOnOneFileWriteAtOnce)
{
    TempFolder folder("tilestore");
    const std::string path = folder.File("t.mbtiles");
    // Makes the file and closes it again at once. SQLite connections must not be carried across a
    // fork, so parent and child each open their own below.
    ASSERT_TRUE(TileStore::Open(path, 64 << 20));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Parent and child run the same loop, but on different rows, so their keys never meet.
    const int row = child == 0 ? 1 : 2;
    int failed = 0;
    {
        auto store = TileStore::Open(path, 64 << 20);
        // A store that did not open counts as a failure for each put, and the null pointer is not
        // used.
        for (int i = 0; i < 200; ++i)
            failed += !store || !store->Put({15, i, row}, PngOfSize(2000, 'p'), kFar);
    }
    // _exit runs no destructors, so the child does not clean up the parent's folder or go on with
    // the test run. Its store was closed by the block above.
    if (child == 0)
        ::_exit(failed == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failed, 0);
    // Rows from the bottom at zoom 15: 32767 - 2 = 32765 for the parent and 32767 - 1 = 32766 for
    // the child.
    EXPECT_EQ(Sql(path, "SELECT tile_row, count(*) FROM tiles GROUP BY tile_row ORDER BY tile_row"),
              "32765|200\n32766|200\n");
}

// `damage` leaves a broken file at the path it is given; Open is then called on that same path.
struct DamageCase {
    const char* name;
    void (*damage)(const std::string& path);
};

void RandomBytes(const std::string& path)
{
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(7);
    std::string bytes(50000, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void TruncatedDatabase(const std::string& path)
{
    {
        auto store = TileStore::Open(path, 64 << 20);
        for (int i = 0; i < 100; ++i)
            store->Put({16, i, 3}, PngOfSize(3000, 'z'), kFar);
    }
    // Cut only after the block has closed the store, so no open connection can write the lost half
    // back.
    ASSERT_EQ(::truncate(path.c_str(), SizeOnDisk(path) / 2), 0);
}

void HeaderOnly(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // SQLite's magic string is 16 bytes with its final zero. fputs does not write that zero, so
    // fputc adds it; the rest of the header is absent.
    std::fputs("SQLite format 3", f);
    std::fputc(0, f);
    std::fclose(f);
}

class TileStoreDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(TileStoreDamage, IsMovedAsideWithOneLineAndANewStoreMade)
{
    TempFolder folder("tilestore");
    const std::string path = folder.File("tiles.mbtiles");
    GetParam().damage(path);
    // Read before Open, to show later that the file moved aside still has every byte.
    const std::string damaged = testsupport::ReadFile(path);
    ASSERT_FALSE(damaged.empty());

    // Captures only what Open prints, so that the count of line breaks below means one message
    // line.
    testing::internal::CaptureStderr();
    auto store = TileStore::Open(path, 1 << 20);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(store);
    EXPECT_NE(said.find("tile store " + path), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    const auto aside = FilesStartingWith(folder.Path(), "tiles.mbtiles.damaged-");
    // Must stop here on failure, since aside[0] is used next.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(testsupport::ReadFile(folder.File(aside[0])), damaged);

    const std::string png = testsupport::FakeTilePng(5, 3, 3);
    ASSERT_TRUE(store->Put({5, 3, 3}, png, kFar));
    Tile tile;
    ASSERT_TRUE(store->Get({5, 3, 3}, &tile));
    EXPECT_EQ(tile.bytes, png);
}

INSTANTIATE_TEST_SUITE_P(Cases, TileStoreDamage,
                         ::testing::Values(DamageCase{"RandomBytes", RandomBytes},
                                           DamageCase{"TruncatedDatabase", TruncatedDatabase},
                                           DamageCase{"HeaderOnly", HeaderOnly}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(TileStore, NoStoreWhereNoneCanBeMade)
{
    TempFolder folder("tilestore");
    ::mkdir(folder.File("a-folder").c_str(), 0700);
    ::mkfifo(folder.File("a-fifo").c_str(), 0600);
    // A folder and a FIFO stand where the file should be. Opening a FIFO can block until its other
    // end is opened, so Open has to return null here and not hang.
    EXPECT_FALSE(TileStore::Open(folder.File("a-folder"), 1 << 20));
    EXPECT_FALSE(TileStore::Open(folder.File("a-fifo"), 1 << 20));
    EXPECT_FALSE(TileStore::Open(folder.File("t.mbtiles"), 0));
    EXPECT_FALSE(TileStore::Open("", 1 << 20));
}

}  // namespace
