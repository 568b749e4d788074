/*
 * Tests the platform's HTTP transport over real sockets on the loopback address. Most tests start
 * a scripted server and call Fetch, which runs one version download and returns the count, the
 * stored bytes, the terminator and the time taken. Two tests drive the transport's handles
 * directly, in the order session, connection, request, send, receive and read. Throughout, a count
 * that keeps its starting value means that no response was stored, while bytes received before a
 * failure are kept.
 */
#include "update/VersionDownload.h"

#include "TestHttpServer.h"
#include "TransportUnderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace brackenfold {
namespace {

using namespace std::chrono_literals;
using test::ChunkedHead;
using test::ChunkedPiece;
using test::HttpResponse;
using test::kLargestChunk;
using test::MakeTransportUnderTest;
using test::PatternBytes;
using test::TestConnection;
using test::TestHttpServer;
using Clock = std::chrono::steady_clock;

// Starting value of the count. It lets a test tell a download that stored nothing from an empty
// body, whose count is 0.
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

struct Download {
    std::uint32_t count = kUntouched;
    std::string body; // the stored bytes
    bool terminated = false;
    Clock::duration took{};
};

// Runs one download with a fresh transport and buffer. The limits default to the transport's own,
// and without a cancel flag a local one that stays false is used.
Download Fetch(std::uint16_t port, HttpTransportLimits limits = {},
               const std::atomic<bool>* cancel = nullptr) {
    const std::atomic<bool> neverCancelled{false};
    const auto transport = MakeTransportUnderTest(limits);
    auto buffer = std::make_unique<VersionDataBuffer>();
    Download d;
    const auto start = Clock::now();
    GetVersionDataFromServer(*transport, UpdateHost{"127.0.0.1", port},
                             cancel ? *cancel : neverCancelled, *buffer, d.count);
    d.took = Clock::now() - start;
    // With an untouched count the buffer holds no result, and the value would be no valid index
    // into it, so body and terminated keep their defaults.
    if (d.count != kUntouched) {
        d.body.assign(buffer->data(), d.count);
        d.terminated = (*buffer)[d.count] == '\0';
    }
    return d;
}

// The request line and the header lines of a request head, without their line ends.
std::vector<std::string> HeadLines(std::string_view head) {
    // Stops at the empty line that ends a head, where the line end is found at position 0, or when
    // no line end is left. "GET / HTTP/1.1", "Host: h" and the empty line give two entries.
    std::vector<std::string> lines;
    for (std::size_t end = head.find("\r\n"); end != 0 && end != std::string_view::npos;
         end = head.find("\r\n")) {
        lines.emplace_back(head.substr(0, end));
        head.remove_prefix(end + 2);
    }
    return lines;
}

// Large bodies compare by their first difference instead of printing both.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    // The form with four iterators copes with different lengths. "abc" against "abcd" stops at
    // offset 3 with only the first range at its end, so both ends must be reached for equality.
    const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (diff.first == actual.end() && diff.second == expected.end())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.size() << " bytes instead of " << expected.size() << ", first difference at "
           << (diff.first - actual.begin());
}

class HttpTransportTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so that a proxy set in the environment cannot take
    // the requests meant for the local servers.
    static void SetUpTestSuite() { test::KeepLoopbackOffProxies(); }
};

TEST_F(HttpTransportTest, SendsExactlyTheVersionRequest) {
    TestHttpServer server([](TestConnection& c) { c.Send(HttpResponse(200, "hello")); });
    const Download d = Fetch(server.Port());
    EXPECT_EQ(d.body, "hello");
    EXPECT_TRUE(d.terminated);
    ASSERT_EQ(server.Heads().size(), 1u);
    std::vector<std::string> expected = {
        "GET /product_versions.xml HTTP/1.1", "Host: " + server.HostPort(),
        "User-Agent: Software Verion Checker", "Pragma: no-cache", "Cache-Control: no-cache"};
    std::vector<std::string> sent = HeadLines(server.Heads()[0]);
#if defined(_WIN32)
    // WinHTTP keeps connections alive and orders the header lines its own way.
    expected.push_back("Connection: Keep-Alive");
    // Sorting starts behind the first entry: the request line must stay first, while the order of
    // the headers is left open on this platform.
    std::sort(expected.begin() + 1, expected.end());
    std::sort(sent.begin() + 1, sent.end());
#endif
    EXPECT_EQ(sent, expected);
}

TEST_F(HttpTransportTest, StoresContentLengthAndChunkedBodiesWhole) {
    const std::string body = PatternBytes(100'000);
    TestHttpServer lengthServer([&](TestConnection& c) { c.Send(HttpResponse(200, body)); });
    EXPECT_TRUE(SameBytes(Fetch(lengthServer.Port()).body, body));

    TestHttpServer chunkedServer([&](TestConnection& c) {
        c.Send(ChunkedHead());
        std::size_t offset = 0;
        // The sizes add up to 100,000, the whole body. They mix tiny and large chunks, so borders
        // fall at uneven places in the client's reads.
        for (const std::size_t size : {1, 7, 40'000, 3, 59'989}) {
            c.Send(ChunkedPiece(std::string_view(body).substr(offset, size)));
            offset += size;
        }
        // An empty piece is the zero-size chunk that ends a chunked body.
        c.Send(ChunkedPiece(""));
    });
    const Download chunked = Fetch(chunkedServer.Port());
    EXPECT_EQ(chunked.count, body.size());
    EXPECT_TRUE(SameBytes(chunked.body, body));
}

TEST_F(HttpTransportTest, EmptyBodyAndErrorPagesAreStored) {
    TestHttpServer empty([](TestConnection& c) { c.Send(HttpResponse(200, "")); });
    const Download none = Fetch(empty.Port());
    // An empty body is a result: the count becomes 0 and the terminator is written at the start of
    // the buffer.
    EXPECT_EQ(none.count, 0u);
    EXPECT_TRUE(none.terminated);

    TestHttpServer missing(
        [](TestConnection& c) { c.Send(HttpResponse(404, "<h1>Not Found</h1>")); });
    // The status code does not matter to the download, which stores the page of a 404 like any
    // other body.
    EXPECT_EQ(Fetch(missing.Port()).body, "<h1>Not Found</h1>");
}

TEST_F(HttpTransportTest, KeepsTheBytesBeforeAReset) {
    const std::string part = PatternBytes(300);
    TestHttpServer server([&](TestConnection& c) {
        // 300 of the 1000 announced bytes are sent, so the client is still waiting for more when
        // the reset arrives.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + part);
        c.WaitForStop(300ms); // let the client take the bytes before the reset
        c.Reset();
    });
    const Download d = Fetch(server.Port());
    EXPECT_EQ(d.body, part);
    EXPECT_TRUE(d.terminated);
}

TEST_F(HttpTransportTest, GivesUpOnASilentServer) {
    TestHttpServer silent([](TestConnection& c) { c.WaitForStop(10s); });
    const Download d = Fetch(silent.Port(), {.connectTimeout = 5s, .idleTimeout = 300ms});
    // No header ever came, so there is nothing to store. The two time bounds below show that the
    // idle limit of 300 ms ended the wait, not the server's 10 seconds.
    EXPECT_EQ(d.count, kUntouched);
    EXPECT_GE(d.took, 300ms);
    EXPECT_LT(d.took, 2s);

    const std::string part = PatternBytes(100);
    TestHttpServer stalls([&](TestConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + part);
        c.WaitForStop(10s);
    });
    const Download stalled = Fetch(stalls.Port(), {.connectTimeout = 5s, .idleTimeout = 300ms});
    // Here the silence starts in the middle of the body: the same limit ends the read, but the 100
    // bytes already received remain.
    EXPECT_EQ(stalled.body, part);
    EXPECT_LT(stalled.took, 2s);
}

TEST_F(HttpTransportTest, StopsBeforeTheChunkThatPassesTheCap) {
    // A body of exactly the cap must fit whole, which fixes the limit as inclusive.
    const std::string exact = PatternBytes(kVersionDataCap);
    TestHttpServer exactServer([&](TestConnection& c) { c.Send(HttpResponse(200, exact)); });
    const Download whole = Fetch(exactServer.Port());
    EXPECT_EQ(whole.count, kVersionDataCap);
    EXPECT_TRUE(SameBytes(whole.body, exact));

    const std::string over = PatternBytes(250'000);
    TestHttpServer overServer([&](TestConnection& c) { c.Send(HttpResponse(200, over)); });
    const Download d = Fetch(overServer.Port());
    EXPECT_LE(d.count, kVersionDataCap);
    // The download ends before the chunk that would pass the cap, so the shortfall is smaller than
    // the largest chunk. The exact count depends on how the transport splits the body.
    EXPECT_GT(d.count, kVersionDataCap - kLargestChunk);
    EXPECT_TRUE(SameBytes(d.body, over.substr(0, d.count)));
    EXPECT_TRUE(d.terminated);
}

TEST_F(HttpTransportTest, FollowsRedirectsToHttpOnly) {
    TestHttpServer server([](TestConnection& c) {
        // Only the first path redirects; answering the second one directly keeps the server from
        // sending the client round in a loop.
        if (c.Target() == "/product_versions.xml")
            c.Send(HttpResponse(302, "moved", "Location: /moved.xml\r\n"));
        else
            c.Send(HttpResponse(200, "<version>4.1</version>"));
    });
    EXPECT_EQ(Fetch(server.Port()).body, "<version>4.1</version>");
    ASSERT_EQ(server.Heads().size(), 2u);
    // The 25 characters are the full request line with its line end, so a longer path would not
    // match.
    EXPECT_EQ(server.Heads()[1].substr(0, 25), "GET /moved.xml HTTP/1.1\r\n");

    if (test::RunningUnderWine())
        GTEST_SKIP() << "Wine's WinHTTP takes a Location of another scheme for a path on the "
                        "same server, so the count of connections cannot tell";
    // The second target is the test server itself, so a followed redirect would show as a
    // second connection.
    for (const std::string scheme : {"file", "ftp", "gopher"}) {
        // The handler needs the server's own port, which is known only after construction, and it
        // runs apart from this thread; the atomic hands the value over before the first request.
        std::atomic<std::uint16_t> port{0};
        TestHttpServer elsewhere([&](TestConnection& c) {
            const std::string target =
                scheme + "://127.0.0.1:" + std::to_string(port.load()) + "/x";
            c.Send(HttpResponse(302, "moved", "Location: " + target + "\r\n"));
        });
        port = elsewhere.Port();
        const Download refused = Fetch(port, {.connectTimeout = 5s, .idleTimeout = 2s});
        EXPECT_EQ(refused.count, kUntouched) << scheme;
        // One connection means that the redirect was received and not followed. The untouched
        // count above shows that the redirect's own body "moved" was not stored either.
        EXPECT_EQ(elsewhere.Connections(), 1) << scheme;
    }
}

#if !defined(_WIN32)
// libcurl's way only: WinHTTP takes its proxy from a setting of its own.
TEST_F(HttpTransportTest, TakesTheProxyFromTheEnvironment) {
    TestHttpServer proxy([](TestConnection& c) { c.Send(HttpResponse(200, "via proxy")); });
    ::setenv("http_proxy", ("http://" + proxy.HostPort()).c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    // Fetch is tied to the loopback address, so this test makes the call itself with a host that
    // has to go through the proxy.
    const auto transport = MakeTransportUnderTest();
    auto buffer = std::make_unique<VersionDataBuffer>();
    std::uint32_t count = kUntouched;
    const std::atomic<bool> cancel{false};
    // Names under .test are reserved and do not resolve in public DNS, so an answer can come only
    // by way of the proxy.
    GetVersionDataFromServer(*transport, UpdateHost{"versions.brackenfold.test", 80}, cancel,
                             *buffer, count);
    ::unsetenv("http_proxy");
    // Puts back the loopback exemption removed above; the suite's set-up runs only once, and later
    // tests in this process rely on it.
    SetUpTestSuite();

    EXPECT_EQ(std::string(buffer->data(), count), "via proxy");
    ASSERT_EQ(proxy.Heads().size(), 1u);
    // A request to a proxy carries the full address in its first line, where a direct one has just
    // the path.
    EXPECT_EQ(proxy.Heads()[0].substr(0, proxy.Heads()[0].find("\r\n")),
              "GET http://versions.brackenfold.test/product_versions.xml HTTP/1.1");
}
#endif

// Walks through the calls in the order the transport expects and reads less than is available, to
// show that the rest stays for the next round.
TEST_F(HttpTransportTest, HandsOutTheBodyChunkByChunkWithShortReads) {
    TestHttpServer server([](TestConnection& c) { c.Send(HttpResponse(200, "hello world")); });
    const auto owned = MakeTransportUnderTest();
    HttpTransport& transport = *owned;
    const std::atomic<bool> cancel{false};
    const HttpHandle session = transport.OpenSession("agent", cancel);
    const HttpHandle connection = transport.Connect(session, "127.0.0.1", server.Port());
    const HttpHandle request = transport.OpenRequest(connection, "GET", "/v.xml", false);
    ASSERT_TRUE(transport.SendRequest(request));
    ASSERT_TRUE(transport.ReceiveResponse(request));

    std::uint32_t available = 0;
    ASSERT_TRUE(transport.QueryDataAvailable(request, available));
    EXPECT_EQ(available, 11u);
    char part[4];
    std::uint32_t bytesRead = 0;
    // The span has room for 4 bytes, so 4 of the 11 are taken and the next query reports 7.
    ASSERT_TRUE(transport.ReadData(request, part, bytesRead));
    EXPECT_EQ(std::string(part, bytesRead), "hell");
    ASSERT_TRUE(transport.QueryDataAvailable(request, available));
    EXPECT_EQ(available, 7u);
    char rest[16];
    // The span is cut to the 7 available bytes, although the array could take 16.
    ASSERT_TRUE(transport.ReadData(request, std::span(rest, available), bytesRead));
    EXPECT_EQ(std::string(rest, bytesRead), "o world");
    ASSERT_TRUE(transport.QueryDataAvailable(request, available));
    // A query that succeeds with 0 available marks the end of the body, as opposed to a query that
    // fails.
    EXPECT_EQ(available, 0u);

    // Any closing order is accepted; a handle closes once.
    EXPECT_TRUE(transport.CloseHandle(session));
    EXPECT_TRUE(transport.CloseHandle(request));
    EXPECT_FALSE(transport.CloseHandle(request));
    EXPECT_TRUE(transport.CloseHandle(connection));
}

TEST_F(HttpTransportTest, RefusesWhatCouldChangeTheAddress) {
    const auto owned = MakeTransportUnderTest();
    HttpTransport& transport = *owned;
    const std::atomic<bool> cancel{false};
    const HttpHandle session = transport.OpenSession("agent", cancel);
    // An empty name, a path with a query, a user part and a space: put into an address, such text
    // could change which host or resource is asked for.
    for (const char* host : {"", "evil.test/x?", "user@host", "a b"})
        EXPECT_EQ(transport.Connect(session, host, 80), HttpHandle::None) << host;
    EXPECT_EQ(transport.Connect(session, "host", 0), HttpHandle::None);
    const HttpHandle connection = transport.Connect(session, "127.0.0.1", 80);
    // Shows that the refusals above come from the arguments. No server is started here, so Connect
    // must give a handle without needing one.
    ASSERT_NE(connection, HttpHandle::None);
    EXPECT_EQ(transport.OpenRequest(connection, "POST", "/v.xml", true), HttpHandle::None);
    // A path must start with a slash and hold no fragment, space or query; "/v.xml" alone would be
    // accepted.
    for (const char* path : {"", "v.xml", "/v.xml#x", "/a b", "/v.xml?q"})
        EXPECT_EQ(transport.OpenRequest(connection, "GET", path, true), HttpHandle::None) << path;
    EXPECT_EQ(transport.Connect(connection, "127.0.0.1", 80), HttpHandle::None)
        << "a connection is not a session";
}

TEST_F(HttpTransportTest, RefusedConnectionLeavesTheCountUntouched) {
    EXPECT_EQ(Fetch(test::UnusedPort()).count, kUntouched);
}

TEST_F(HttpTransportTest, CancellationEndsAHangingRequestWithinASecond) {
    if (test::RunningUnderWine())
        GTEST_SKIP() << "Wine's WinHTTP goes on waiting when another thread closes the handle";
    TestHttpServer silent([](TestConnection& c) { c.WaitForStop(30s); });
    std::atomic<bool> cancel{false};
    // The download runs on a second thread while this one sets the flag. The future is declared
    // after the server and the flag and waits for its thread when destroyed, so what the lambda
    // refers to outlives it.
    auto download =
        std::async(std::launch::async, [&] { return Fetch(silent.Port(), {}, &cancel); });
    std::this_thread::sleep_for(300ms);
    // If the download had already ended by itself, the check below would say nothing about
    // cancelling, so the test stops here.
    ASSERT_EQ(download.wait_for(0s), std::future_status::timeout) << "the request did not hang";
    const auto cancelledAt = Clock::now();
    cancel = true;
    ASSERT_EQ(download.wait_for(1s), std::future_status::ready);
    EXPECT_LT(Clock::now() - cancelledAt, 1s);
    // A request cancelled before any answer counts as no result, like a refused connection.
    EXPECT_EQ(download.get().count, kUntouched);
}

} // namespace
} // namespace brackenfold
