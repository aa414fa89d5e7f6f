// The map's tiles through the viewer's tile service:
// - a tile answered from the store against one fetched from a loopback tile
//   server (and stored on the way), medians of alternating runs, as a ratio;
// - the store after an hour's drive watched at zoom 13: every tile a
//   640 x 480 view shows along an hour at 60 km/h, stored with 20 KiB
//   pictures (an ordinary street-map tile at that zoom), its tiles, data
//   and file size.
//
// Usage: bench_tiles [--runs=N]

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "support/fake_tiles/fake_tile_server.h"
#include "tiles/tile_service.h"
#include "tiles/tile_store.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Die(const std::string& what)
{
    std::fprintf(stderr, "bench_tiles: %s\n", what.c_str());
    std::exit(1);
}

std::string TempFolder()
{
    char name[] = "/tmp/bench_tiles.XXXXXX";
    if (!::mkdtemp(name))
        Die("no temporary folder");
    return name;
}

// Milliseconds from the request to its answer; false when none was found.
bool TimedRequest(tiles::TileService& service, const tiles::TileKey& key, double* ms)
{
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false, found = false;
    const auto start = Clock::now();
    Clock::time_point end;
    service.Request(key, [&](bool f, const tiles::Tile&) {
        std::lock_guard<std::mutex> lock(mutex);
        end = Clock::now();
        found = f;
        answered = true;
        done.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    if (!done.wait_for(lock, std::chrono::seconds(10), [&] { return answered; }))
        Die("a request was never answered");
    *ms = std::chrono::duration<double, std::milli>(end - start).count();
    return found;
}

void StoreAgainstServer(int runs)
{
    testsupport::FakeTileServer server;
    server.SetMaxAge(86400);
    if (!server.Start())
        Die("the loopback tile server did not start");
    const std::string folder = TempFolder();
    tiles::ServiceSettings settings;
    settings.tileServer = server.TileTemplate();
    settings.storePath = folder + "/tiles.mbtiles";
    settings.userAgent = "Orvana/bench";
    std::vector<double> fetched, stored;
    {
        auto service = tiles::MakeTileService(settings);
        // Tiles of one zoom-15 neighbourhood, each fetched once, then asked
        // again a run later, when the writer has stored it.
        const auto key = [](int i) { return tiles::TileKey{15, 26093 + i % 40, 15395 + i / 40}; };
        double ms = 0;
        if (!TimedRequest(*service, key(0), &ms))
            Die("the first tile was not fetched");
        for (int i = 1; i <= runs; ++i) {
            if (!TimedRequest(*service, key(i), &ms))
                Die("a tile was not fetched");
            fetched.push_back(ms);
            if (!TimedRequest(*service, key(i - 1), &ms))
                Die("a stored tile was not found");
            stored.push_back(ms);
        }
    }
    const std::size_t asked = server.RequestCount();
    std::printf("tile answered, %d runs each (median):\n", runs);
    std::printf("  fetched from the loopback server and stored  %8.3f ms\n", bench::Median(fetched));
    std::printf("  from the store                               %8.3f ms\n", bench::Median(stored));
    std::printf("  ratio store / server                         %8.3f\n",
                bench::Median(stored) / bench::Median(fetched));
    std::printf("  requests the server saw: %zu for %d tiles\n", asked, runs + 1);
    std::system(("rm -rf '" + folder + "'").c_str());
}

// Web Mercator pixel of a point at zoom z (256-pixel tiles).
void Pixel(double lat, double lng, int z, double* px, double* py)
{
    const double scale = 256.0 * std::ldexp(1.0, z);
    *px = (lng + 180.0) / 360.0 * scale;
    const double s = std::sin(lat * M_PI / 180.0);
    *py = (0.5 - std::log((1 + s) / (1 - s)) / (4 * M_PI)) * scale;
}

void HourAtZoom13()
{
    constexpr int kZoom = 13, kViewW = 640, kViewH = 480, kTileBytes = 20 * 1024;
    // An hour at 60 km/h, a fix a second, bending gently.
    std::set<tiles::TileKey> shown;
    double lat = 10.775, lng = 106.6933, heading = 0.6;
    for (int s = 0; s < 3600; ++s) {
        heading += 0.002 * std::sin(s / 300.0);
        const double metres = 60000.0 / 3600.0;
        lat += metres * std::cos(heading) / 111320.0;
        lng += metres * std::sin(heading) / (111320.0 * std::cos(lat * M_PI / 180.0));
        double px = 0, py = 0;
        Pixel(lat, lng, kZoom, &px, &py);
        for (int x = static_cast<int>(std::floor((px - kViewW / 2) / 256)); x <= static_cast<int>((px + kViewW / 2) / 256); ++x)
            for (int y = static_cast<int>(std::floor((py - kViewH / 2) / 256)); y <= static_cast<int>((py + kViewH / 2) / 256); ++y)
                shown.insert({kZoom, x, y});
    }
    const std::string folder = TempFolder();
    std::mt19937 random(13);
    std::int64_t data = 0, file = 0;
    {
        auto store = tiles::TileStore::Open(folder + "/tiles.mbtiles", 500LL * 1024 * 1024);
        if (!store)
            Die("no store");
        // A PNG's signature, then bytes that do not compress.
        std::string picture("\x89PNG\r\n\x1a\n", 8);
        for (const tiles::TileKey& key : shown) {
            picture.resize(8);
            while (picture.size() < static_cast<std::size_t>(kTileBytes))
                picture.push_back(static_cast<char>(random()));
            if (!store->Put(key, picture, 0))
                Die("a tile was not stored");
        }
        store->Maintain();
        data = store->DataBytes();
        file = store->FileBytes();
    }
    struct stat st{};
    ::stat((folder + "/tiles.mbtiles").c_str(), &st);
    std::printf("an hour at 60 km/h watched at zoom %d in a %dx%d view:\n", kZoom, kViewW, kViewH);
    std::printf("  tiles shown            %8zu\n", shown.size());
    std::printf("  tile data              %8.2f MiB\n", data / 1048576.0);
    std::printf("  store file             %8.2f MiB (%.3f of the data)\n", st.st_size / 1048576.0,
                static_cast<double>(st.st_size) / static_cast<double>(data));
    std::printf("  pages in use           %8.2f MiB\n", file / 1048576.0);
    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    StoreAgainstServer(bench::IntOption(argc, argv, "--runs", 201));
    HourAtZoom13();
    return 0;
}
