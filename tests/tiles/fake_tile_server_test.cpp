// The fake tile server itself, through the curl program: what other tests
// rely on it for (colours, max-age, failures, counts, the same port after a
// restart).

#include <gtest/gtest.h>

#include <future>

#include "support/fake_tiles/fake_tile_server.h"
#include "support/run_command.h"

namespace {

using testsupport::FakeTileServer;
using testsupport::RunCommand;
using testsupport::TileAnswer;

std::string TileUrl(const FakeTileServer& server, int z, int x, int y)
{
    return "http://127.0.0.1:" + std::to_string(server.Port()) + "/" + std::to_string(z) + "/" +
           std::to_string(x) + "/" + std::to_string(y) + ".png";
}

// "STATUS SIZE" of one request, and the headers in `headers`.
std::string Fetch(const std::string& url, std::string* headers = nullptr)
{
    std::string out;
    RunCommand("curl -s -A 'probe/1' -D - -o /dev/null -w '%{http_code} %{size_download}' --max-time 3 " + url, &out,
               10);
    if (headers)
        *headers = out;
    // The -w text is the last thing curl prints and no line break follows it, so what comes after
    // the last '\n' is status and size. Without a response there are no headers: rfind gives npos,
    // npos + 1 is 0, and the whole output, beginning "000", is returned.
    return out.substr(out.rfind('\n') + 1);
}

TEST(FakeTileServer, ColoursDifferBetweenNeighboursAndZooms)
{
    // One step in x, in y and in zoom: a mixed-up tile then shows by its colour.
    const auto c = testsupport::TileColour(13, 4200, 2900);
    EXPECT_FALSE(c == testsupport::TileColour(13, 4201, 2900));
    EXPECT_FALSE(c == testsupport::TileColour(13, 4200, 2901));
    EXPECT_FALSE(c == testsupport::TileColour(14, 4200, 2900));
    EXPECT_EQ(testsupport::FakeTilePng(3, 1, 2).compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
}

TEST(FakeTileServer, AnswersAsToldCountsAndRestartsOnTheSamePort)
{
    FakeTileServer server;
    server.SetMaxAge(7);
    server.SetAnswer(5, 1, 1, TileAnswer::NotFound);
    server.SetAnswer(5, 1, 2, TileAnswer::ServerError);
    server.SetAnswer(5, 1, 3, TileAnswer::Garbage);
    server.SetAnswer(5, 1, 4, TileAnswer::Close);
    ASSERT_TRUE(server.Start());

    std::string headers;
    EXPECT_EQ(Fetch(TileUrl(server, 5, 1, 0), &headers),
              "200 " + std::to_string(testsupport::FakeTilePng(5, 1, 0).size()));
    EXPECT_NE(headers.find("Cache-Control: max-age=7"), std::string::npos);
    EXPECT_EQ(Fetch(TileUrl(server, 5, 1, 1)).substr(0, 3), "404");
    EXPECT_EQ(Fetch(TileUrl(server, 5, 1, 2)).substr(0, 3), "500");
    // Garbage comes with status 200 and a 22-byte body, so a client can tell it from a tile only
    // by its content.
    EXPECT_EQ(Fetch(TileUrl(server, 5, 1, 3)), "200 22");
    EXPECT_EQ(Fetch(TileUrl(server, 5, 1, 4)).substr(0, 3), "000");
    // The closed connection counts too: 5/1/0 to 5/1/4 make five.
    EXPECT_EQ(server.RequestCount(), 5u);
    EXPECT_EQ(server.CountOf(5, 1, 0), 1);
    EXPECT_EQ(server.Requests()[0].userAgent, "probe/1");

    // Taken from the first run for the comparison below: a client holding the old URL finds the
    // server again only on the same port.
    const int port = server.Port();
    server.Stop();
    EXPECT_EQ(Fetch(TileUrl(server, 5, 1, 0)).substr(0, 3), "000");
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.Port(), port);
    EXPECT_EQ(Fetch(TileUrl(server, 5, 1, 0)).substr(0, 3), "200");
}

TEST(FakeTileServer, SlowAnswersOverlapAndHangingOnesEndAtStop)
{
    FakeTileServer server;
    // The delay keeps the first request open while the second arrives; otherwise one could end
    // before the other began and MostAtOnce would stay at 1.
    server.SetDefaultAnswer(TileAnswer::Png, 400);
    server.SetAnswer(1, 0, 0, TileAnswer::Hang);
    ASSERT_TRUE(server.Start());
    // launch::async forces a thread for each request. The default policy may defer the call until
    // get(), which would run the two one after the other.
    auto a = std::async(std::launch::async, [&] { return Fetch(TileUrl(server, 2, 0, 0)); });
    auto b = std::async(std::launch::async, [&] { return Fetch(TileUrl(server, 2, 0, 1)); });
    EXPECT_EQ(a.get().substr(0, 3), "200");
    EXPECT_EQ(b.get().substr(0, 3), "200");
    EXPECT_EQ(server.MostAtOnce(), 2);

    auto hung = std::async(std::launch::async, [&] { return Fetch(TileUrl(server, 1, 0, 0)); });
    // The third request is the hanging one. Stopping before it has arrived would only show a
    // refused connection, which curl reports as 000 as well.
    ASSERT_TRUE(server.WaitForRequests(3, std::chrono::seconds(5)));
    server.Stop();
    EXPECT_EQ(hung.get().substr(0, 3), "000");
}

}  // namespace
