// The loopback server behind the fake maps API, spoken to over plain sockets.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/fake_maps/fake_maps_server.h"

namespace {

using testsupport::FakeMapsServer;

// Gives a connected socket that the caller must close, or -1 when the connection is refused. The
// failure is returned rather than reported to the test, because the last check after Stop()
// expects it.
int Connect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Five seconds without data end a recv() with -1, so an answer that stays open fails the test
    // instead of hanging it.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sends one request and returns the whole answer (the server closes).
std::string Exchange(int port, const std::string& request)
{
    const int fd = Connect(port);
    if (fd < 0)
        return {};
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    // Ends on 0 (the server closed) or on -1 (time limit or error). Whatever arrived until then is
    // returned, so a cut answer shows up in the comparison of its text.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return answer;
}

// The query is sent as given, so callers write their own percent codes. The length comes from the
// body itself; an empty body sends 0.
std::string Report(const std::string& query, const std::string& body)
{
    return "POST /report?" + query + " HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Body(const std::string& answer)
{
    // The first blank line ends the headers, and the 4 skips its own "\r\n\r\n".
    const auto at = answer.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

TEST(FakeMapsServer, ServesTheScriptAndCollectsReports)
{
    FakeMapsServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_GT(server.Port(), 0);
    EXPECT_EQ(server.Origin(), "http://127.0.0.1:" + std::to_string(server.Port()));

    // A connection that never sends must not hold up the others.
    const int idle = Connect(server.Port());
    ASSERT_GE(idle, 0);

    // The reporter both fakes share, then the fake itself.
    const std::string fake = FAKE_MAPS_SCRIPT;
    const std::string reporter = ReadFile(fake.substr(0, fake.rfind('/')) + "/fake_report.js");
    // rfind() with position 0 can match at the start only, which makes it a prefix test. It also
    // stops the test if ReadFile() gave an empty string for a missing file.
    ASSERT_EQ(reporter.rfind("// The reporter", 0), 0u);
    EXPECT_EQ(server.ReporterScript(), reporter);
    const std::string script = reporter + "\n" + ReadFile(fake);
    const std::string answer = Exchange(server.Port(), "GET /maps/api/js?key=abc&sensor=false HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer.substr(0, 80);
    EXPECT_NE(answer.find("Content-Type: application/javascript"), std::string::npos);
    EXPECT_EQ(Body(answer), script);

    // Out of order, as separate connections may arrive.
    EXPECT_EQ(Exchange(server.Port(), Report("page=p1&seq=3&kind=call&tag=Map.panTo", "[[1,2]]")).rfind("HTTP/1.1 204", 0), 0u);
    Exchange(server.Port(), Report("page=p1&seq=2&kind=call&tag=Marker%2EsetPosition", "[[3,4]]"));
    // %26 must be decoded after the query is split: the tag becomes "a b&c", where an earlier
    // decoding would end it at "a b".
    Exchange(server.Port(), Report("page=p2&seq=1&kind=call&tag=a+b%26c", "x\ny"));
    Exchange(server.Port(), Report("page=p1&seq=4&kind=value&tag=t", ""));
    EXPECT_EQ(Exchange(server.Port(), "GET /elsewhere HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 404", 0), 0u);
    ::close(idle);

    const auto calls = server.ReportsOf("call", "p1");
    // Page p1 sent seq 3, 2 and 4, but seq 4 is of kind "value". The two calls come back sorted by
    // seq, so 2 is first although it was sent second.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].seq, 2);
    EXPECT_EQ(calls[0].tag, "Marker.setPosition");
    EXPECT_EQ(calls[0].body, "[[3,4]]");
    EXPECT_EQ(calls[1].tag, "Map.panTo");
    const auto other = server.ReportsOf("call", "p2");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].tag, "a b&c");
    EXPECT_EQ(other[0].body, "x\ny");
    // Without a page the calls of p1 and p2 count together: 2 + 1. The "value" report makes 4 in
    // all, and the two GET requests add none.
    EXPECT_EQ(server.ReportsOf("call").size(), 3u);
    EXPECT_EQ(server.Reports().size(), 4u);

    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    // The idle connection was opened earlier but sent nothing, so it leaves no request. The target
    // keeps its query undecoded.
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/maps/api/js?key=abc&sensor=false");

    server.ClearReports();
    EXPECT_TRUE(server.Reports().empty());
    server.Stop();
    EXPECT_LT(Connect(server.Port()), 0);
}

TEST(FakeMapsServer, AMissingScriptFailsTheStart)
{
    FakeMapsServer server("/nonexistent/fake_maps.js");
    EXPECT_FALSE(server.Start());
}

TEST(FakeMapsServer, QueryValuesAreDecoded)
{
    using testsupport::QueryValue;
    EXPECT_EQ(QueryValue("a=1&b=x%20y+z&c", "b"), "x y z");
    EXPECT_EQ(QueryValue("a=1&b=2", "a"), "1");
    EXPECT_EQ(QueryValue("a=1&b=2", "c"), "");
    // A name without "=" reads the same as a name that is absent.
    EXPECT_EQ(QueryValue("a=1&c&b=2", "c"), "");
    // "zz" is not hexadecimal and "%4" lacks a digit, so both stay as written.
    EXPECT_EQ(QueryValue("t=%zz%4", "t"), "%zz%4");
    EXPECT_EQ(QueryValue("", "a"), "");
}

}  // namespace
