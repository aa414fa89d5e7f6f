// The tile service against the loopback fake server: fetched once and then
// stored, expired tiles answered and fetched again behind, a server gone or
// answering garbage, its User-Agent and its connections.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/fake_tiles/fake_tile_server.h"
#include "support/temp_files.h"
#include "tile_test_util.h"
#include "tiles/tile_service.h"

namespace {

using testsupport::FakeTilePng;
using testsupport::FakeTileServer;
using testsupport::TempFolder;
using testsupport::TileAnswer;
using tiles::TileKey;
using tilestest::AnswerBox;
using tilestest::Sql;

// Each test starts the server before calling this, so the template comes from a server that has
// its port. Services made from the same settings share one store file, which is how a later
// service finds what an earlier one stored.
tiles::ServiceSettings Settings(const FakeTileServer& server, const TempFolder& folder)
{
    tiles::ServiceSettings s;
    s.tileServer = server.TileTemplate();
    s.storePath = folder.File("tiles.mbtiles");
    s.userAgent = "orvana-test/1.0 (+https://example.invalid/orvana)";
    return s;
}

// Asks for a tile and waits for the answer; false when none came.
bool Ask(tiles::TileService& service, const TileKey& key, tiles::Tile* tile = nullptr)
{
    AnswerBox box;
    service.Request(key, box.Take());
    // A missing answer and an answer of "not found" both make Ask return false; this check fails
    // the test for the first, so a caller's EXPECT_FALSE(Ask(...)) really means "answered, not
    // found".
    EXPECT_TRUE(box.Wait()) << "no answer for " << key.z << "/" << key.x << "/" << key.y;
    if (tile)
        *tile = box.Got();
    return box.Found();
}

TEST(TileService, FetchesOnceWithItsUserAgentThenAnswersFromTheStore)
{
    TempFolder folder("tileservice");
    FakeTileServer server;
    ASSERT_TRUE(server.Start());
    const auto settings = Settings(server, folder);
    {
        // The block ends the service before its file is opened by the next service and by the
        // sqlite3 program.
        auto service = tiles::MakeTileService(settings);
        tiles::Tile tile;
        ASSERT_TRUE(Ask(*service, {13, 4100, 2700}, &tile));
        EXPECT_EQ(tile.bytes, FakeTilePng(13, 4100, 2700));
        EXPECT_EQ(tile.mime, "image/png");
        EXPECT_GT(tile.expires, 0);
        // The same tile again: the right bytes with the count still at 1 can only have come from
        // the store.
        ASSERT_TRUE(Ask(*service, {13, 4100, 2700}, &tile));
        EXPECT_EQ(tile.bytes, FakeTilePng(13, 4100, 2700));
        EXPECT_EQ(server.CountOf(13, 4100, 2700), 1);
        // ASSERT and not EXPECT, because Requests()[0] below needs an entry to be there.
        ASSERT_EQ(server.RequestCount(), 1u);
        EXPECT_EQ(server.Requests()[0].userAgent, settings.userAgent);
        EXPECT_EQ(server.Requests()[0].target, "/13/4100/2700.png");
    }
    // Stored: a service without any network has it.
    auto offline = settings;
    // With no server set, a stored tile is still found, and one that is not stored is answered as
    // not found instead of being left open.
    offline.tileServer.clear();
    auto service = tiles::MakeTileService(offline);
    EXPECT_TRUE(Ask(*service, {13, 4100, 2700}));
    EXPECT_FALSE(Ask(*service, {13, 4101, 2700}));
    // MBTiles counts rows from the bottom: 2^13 - 1 - 2700 = 5491. The single line also shows that
    // the failed ask for column 4101 left no row.
    EXPECT_EQ(Sql(settings.storePath, "SELECT zoom_level, tile_column, tile_row FROM tiles"), "13|4100|5491\n");
}

TEST(TileService, AnExpiredTileIsAnsweredAtOnceAndFetchedAgainBehind)
{
    TempFolder folder("tileservice");
    FakeTileServer server;
    server.SetMaxAge(0);  // expired as soon as it is stored
    ASSERT_TRUE(server.Start());
    auto service = tiles::MakeTileService(Settings(server, folder));
    ASSERT_TRUE(Ask(*service, {12, 2000, 1300}));
    ASSERT_TRUE(Ask(*service, {12, 2001, 1300}));  // the first one is stored meanwhile
    // The new fetch never ends: the old tile must not wait for it.
    server.SetAnswer(12, 2000, 1300, TileAnswer::Hang);
    tiles::Tile tile;
    ASSERT_TRUE(Ask(*service, {12, 2000, 1300}, &tile));
    EXPECT_EQ(tile.bytes, FakeTilePng(12, 2000, 1300));
    // The two first fetches and the one behind make three. The old tile may be answered before the
    // new fetch has reached the server, so the count is waited for and not read at once.
    ASSERT_TRUE(server.WaitForRequests(3, std::chrono::seconds(10)));
    EXPECT_EQ(server.CountOf(12, 2000, 1300), 2);
    // Ends the hanging request while the service still exists; at the end of the test the service
    // is destroyed before the server, having been declared after it.
    server.Stop();
}

TEST(TileService, AServerGoneLeavesTheStoreAnsweringAndIsNotHammered)
{
    TempFolder folder("tileservice");
    FakeTileServer server;
    ASSERT_TRUE(server.Start());
    auto service = tiles::MakeTileService(Settings(server, folder));
    ASSERT_TRUE(Ask(*service, {14, 1, 1}));
    server.Stop();
    EXPECT_FALSE(Ask(*service, {14, 1, 2}));  // refused: the back-off starts
    // The server is back on the same port, where the service's template still points. Any silence
    // from here on is therefore the service's choice and not a dead address.
    ASSERT_TRUE(server.Start());
    server.ClearRequests();
    // Within the back-off only the store answers; the server hears nothing.
    EXPECT_TRUE(Ask(*service, {14, 1, 1}));
    // Ten tiles that were never stored, each answered as not found without a request.
    for (int y = 3; y < 13; ++y)
        EXPECT_FALSE(Ask(*service, {14, 1, y}));
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST(TileService, BadAnswersAreNotFoundAndNotStored)
{
    TempFolder folder("tileservice");
    FakeTileServer server;
    server.SetAnswer(9, 1, 1, TileAnswer::NotFound);
    server.SetAnswer(9, 1, 2, TileAnswer::Garbage);
    server.SetAnswer(9, 1, 3, TileAnswer::Huge);
    server.SetAnswer(9, 1, 4, TileAnswer::ServerError);
    ASSERT_TRUE(server.Start());
    const auto settings = Settings(server, folder);
    {
        auto service = tiles::MakeTileService(settings);
        // In turn a 404, garbage and a body that is too large; none may leave a row in the store.
        for (int y = 1; y <= 3; ++y)
            EXPECT_FALSE(Ask(*service, {9, 1, y})) << y;
        // A 404 or garbage is the tile's, not the server's failing.
        EXPECT_TRUE(Ask(*service, {9, 1, 5}));
        // Asked after 9/1/5, so that a back-off started by the 500 could not spoil the check
        // above.
        EXPECT_FALSE(Ask(*service, {9, 1, 4}));
        // Keys no zoom has never reach the server.
        EXPECT_FALSE(Ask(*service, {9, 512, 0}));
        EXPECT_FALSE(Ask(*service, {30, 0, 0}));
    }
    EXPECT_EQ(server.CountOf(9, 512, 0), 0);
    // Only 9/1/5 was stored: 2^9 - 1 - 5 = 506. Zoom 9 has columns 0 to 511, which is why 512
    // above is no tile.
    EXPECT_EQ(Sql(settings.storePath, "SELECT tile_row FROM tiles"), "506\n");
}

TEST(TileService, AtMostTwoAtATimeAndOneFetchPerTile)
{
    TempFolder folder("tileservice");
    FakeTileServer server;
    // Slow answers keep the first fetch of a tile open while the repeated requests for it come in,
    // and let fetches overlap so that MostAtOnce can reach its peak.
    server.SetDefaultAnswer(TileAnswer::Png, 150);
    ASSERT_TRUE(server.Start());
    auto service = tiles::MakeTileService(Settings(server, folder));
    // Held by pointer because each callback keeps its box's address and a box with a mutex cannot
    // be moved; the growing vector moves only the pointers.
    std::vector<std::unique_ptr<AnswerBox>> boxes;
    for (int i = 0; i < 8; ++i)
        for (int again = 0; again < 3; ++again) {
            boxes.push_back(std::make_unique<AnswerBox>());
            service->Request({15, 100 + i, 200}, boxes.back()->Take());
        }
    for (auto& box : boxes) {
        ASSERT_TRUE(box->Wait());
        EXPECT_TRUE(box->Found());
        // Requests that share a fetch are each answered, and exactly once.
        EXPECT_EQ(box->Answers(), 1);
    }
    // 8 tiles asked for 3 times are 24 requests to the service but 8 to the server.
    EXPECT_EQ(server.RequestCount(), 8u);
    // Equality checks both sides: never more than two, and two really used. Settings leaves the
    // number of connections at its default.
    EXPECT_EQ(server.MostAtOnce(), 2);
}

TEST(TileService, StoredTilesDoNotWaitBehindTheNetwork)
{
    TempFolder folder("tileservice");
    FakeTileServer server;
    ASSERT_TRUE(server.Start());
    auto settings = Settings(server, folder);
    // The hanging request takes the only connection, so a stored tile that needed one would never
    // be answered.
    settings.connections = 1;
    auto service = tiles::MakeTileService(settings);
    ASSERT_TRUE(Ask(*service, {16, 10, 10}));
    server.SetDefaultAnswer(TileAnswer::Hang);
    AnswerBox hanging;
    service->Request({16, 11, 10}, hanging.Take());
    ASSERT_TRUE(server.WaitForRequests(2, std::chrono::seconds(10)));
    EXPECT_TRUE(Ask(*service, {16, 10, 10}));
    EXPECT_EQ(hanging.Answers(), 0);
    // Going away answers what is still open, once.
    service.reset();
    // Read without Wait: the answer must have been given before reset() returned. Resetting by
    // hand also matters because the box is declared after the service and would otherwise be
    // destroyed first, with the callback still pointing to it.
    EXPECT_EQ(hanging.Answers(), 1);
    EXPECT_FALSE(hanging.Found());
}

TEST(TileService, KeepStoresTheTilesAndSaysWhenTheServerIsGone)
{
    TempFolder folder("tileservice");
    FakeTileServer server;
    ASSERT_TRUE(server.Start());
    const auto settings = Settings(server, folder);
    auto service = tiles::MakeTileService(settings);
    std::vector<TileKey> keys;
    for (int x = 0; x < 12; ++x)
        keys.push_back({14, 8000 + x, 5000});
    std::vector<std::pair<int, int>> seen;
    std::string error;
    ASSERT_TRUE(service->Keep(keys, [&](int done, int total) { seen.emplace_back(done, total); return true; }, &error))
        << error;
    // back() on an empty vector is undefined, so the test stops here if no progress was reported.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(12, 12));
    EXPECT_EQ(server.RequestCount(), 12u);
    // Kept tiles are not fetched again.
    ASSERT_TRUE(service->Keep(keys, nullptr, &error));
    EXPECT_EQ(server.RequestCount(), 12u);

    // A thirteenth tile that is not stored makes Keep need the server; the twelve kept ones alone
    // would not show that it is gone.
    keys.push_back({14, 9000, 5000});
    server.Stop();
    EXPECT_FALSE(service->Keep(keys, nullptr, &error));
    EXPECT_NE(error.find("cannot be reached"), std::string::npos) << error;
    // Closes the store before the sqlite3 program counts its rows; the thirteenth tile must not be
    // among them.
    service.reset();
    EXPECT_EQ(Sql(settings.storePath, "SELECT count(*) FROM tiles"), "12\n");
}

}  // namespace
