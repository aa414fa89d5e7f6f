// The fake maps server as a program, for tests that drive the viewer from a
// script: point ORVANA_MAPS_SERVER at the address it prints first, then read
// one line per request and per report. It stops on SIGINT or SIGTERM, or by
// itself after --timeout seconds (300 by default).
//
//   listening http://127.0.0.1:PORT
//   request<TAB>METHOD<TAB>TARGET
//   report<TAB>PAGE<TAB>SEQ<TAB>KIND<TAB>TAG<TAB>BODY
//
// Tabs, line feeds, carriage returns and backslashes inside the fields are
// written as \t, \n, \r and \\.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>

#include "support/fake_maps/fake_maps_server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

std::string Field(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    long timeout = 300;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--timeout=", 10) == 0) {
            timeout = std::strtol(argv[i] + 10, nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: %s [--timeout=SECONDS]\n", argv[0]);
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    testsupport::FakeMapsServer server;
    std::mutex out;
    std::size_t requestsShown = 0;
    server.SetReportHandler([&](const testsupport::FakeMapsReport& r) {
        std::lock_guard<std::mutex> lock(out);
        std::printf("report\t%s\t%ld\t%s\t%s\t%s\n", Field(r.page).c_str(), r.seq, Field(r.kind).c_str(),
                    Field(r.tag).c_str(), Field(r.body).c_str());
        std::fflush(stdout);
    });
    if (!server.Start()) {
        std::fprintf(stderr, "cannot start the fake maps server\n");
        return 1;
    }
    {
        std::lock_guard<std::mutex> lock(out);
        std::printf("listening %s\n", server.Origin().c_str());
        std::fflush(stdout);
    }
    for (long tenths = 0; !g_stop && tenths < timeout * 10; ++tenths) {
        ::usleep(100000);
        const auto requests = server.Requests();
        std::lock_guard<std::mutex> lock(out);
        for (; requestsShown < requests.size(); ++requestsShown)
            std::printf("request\t%s\t%s\n", Field(requests[requestsShown].method).c_str(),
                        Field(requests[requestsShown].target).c_str());
        std::fflush(stdout);
    }
    server.Stop();
    return 0;
}
