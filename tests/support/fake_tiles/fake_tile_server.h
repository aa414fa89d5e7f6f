#pragma once
// A map tile server on the loopback address for tests: GET /Z/X/Y.png gives
// a 256 x 256 PNG of one solid colour computed from z, x and y (TileColour),
// so that a test can tell a tile by its bytes or by the pixels on screen.
// Answers carry "Cache-Control: max-age=N". Every request is counted and
// kept with its User-Agent. Chosen tiles can be answered with 404, 500,
// garbage, slowly, never (the connection held open) or by a closed
// connection. Stop() and Start() again listen on the same port, so a test
// can take "the network" away and bring it back. One thread per connection,
// so slow answers do not hold up the others and the most connections open
// at once can be told.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace testsupport {

struct TileRgb {
    unsigned char r = 0, g = 0, b = 0;
    bool operator==(const TileRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The colour the server paints tile z/x/y (each channel 40..239).
TileRgb TileColour(int z, int x, int y);
// The PNG the server hands out for z/x/y.
std::string FakeTilePng(int z, int x, int y);

enum class TileAnswer {
    Png,          // 200 with the tile
    NotFound,     // 404
    ServerError,  // 500
    Garbage,      // 200 with bytes that are no picture
    Hang,         // reads the request and never answers (until Stop)
    Close,        // closes the connection without a word
    Huge,         // 200 with a body of 4 MiB
};

struct FakeTileRequest {
    std::string target;  // path as requested
    std::string userAgent;
    int z = -1, x = -1, y = -1;  // -1 when the path names no tile
};

class FakeTileServer {
public:
    FakeTileServer();
    ~FakeTileServer();
    FakeTileServer(const FakeTileServer&) = delete;
    FakeTileServer& operator=(const FakeTileServer&) = delete;

    // Listens on 127.0.0.1, on the port of an earlier Start() when there
    // was one, else on one the system picks. False when the socket cannot
    // be set up.
    bool Start();
    // Closes the listening socket and every open connection (a hanging
    // answer ends then); new connections are refused until Start().
    void Stop();

    int Port() const { return port_; }
    // "http://127.0.0.1:PORT/{z}/{x}/{y}.png".
    std::string TileTemplate() const;

    // The max-age sent with every tile; negative sends no Cache-Control.
    void SetMaxAge(int seconds);
    // How tile z/x/y is answered, after `delayMs` (the delay ends early at
    // Stop()).
    void SetAnswer(int z, int x, int y, TileAnswer answer, int delayMs = 0);
    // How every tile without an answer of its own is answered.
    void SetDefaultAnswer(TileAnswer answer, int delayMs = 0);

    std::vector<FakeTileRequest> Requests() const;
    std::size_t RequestCount() const;
    // Requests for tile z/x/y so far.
    int CountOf(int z, int x, int y) const;
    // The most requests that were being answered at one time.
    int MostAtOnce() const;
    void ClearRequests();
    // Waits until at least `count` requests have arrived; false at the
    // time-out.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Rule {
        TileAnswer answer = TileAnswer::Png;
        int delayMs = 0;
    };
    void Run();
    void Serve(int fd);
    bool Pause(int ms);  // false when stopped meanwhile

    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    bool stop_ = false;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    struct Worker {
        std::thread thread;
        bool done = false;
    };
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<int> openFds_;
    std::vector<FakeTileRequest> requests_;
    std::map<std::tuple<int, int, int>, Rule> rules_;
    Rule defaultRule_;
    int maxAge_ = 5;
    int busy_ = 0;
    int mostBusy_ = 0;
};

}  // namespace testsupport
