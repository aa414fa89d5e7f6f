/*
 * Answers HTTP requests on one thread and records the requests and the reports that pages post.
 * Start() loads the scripts, opens the socket and starts Run(), which polls the connections,
 * gathers their bytes and passes them to HandleRequest() until a whole request is there; Respond()
 * writes the answer and Run() closes the connection. The records and the report handler are shared
 * with the calling threads under mutex_, while the scripts are set before the thread starts and
 * read without the lock. Stop() wakes the thread through a pipe and joins it before it closes the
 * descriptors.
 */
#include "support/fake_maps/fake_maps_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/png_encode.h"

namespace testsupport {

namespace {

// 1 MiB for head and body together; a connection that has sent more is closed without an answer.
constexpr std::size_t kMaxRequestBytes = 1 << 20;
constexpr std::size_t kMaxConnections = 64;

// Returns -1 for a character that is no hex digit, which PercentDecode() uses to tell a real
// escape from a stray percent sign.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes form style text: "%2F" gives 2 * 16 + 15 = 47, a slash, and "+" gives a space. A broken
// or cut off escape such as "a%2" is kept as it stands rather than rejected.
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else if (text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// Changes ASCII letters only, whatever the locale, which is enough to compare header names.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// One to eight digits, so the largest value is 99999999 and the later conversion to a number
// cannot overflow; a sign or a space makes it false.
bool IsNumber(const std::string& text)
{
    return !text.empty() && text.size() < 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "Z/X/Y" from "/tiles/Z/X/Y.png"; empty for any other path.
std::string TileOf(const std::string& path)
{
    const std::string prefix = "/tiles/", suffix = ".png";
    if (path.size() <= prefix.size() + suffix.size() || path.compare(0, prefix.size(), prefix) != 0 ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    // For "/tiles/3/4/2.png" this takes 16 - 7 - 4 = 5 characters from position 7, "3/4/2". A
    // further slash would end up in the last part, where IsNumber() refuses it.
    const std::string tile = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    const std::size_t first = tile.find('/'), second = tile.find('/', first + 1);
    if (first == std::string::npos || second == std::string::npos ||
        !IsNumber(tile.substr(0, first)) || !IsNumber(tile.substr(first + 1, second - first - 1)) ||
        !IsNumber(tile.substr(second + 1)))
        return {};
    return tile;
}

// The parity of x + y picks the colour, so tiles that share a side differ: 0,0 is light and 1,0 is
// dark. The zoom plays no part.
std::string TilePng(long x, long y)
{
    constexpr int kSize = 256;
    const bool light = (x + y) % 2 == 0;
    std::string rgb;
    rgb.reserve(kSize * kSize * 3);
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            // Only the top two rows and the left two columns are dark; the right and bottom
            // borders of a tile come from its neighbours.
            const bool edge = row < 2 || column < 2;
            const unsigned char r = edge ? 90 : light ? 236 : 214;
            const unsigned char g = edge ? 90 : light ? 230 : 222;
            const unsigned char b = edge ? 90 : light ? 210 : 200;
            rgb += static_cast<char>(r);
            rgb += static_cast<char>(g);
            rgb += static_cast<char>(b);
        }
    }
    return EncodePngRgb(kSize, kSize, rgb);
}

// Sets the descriptor to -1, so closing twice does nothing; Run() also takes -1 as the mark of a
// finished connection.
void CloseFd(int* fd)
{
    if (*fd >= 0)
        ::close(*fd);
    *fd = -1;
}

// Leaves the text untouched when the file cannot be opened; binary mode keeps the bytes as they
// are.
bool ReadText(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream read;
    read << in.rdbuf();
    *text = read.str();
    return true;
}

}  // namespace

// The first pair with the name wins, and a missing name gives the same empty string as a name
// without a value. In "a=1&b=2" a search for "b" looks at positions 0 to 3, then 4 to 7, and
// returns "2".
std::string QueryValue(const std::string& query, const std::string& name)
{
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        // Split before decoding, so that an escaped "&" or "=" inside a value does not end it.
        const std::string pair = query.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (PercentDecode(pair.substr(0, equals)) == name)
            return equals == std::string::npos ? std::string() : PercentDecode(pair.substr(equals + 1));
        start = end + 1;
    }
    return {};
}

// A client's socket with the bytes received so far; a request may come in several pieces, so they
// are kept between polls.
struct FakeMapsServer::Connection {
    int fd = -1;
    std::string data;
};

FakeMapsServer::FakeMapsServer(std::string scriptPath) : scriptPath_(std::move(scriptPath)) {}

FakeMapsServer::~FakeMapsServer()
{
    Stop();
}

// Returns true without doing anything when the thread already runs. After a Stop() it reads the
// scripts again and gets a new port, so addresses taken from Origin() earlier no longer hold.
bool FakeMapsServer::Start()
{
    if (thread_.joinable())
        return true;
    const std::size_t slash = scriptPath_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : scriptPath_.substr(0, slash);
    std::string fake;
    if (!ReadText(folder + "/fake_report.js", &reporter_) || !ReadText(scriptPath_, &fake))
        return false;
    // The reporter goes first in the served text, so its definitions are there when the fake's own
    // code runs.
    script_ = reporter_ + "\n" + fake;

    // Non-blocking, because Run() accepts in a loop that ends when accept4 finds no more
    // connections waiting.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only
    // Port 0 lets the system choose a free one; getsockname below then reads which it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        CloseFd(&listenFd_);
        return false;
    }
    // Set before the thread starts and after the socket listens, so a caller can use Origin() as
    // soon as Start() has returned true.
    port_ = ntohs(address.sin_port);
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

// May be called repeatedly or without a successful Start(). The join comes before the closing,
// since Run() polls these descriptors until it ends.
void FakeMapsServer::Stop()
{
    if (thread_.joinable()) {
        stop_ = true;
        const char wake = 1;
        // Makes poll return at once; without it the thread would notice stop_ only when another
        // event or the one second limit ended the wait.
        [[maybe_unused]] const auto written = ::write(wakeFds_[1], &wake, 1);
        thread_.join();
    }
    CloseFd(&listenFd_);
    CloseFd(&wakeFds_[0]);
    CloseFd(&wakeFds_[1]);
}

std::string FakeMapsServer::Origin() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string FakeMapsServer::TileTemplate() const
{
    return Origin() + "/tiles/{z}/{x}/{y}.png";
}

std::vector<std::string> FakeMapsServer::TileRequests() const
{
    std::vector<std::string> tiles;
    // Works on the copy that Requests() returns, so the lock is not held while the paths are
    // parsed.
    for (const FakeMapsRequest& request : Requests()) {
        const std::string tile = TileOf(request.target);
        if (request.method == "GET" && !tile.empty())
            tiles.push_back(tile);
    }
    return tiles;
}

std::vector<FakeMapsRequest> FakeMapsServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<FakeMapsReport> FakeMapsServer::Reports() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
}

// An empty page matches reports of any page. They are then merged by sequence number, with equal
// numbers left in order of arrival.
std::vector<FakeMapsReport> FakeMapsServer::ReportsOf(const std::string& kind, const std::string& page) const
{
    std::vector<FakeMapsReport> found;
    for (const FakeMapsReport& report : Reports())
        if (report.kind == kind && (page.empty() || report.page == page))
            found.push_back(report);
    // Reports travel on separate connections and may arrive out of order.
    std::stable_sort(found.begin(), found.end(),
                     [](const FakeMapsReport& a, const FakeMapsReport& b) { return a.seq < b.seq; });
    return found;
}

// Forgets the requests too, and the keys by which repeated reports are known: a report sent again
// after this call counts as new.
void FakeMapsServer::ClearReports()
{
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.clear();
    reportKeys_.clear();
    requests_.clear();
}

void FakeMapsServer::SetReportHandler(std::function<void(const FakeMapsReport&)> handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

// The loop of the server thread. The pipe is entry 0 and the listening socket entry 1 of the poll
// list, so connection i is entry i + 2.
void FakeMapsServer::Run()
{
    std::vector<Connection> connections;
    while (!stop_) {
        std::vector<pollfd> fds;
        fds.push_back({wakeFds_[0], POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        for (const Connection& c : connections)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 1000) < 0)
            continue;
        // Checked before any connection is served, so a stop does not wait for further answers.
        if (fds[0].revents)
            break;
        // Read the open connections first: the indexes match `fds` only
        // until new connections are added.
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (!fds[i + 2].revents)
                continue;
            Connection& c = connections[i];
            char buffer[16384];
            const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
            // Zero bytes mean that the client has closed its side and a negative count is an
            // error; either ends the connection, even with half a request received.
            bool done = got <= 0;
            if (got > 0) {
                c.data.append(buffer, static_cast<std::size_t>(got));
                done = c.data.size() > kMaxRequestBytes || HandleRequest(c);
            }
            if (done)
                CloseFd(&c.fd);
        }
        // Closed connections are removed after the loop, because removing them inside it would
        // shift the indexes away from the poll list.
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [](const Connection& c) { return c.fd < 0; }),
                          connections.end());
        if (fds[1].revents & POLLIN) {
            // Takes the waiting connections in one go; they are polled for data in the next round.
            while (true) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0)
                    break;
                // Idle connections opened ahead of time are dropped first.
                if (connections.size() >= kMaxConnections) {
                    CloseFd(&connections.front().fd);
                    connections.erase(connections.begin());
                }
                connections.push_back({fd, {}});
            }
        }
    }
    for (Connection& c : connections)
        CloseFd(&c.fd);
}

// True when a whole request was there and has been answered.
bool FakeMapsServer::HandleRequest(Connection& connection)
{
    // Looks at the whole buffer from its start on each call, so a false return costs nothing but
    // another try after the next bytes.
    const std::string& data = connection.data;
    const std::size_t headerEnd = data.find("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return false;
    std::istringstream head(data.substr(0, headerEnd));
    std::string method, target, line;
    head >> method >> target;
    // Drops the rest of the request line, the HTTP version, so that the loop below begins with the
    // first header.
    std::getline(head, line);
    std::size_t contentLength = 0;
    std::string userAgent;
    while (std::getline(head, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = Lower(line.substr(0, colon));
        if (name == "content-length")
            contentLength = std::strtoul(line.c_str() + colon + 1, nullptr, 10);
        else if (name == "user-agent")
            userAgent = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    // getline splits at the line feed and leaves the carriage return, except on the last header,
    // which was cut off before it.
    if (!userAgent.empty() && userAgent.back() == '\r')
        userAgent.pop_back();
    // The 4 is the blank line's "\r\n\r\n": with the head ending at 100 and a body of 20 bytes,
    // 124 bytes must be there. Nothing has been recorded yet, so an incomplete request is not
    // counted twice.
    if (data.size() < headerEnd + 4 + contentLength)
        return false;
    const std::string body = data.substr(headerEnd + 4, contentLength);

    std::function<void(const FakeMapsReport&)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back({method, target, userAgent});
        // Copied so that it can be called without the lock; a handler may then call Requests() or
        // Reports() without a deadlock.
        handler = handler_;
    }
    const std::size_t question = target.find('?');
    const std::string path = target.substr(0, question);
    const std::string query = question == std::string::npos ? std::string() : target.substr(question + 1);

    if (method == "GET" && !TileOf(path).empty()) {
        const std::string tile = TileOf(path);
        const std::size_t first = tile.find('/'), second = tile.find('/', first + 1);
        Respond(connection.fd, "200 OK", "image/png",
                TilePng(std::strtol(tile.c_str() + first + 1, nullptr, 10), std::strtol(tile.c_str() + second + 1, nullptr, 10)));
    } else if (method == "GET" && path == "/maps/api/js") {
        Respond(connection.fd, "200 OK", "application/javascript; charset=utf-8", script_);
    } else if (method == "POST" && path == "/report") {
        FakeMapsReport report;
        report.page = QueryValue(query, "page");
        report.seq = std::strtol(QueryValue(query, "seq").c_str(), nullptr, 10);
        report.kind = QueryValue(query, "kind");
        report.tag = QueryValue(query, "tag");
        report.body = body;
        bool again = false;
        {
            // A page sends a report again when its first sending failed;
            // one that arrived both times counts once.
            std::lock_guard<std::mutex> lock(mutex_);
            // The insert fails for a known key, such as "p#7" for page p and sequence 7, and that
            // marks the repeat.
            again = !reportKeys_.insert(report.page + '#' + std::to_string(report.seq)).second;
            if (!again)
                reports_.push_back(report);
        }
        // Runs before the answer is sent, so the page gets its reply only after the handler has
        // returned. A slow handler holds up the other connections.
        if (handler && !again)
            handler(report);
        // A repeated report gets the same success answer, so the page has no reason to send it
        // once more.
        Respond(connection.fd, "204 No Content", "", "");
    } else if (method == "OPTIONS") {
        // A browser may ask this way before it posts to another origin.
        Respond(connection.fd, "204 No Content", "", "");
    } else {
        Respond(connection.fd, "404 Not Found", "text/plain", "not found\n");
    }
    return true;
}

// Writes the whole answer before it returns. An empty type leaves out the Content-Type line, as
// the answers without a body need.
void FakeMapsServer::Respond(int fd, const std::string& status, const std::string& type, const std::string& body)
{
    std::string response = "HTTP/1.1 " + status + "\r\n";
    if (!type.empty())
        response += "Content-Type: " + type + "\r\n";
    response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // Keeps the browser from storing answers, so that a tile or script needed again is requested
    // here again and shows up in the record.
    response += "Cache-Control: no-store\r\n";
    // The map page comes from another origin, and without this its script could not read the
    // answers.
    response += "Access-Control-Allow-Origin: *\r\n";
    response += "Connection: close\r\n\r\n";
    response += body;
    // Blocking with a time limit: a client that stops reading cannot hang
    // the server.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The two seconds hold for each send call, not for the whole answer.
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::size_t sent = 0;
    while (sent < response.size()) {
        // MSG_NOSIGNAL turns a closed connection into an error return; otherwise SIGPIPE could end
        // the whole test process.
        const ssize_t n = ::send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace testsupport
