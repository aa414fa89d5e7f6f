#pragma once
// A small HTTP server on the loopback address that serves the fake maps
// script (fake_maps.js) where the map page looks for the maps API, and
// collects the reports the fake sends back about what the page did. It also
// stands in for a map tile server: GET /tiles/Z/X/Y.png gives a generated
// 256 x 256 PNG tile (a checkerboard of two colours with a dark edge). It
// runs on a thread of its own; point the maps server setting at Origin(),
// the tile server setting at TileTemplate().

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace testsupport {

struct FakeMapsRequest {
    std::string method;
    std::string target;  // path and query as requested
    std::string userAgent;
};

// One report of the fake (see fake_maps.js for the kinds).
struct FakeMapsReport {
    std::string page;
    long seq = 0;
    std::string kind;
    std::string tag;
    std::string body;
};

class FakeMapsServer {
public:
    // `scriptPath`: the fake script to serve, after the reporter
    // (fake_report.js) beside it; the ones beside this file by default.
    explicit FakeMapsServer(std::string scriptPath = FAKE_MAPS_SCRIPT);
    ~FakeMapsServer();
    FakeMapsServer(const FakeMapsServer&) = delete;
    FakeMapsServer& operator=(const FakeMapsServer&) = delete;

    // Listens on 127.0.0.1 on a port the system picks. False when the script
    // cannot be read or the socket cannot be set up.
    bool Start();
    void Stop();

    int Port() const { return port_; }
    // "http://127.0.0.1:PORT", the value for the maps server setting.
    std::string Origin() const;
    // Origin() + "/tiles/{z}/{x}/{y}.png".
    std::string TileTemplate() const;
    // The tiles requested so far, as "z/x/y", in order.
    std::vector<std::string> TileRequests() const;

    std::vector<FakeMapsRequest> Requests() const;
    std::vector<FakeMapsReport> Reports() const;
    // Reports of one kind (and one page, when given), in the page's order.
    std::vector<FakeMapsReport> ReportsOf(const std::string& kind, const std::string& page = {}) const;
    void ClearReports();

    // Called on the server's thread for every report as it arrives.
    void SetReportHandler(std::function<void(const FakeMapsReport&)> handler);

    // fake_report.js: defines fakeMapsReporter(origin, pageId), for a page
    // that reports without the fake maps API. Read by Start().
    const std::string& ReporterScript() const { return reporter_; }

private:
    struct Connection;
    void Run();
    bool HandleRequest(Connection& connection);
    void Respond(int fd, const std::string& status, const std::string& type, const std::string& body);

    std::string scriptPath_;
    std::string script_;
    std::string reporter_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;

    mutable std::mutex mutex_;
    std::vector<FakeMapsRequest> requests_;
    std::vector<FakeMapsReport> reports_;
    std::unordered_set<std::string> reportKeys_;
    std::function<void(const FakeMapsReport&)> handler_;
};

// The value of `name` in a query string ("a=1&b=2"), percent-decoded.
std::string QueryValue(const std::string& query, const std::string& name);

}  // namespace testsupport
