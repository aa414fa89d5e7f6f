// The fake tile server as a program, for tests written as scripts: point
// ORVANA_MAPS_TILE_SERVER at the template it prints first, then read one
// line per request. It stops on SIGINT or SIGTERM, or by itself after
// --timeout seconds (300 by default).
//
//   listening http://127.0.0.1:PORT/{z}/{x}/{y}.png
//   request<TAB>TARGET<TAB>USER-AGENT
//
// Options: --max-age=SECONDS (5 by default; negative for none),
// --port=PORT (0, any free one, by default), --timeout=SECONDS.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "support/fake_tiles/fake_tile_server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

}  // namespace

int main(int argc, char** argv)
{
    long timeout = 300;
    int maxAge = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--timeout=", 10) == 0) {
            timeout = std::strtol(argv[i] + 10, nullptr, 10);
        } else if (std::strncmp(argv[i], "--max-age=", 10) == 0) {
            maxAge = static_cast<int>(std::strtol(argv[i] + 10, nullptr, 10));
        } else {
            std::fprintf(stderr, "usage: %s [--max-age=SECONDS] [--timeout=SECONDS]\n", argv[0]);
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    testsupport::FakeTileServer server;
    server.SetMaxAge(maxAge);
    if (!server.Start()) {
        std::fprintf(stderr, "cannot start the fake tile server\n");
        return 1;
    }
    std::printf("listening %s\n", server.TileTemplate().c_str());
    std::fflush(stdout);
    std::size_t shown = 0;
    for (long tenths = 0; !g_stop && tenths < timeout * 10; ++tenths) {
        server.WaitForRequests(shown + 1, std::chrono::milliseconds(100));
        const auto requests = server.Requests();
        for (; shown < requests.size(); ++shown)
            std::printf("request\t%s\t%s\n", requests[shown].target.c_str(), requests[shown].userAgent.c_str());
        std::fflush(stdout);
    }
    server.Stop();
    return 0;
}
