/*
 * Serves generated map tiles over HTTP and can be told to answer late, wrongly or not at all.
 * Run() accepts connections on one thread and gives each its own worker, where Serve() reads one
 * request, records it, picks the rule for its tile, waits if the rule says so and replies. Rules,
 * records, counters and the list of open sockets are shared under mutex_; changed_ signals both
 * new requests and the stop. Stop() must end the waits and the accept thread before it joins the
 * workers.
 */
#include "support/fake_tiles/fake_tile_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "support/png_encode.h"

namespace testsupport {

namespace {

// Limits the request head; a body is not read on purpose, since the answer depends on the head
// alone.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// The -1 left behind makes a second call do nothing.
void CloseFd(int* fd)
{
    if (*fd >= 0)
        ::close(*fd);
    *fd = -1;
}

// At most eight digits, so atoi below stays within the range of an int.
bool IsNumber(const std::string& text)
{
    return !text.empty() && text.size() < 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// z, x, y from "/Z/X/Y.png"; false for any other path.
bool TileOf(const std::string& path, int* z, int* x, int* y)
{
    const std::string suffix = ".png";
    if (path.size() < 2 + suffix.size() || path[0] != '/' ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string tile = path.substr(1, path.size() - 1 - suffix.size());
    const std::size_t first = tile.find('/');
    // The check matters because npos + 1 wraps to 0 and would start the search from the beginning
    // again. For "3/4/2" the slashes are at 1 and 3.
    const std::size_t second = first == std::string::npos ? first : tile.find('/', first + 1);
    if (second == std::string::npos)
        return false;
    const std::string zs = tile.substr(0, first), xs = tile.substr(first + 1, second - first - 1),
                      ys = tile.substr(second + 1);
    // The results are written only after this check, so a path that is no tile leaves the caller's
    // values as they were.
    if (!IsNumber(zs) || !IsNumber(xs) || !IsNumber(ys))
        return false;
    *z = std::atoi(zs.c_str());
    *x = std::atoi(xs.c_str());
    *y = std::atoi(ys.c_str());
    return true;
}

// send may take only part of the data, so it goes on from where it stopped. An error or the time
// limit set in Serve() ends it quietly, with the answer cut short.
void SendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// A negative maxAge leaves out the Cache-Control line, while 0 writes "max-age=0"; the error
// answers use -1.
std::string Response(const std::string& status, const std::string& type, const std::string& body, int maxAge)
{
    std::string response = "HTTP/1.1 " + status + "\r\n";
    if (!type.empty())
        response += "Content-Type: " + type + "\r\n";
    response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (maxAge >= 0)
        response += "Cache-Control: max-age=" + std::to_string(maxAge) + "\r\n";
    response += "Connection: close\r\n\r\n";
    return response + body;
}

}  // namespace

// The colour depends on the tile's numbers alone, so a test can work out which tile a pixel came
// from or should show.
TileRgb TileColour(int z, int x, int y)
{
    // Neighbours and the same place at the next zoom differ in every channel.
    const auto channel = [](long v) { return static_cast<unsigned char>(40 + ((v % 200) + 200) % 200); };
    // For z 1, x 2, y 3 red is 106 + 17 = 123, giving 163; green is 213 + 29 = 242, reduced to 42,
    // giving 82; blue is 14 + 39 + 23 = 76, giving 116. Values lie between 40 and 239, and the
    // added 200 keeps negative numbers in that range.
    return {channel(x * 53L + z * 17L), channel(y * 71L + z * 29L), channel(x * 7L + y * 13L + z * 23L)};
}

// One flat colour over the whole tile, so any pixel of it can be compared with TileColour().
std::string FakeTilePng(int z, int x, int y)
{
    constexpr int kSize = 256;
    const TileRgb c = TileColour(z, x, y);
    std::string rgb;
    rgb.reserve(kSize * kSize * 3);
    for (int i = 0; i < kSize * kSize; ++i) {
        rgb += static_cast<char>(c.r);
        rgb += static_cast<char>(c.g);
        rgb += static_cast<char>(c.b);
    }
    return EncodePngRgb(kSize, kSize, rgb);
}

FakeTileServer::FakeTileServer() = default;

FakeTileServer::~FakeTileServer()
{
    Stop();
}

// Does nothing when already running. Otherwise it binds port_, which holds the port of the last
// successful start, so a restarted server keeps its address.
bool FakeTileServer::Start()
{
    if (acceptThread_.joinable())
        return true;
    // Only the listening socket is non-blocking, so that the accept loop in Run() can end; the
    // accepted ones block, with time limits.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0)
        return false;
    // The same port again right after Stop(), past its TIME_WAIT sockets.
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only
    address.sin_port = htons(static_cast<uint16_t>(port_));
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        CloseFd(&listenFd_);
        return false;
    }
    port_ = ntohs(address.sin_port);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Must be false before a worker runs, or Pause() would return at once and the delayed
        // answers would be dropped.
        stop_ = false;
    }
    acceptThread_ = std::thread([this] { Run(); });
    return true;
}

// The order matters: flag the stop, wake the workers and the accept thread, join that thread so
// that no worker is added, then join the workers.
void FakeTileServer::Stop()
{
    if (!acceptThread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        // Wakes workers blocked in recv; the fds stay theirs to close.
        for (int fd : openFds_)
            ::shutdown(fd, SHUT_RDWR);
    }
    // Wakes workers that sit in Pause(), including those told to hang for good.
    changed_.notify_all();
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write(wakeFds_[1], &wake, 1);
    acceptThread_.join();
    CloseFd(&listenFd_);
    CloseFd(&wakeFds_[0]);
    CloseFd(&wakeFds_[1]);
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taken out under the lock but joined without it, because a worker needs the mutex to
        // close its socket and mark itself done.
        workers.swap(workers_);
    }
    for (auto& w : workers)
        w->thread.join();
}

std::string FakeTileServer::TileTemplate() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/{z}/{x}/{y}.png";
}

// Applies to requests recorded from now on; one already waiting keeps the age it read.
void FakeTileServer::SetMaxAge(int seconds)
{
    std::lock_guard<std::mutex> lock(mutex_);
    maxAge_ = seconds;
}

// Replaces an earlier rule for the same tile. Rules outlive ClearRequests(), and a request already
// waiting keeps the rule it was given.
void FakeTileServer::SetAnswer(int z, int x, int y, TileAnswer answer, int delayMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    rules_[{z, x, y}] = {answer, delayMs};
}

void FakeTileServer::SetDefaultAnswer(TileAnswer answer, int delayMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    defaultRule_ = {answer, delayMs};
}

std::vector<FakeTileRequest> FakeTileServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Counts requests for other paths as well as tiles, since Serve() records both.
std::size_t FakeTileServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

int FakeTileServer::CountOf(int z, int x, int y) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const FakeTileRequest& r) {
        return r.z == z && r.x == x && r.y == y;
    }));
}

// The highest number of requests in work at the same time, delayed and hanging ones included,
// which shows whether a client keeps to its limit.
int FakeTileServer::MostAtOnce() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return mostBusy_;
}

// The peak restarts from the requests still in work, not from zero, since those still count
// towards the next one.
void FakeTileServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
    mostBusy_ = busy_;
}

// Counts from the last ClearRequests(), so it returns at once when enough have come already. A
// request counts when it is recorded, which is before it is answered; false means time ran out.
bool FakeTileServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

// Waits for the time given, or until the stop when it is negative. Returns false when the server
// is stopping, and the caller then sends nothing.
bool FakeTileServer::Pause(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (ms < 0)
        changed_.wait(lock, [&] { return stop_; });
    else
        changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop_; });
    return !stop_;
}

// Waits on the wake pipe and the listening socket; the pipe is looked at first, so a stop comes
// before new connections.
void FakeTileServer::Run()
{
    while (true) {
        pollfd fds[2] = {{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        if (::poll(fds, 2, 1000) < 0)
            continue;
        if (fds[0].revents)
            break;
        {
            // Workers that have ended are joined as new ones come.
            std::lock_guard<std::mutex> lock(mutex_);
            // A worker sets done under this mutex as its last step, so once it is seen here the
            // worker no longer needs the lock and the join cannot deadlock.
            for (auto& w : workers_)
                if (w->done && w->thread.joinable())
                    w->thread.join();
            workers_.erase(std::remove_if(workers_.begin(), workers_.end(),
                                          [](const std::unique_ptr<Worker>& w) { return !w->thread.joinable(); }),
                           workers_.end());
        }
        if (!(fds[1].revents & POLLIN))
            continue;
        while (true) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                break;
            std::lock_guard<std::mutex> lock(mutex_);
            // Listed before the worker starts, so that Stop() can reach the socket and the worker
            // finds it there when it finishes.
            openFds_.push_back(fd);
            auto worker = std::make_unique<Worker>();
            // The worker gets the plain pointer, which stays valid when the vector grows, because
            // the object itself is held by the unique_ptr.
            Worker* w = worker.get();
            w->thread = std::thread([this, fd, w] {
                Serve(fd);
                std::lock_guard<std::mutex> done(mutex_);
                w->done = true;
            });
            workers_.push_back(std::move(worker));
        }
    }
}

// Runs on a worker thread and handles one request per connection. It owns the socket and closes it
// through finish on both ways out.
void FakeTileServer::Serve(int fd)
{
    // A client that stops sending or reading cannot hold a worker long.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::string data;
    std::size_t headerEnd = std::string::npos;
    // Reads until the blank line after the headers. The client closing, an error, the time limit
    // or too much data ends the loop without one, and the request is then neither recorded nor
    // answered.
    while (headerEnd == std::string::npos && data.size() < kMaxRequestBytes) {
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        data.append(buffer, static_cast<std::size_t>(got));
        headerEnd = data.find("\r\n\r\n");
    }
    // Removing and closing under one lock keeps Stop() from shutting down a number that the system
    // has already given to another socket.
    const auto finish = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
        ::close(fd);
    };
    if (headerEnd == std::string::npos) {
        finish();
        return;
    }
    FakeTileRequest request;
    const std::size_t lineEnd = data.find("\r\n");
    const std::string requestLine = data.substr(0, lineEnd);
    const std::size_t space1 = requestLine.find(' ');
    const std::size_t space2 = space1 == std::string::npos ? space1 : requestLine.find(' ', space1 + 1);
    const std::string method = requestLine.substr(0, space1);
    // For "GET /3/4/2.png HTTP/1.1" the spaces are at 3 and 14, so the target is the 14 - 3 - 1 =
    // 10 characters from position 4.
    if (space1 != std::string::npos)
        request.target = requestLine.substr(space1 + 1, space2 == std::string::npos ? space2 : space2 - space1 - 1);
    // The last header ends exactly at headerEnd, which moves the position past it and stops the
    // loop; with no headers it does not run.
    for (std::size_t at = lineEnd + 2; at < headerEnd;) {
        const std::size_t end = data.find("\r\n", at);
        const std::string line = data.substr(at, end - at);
        at = end + 2;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name == "user-agent") {
            const std::size_t value = line.find_first_not_of(' ', colon + 1);
            request.userAgent = value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    // The query is cut off for the match but stays in the recorded target.
    const bool isTile = method == "GET" && TileOf(request.target.substr(0, request.target.find('?')), &request.z,
                                                  &request.x, &request.y);
    Rule rule;
    int maxAge = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded in the same locked step that picks the rule and raises the counter, so the
        // counts and the peak agree.
        requests_.push_back(request);
        const auto found = rules_.find({request.z, request.x, request.y});
        rule = found != rules_.end() ? found->second : defaultRule_;
        maxAge = maxAge_;
        mostBusy_ = std::max(mostBusy_, ++busy_);
    }
    changed_.notify_all();

    // A delay of zero or less means no wait; a negative one is not passed on, since Pause() would
    // take it as waiting for the stop. The delay applies to paths that are no tile too.
    bool answer = rule.delayMs <= 0 || Pause(rule.delayMs);
    std::string reply;
    if (answer && !isTile) {
        reply = Response("404 Not Found", "text/plain", "not found\n", -1);
    } else if (answer) {
        switch (rule.answer) {
        case TileAnswer::Png:
            reply = Response("200 OK", "image/png", FakeTilePng(request.z, request.x, request.y), maxAge);
            break;
        case TileAnswer::NotFound: reply = Response("404 Not Found", "text/plain", "no tile\n", -1); break;
        case TileAnswer::ServerError:
            reply = Response("500 Internal Server Error", "text/plain", "broken\n", -1);
            break;
        case TileAnswer::Garbage:
            // Sent as a successful picture, so the client meets the trouble only when it decodes
            // the 22 bytes. The length is given because the text is raw bytes.
            reply = Response("200 OK", "image/png", std::string("\x01\x02garbage, no picture\xff", 22), maxAge);
            break;
        // Holds the connection open without a byte until Stop(), or until then from the client's
        // side its own time limit; the reply stays empty.
        case TileAnswer::Hang: Pause(-1); break;
        case TileAnswer::Close: break;
        // 4 << 20 is 4194304 bytes, to try a client's limit on the size of an answer.
        case TileAnswer::Huge: reply = Response("200 OK", "image/png", std::string(4 << 20, 'x'), maxAge); break;
        }
    }
    // No longer busy before the answer leaves: the client may ask again the
    // moment it has read it, before this thread runs on.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --busy_;
    }
    // Empty after a hang, a plain close or a stop during the delay; the client then sees the
    // connection end without an answer.
    if (!reply.empty())
        SendAll(fd, reply);
    finish();
}

}  // namespace testsupport
