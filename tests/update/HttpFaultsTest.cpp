// What a hostile or broken version host can send, through the platform's real transport:
// each case ends within its time limit plus a second, with the result the download and the
// check promise.
#include "update/UpdateCheck.h"
#include "update/VersionDownload.h"

#include "TestHttpServer.h"
#include "TransportUnderTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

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
using std::chrono::milliseconds;

// Put into the count before a download. If it is still there afterwards, the download stored no
// result at all, which differs from an empty body with count 0. In the table it marks cases that
// expect this.
constexpr std::uint32_t kUntouched = 0xDEADBEEF;
// Slack added to each case's own limit to form its deadline; a case with limit 0 must therefore
// end within one second.
constexpr milliseconds kGrace = 1s;

std::string Versions(const std::string& version) {
    return "<products><product><name>Brackenfold</name><version>" + version +
           "</version></product></products>";
}

// size bytes that end in this product's version 4.1, cut right after the "</ve" the
// search needs: losing the last byte loses the version.
std::string EndsInVersion(std::size_t size) {
    // The tail is 40 bytes long and is subtracted from an unsigned size, so size must be at least
    // 40.
    const std::string tail = "<name>Brackenfold</name><version>4.1</ve";
    return PatternBytes(size - tail.size()) + tail;
}

// Writes the byte order mark and then each character as its low byte and a zero byte, which is
// right for ASCII text only.
std::string Utf16Le(std::string_view text) {
    std::string out = "\xFF\xFE";
    for (const char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

// Entities of every kind: none may be expanded or fetched, the version is the text
// between the tags as it stands.
std::string DoctypeWithEntities() {
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE products [\n"
                      "<!ENTITY v \"4.0\">\n"
                      "<!ENTITY file SYSTEM \"file:///etc/passwd\">\n"
                      "<!ENTITY lol0 \"lol\">\n";
    // Each level refers ten times to the one below, so expanding lol9 would give ten to the ninth
    // copies of "lol", about 3 GB from a document of a few hundred bytes.
    for (int i = 1; i < 10; ++i) {
        doc += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            doc += "&lol" + std::to_string(i - 1) + ";";
        doc += "\">\n";
    }
    return doc + "]>\n<products>&lol9;&file;<name>Brackenfold</name><version>&v;</version>"
                 "</products>";
}

// The length is a free parameter, not taken from a body, so that a case can announce more or fewer
// bytes than it sends.
std::string Head(std::size_t contentLength) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(contentLength) +
           "\r\nConnection: close\r\n\r\n";
}

// The server side of a case: its connection, the bytes it means to send, and the port of
// another server that answers with version 4.2.
using Serve = std::function<void(TestConnection&, const std::string& body, std::uint16_t other)>;

// One row of the table: what the server does, which time limits the client gets, and what the
// download and the check must give. The body is also the reference for the stored bytes, so in the
// redirect to another port it holds what the other server sends.
struct HttpFault {
    const char* name;
    std::string body;
    Serve serve;
    HttpTransportLimits limits;
    milliseconds limit{0}; // what ends the case when the server does not; 0: the server does
    std::uint32_t minCount = kUntouched; // the stored bytes are the first ones of body
    std::uint32_t maxCount = kUntouched;
    std::optional<std::string> version;
    // Counted over the download and the check together, so a redirect that both of them follow
    // gives 2.
    int otherConnections = 0;
    const char* wineBreaks = nullptr; // why Wine's WinHTTP cannot keep this case's promise
};

// GoogleTest finds this by argument lookup and prints the case's name in messages instead of the
// raw bytes of the struct.
void PrintTo(const HttpFault& c, std::ostream* out) {
    *out << c.name;
}

const HttpTransportLimits kShortIdle{.connectTimeout = 5s, .idleTimeout = 500ms};
// The idle limit is far above the total, so a server that keeps sending a little can be stopped by
// the total limit alone.
const HttpTransportLimits kShortTotal{
    .connectTimeout = 5s, .idleTimeout = 30s, .totalTimeout = 2500ms};

Serve Respond() {
    return [](TestConnection& c, const std::string& body, std::uint16_t) {
        c.Send(HttpResponse(200, body));
    };
}

// The location is computed when a request arrives, because the other server's port is known only
// once that server runs.
Serve Redirect(std::function<std::string(std::uint16_t other)> location) {
    return [location](TestConnection& c, const std::string&, std::uint16_t other) {
        c.Send(HttpResponse(302, "moved", "Location: " + location(other) + "\r\n"));
    };
}

std::vector<HttpFault> Cases() {
    constexpr std::uint32_t cap = kVersionDataCap;
    // The version element stands in front and the padding behind it: 86 + 300 = 386 bytes, so a
    // body broken off after these bytes still yields 4.1.
    const std::string partial = Versions("4.1") + PatternBytes(300);
    const auto whole = [](const std::string& body) {
        return static_cast<std::uint32_t>(body.size());
    };
    std::vector<HttpFault> cases;
    cases.push_back(
        {"body_of_exactly_the_cap", EndsInVersion(cap), Respond(), {}, 0ms, cap, cap, "4.1"});
    // A chunk that would pass the cap is dropped whole. The count before it plus its size exceeds
    // the cap, and the size is at most kLargestChunk, so at least cap - kLargestChunk + 1 bytes
    // are stored. The lost end takes the version with it.
    cases.push_back({"body_one_byte_over_the_cap",
                     EndsInVersion(cap + 1),
                     Respond(),
                     {},
                     0ms,
                     cap - kLargestChunk + 1,
                     cap,
                     std::nullopt});
    cases.push_back({"content_length_longer_then_close",
                     partial,
                     [](TestConnection& c, const std::string& body, std::uint16_t) {
                         c.Send(Head(5000) + body);
                     },
                     {},
                     0ms,
                     whole(partial),
                     whole(partial),
                     "4.1"});
    cases.push_back({"content_length_longer_then_silence", partial,
                     [](TestConnection& c, const std::string& body, std::uint16_t) {
                         // The server announces 5000 bytes, sends 386 and holds the connection
                         // open, so the idle limit has to end the read; the bytes that came before
                         // it are kept.
                         c.Send(Head(5000) + body);
                         c.IgnoreUntilClientLeaves(30s);
                     },
                     kShortIdle, kShortIdle.idleTimeout, whole(partial), whole(partial), "4.1"});
    // The announced length ends inside the product's name: what follows is not the body.
    cases.push_back(
        {"content_length_shorter",
         Versions("4.1"),
         [](TestConnection& c, const std::string& body, std::uint16_t) { c.Send(Head(40) + body); },
         {},
         0ms,
         40,
         40,
         std::nullopt});
    // Applies to the case pushed just before, so it has to stay directly behind that push_back.
    cases.back().wineBreaks = "Wine's WinHTTP reads past the announced length";
    // The version lies in the first 86 bytes and survives the cut at the cap. The body is longer
    // than the cap, so whatever the client stores can be compared with it before the filler
    // starts.
    const std::string endless = Versions("4.1") + PatternBytes(cap);
    cases.push_back({"endless_chunked_body",
                     endless,
                     [](TestConnection& c, const std::string& body, std::uint16_t) {
                         constexpr std::size_t piece = 1000;
                         bool open = c.Send(ChunkedHead());
                         // Each pass sends up to 1000 bytes and the last one what is left, which
                         // is never nothing: an empty chunk would end the body. Send returning
                         // false means the client has gone and stops both loops.
                         for (std::size_t at = 0; open && at < body.size(); at += piece)
                             open = c.Send(ChunkedPiece(std::string_view(body).substr(at, piece)));
                         const std::string more = ChunkedPiece(PatternBytes(piece));
                         while (open)
                             open = c.Send(more);
                     },
                     {},
                     0ms,
                     cap - kLargestChunk + 1,
                     cap,
                     "4.1"});
    // The limit of 0 sets the deadline at one second, below the total limit of 2.5 seconds, so the
    // client must give up because of the amount of headers and not because of the time.
    cases.push_back({"endless_headers", "",
                     [](TestConnection& c, const std::string&, std::uint16_t) {
                         const std::string header = "X-Padding: " + PatternBytes(1000) + "\r\n";
                         bool open = c.Send("HTTP/1.1 200 OK\r\n");
                         while (open)
                             open = c.Send(header);
                     },
                     kShortTotal, 0ms, kUntouched, kUntouched, std::nullopt});
    cases.back().wineBreaks = "Wine's WinHTTP takes headers without end and goes on "
                              "waiting when another thread closes the handle";
    // Bytes leave at about 0, 1 and 2 seconds and the total limit strikes at 2.5, so about 3
    // arrive; the range 1 to 4 leaves room for timing. The pauses stay well below the idle limit
    // of 30 seconds.
    cases.push_back({"one_byte_per_second", Versions("4.1"),
                     [](TestConnection& c, const std::string& body, std::uint16_t) {
                         if (!c.Send(Head(body.size())))
                             return;
                         for (const char byte : body) {
                             if (!c.Send(std::string(1, byte)) || c.WaitForStop(1s))
                                 return;
                         }
                     },
                     kShortTotal, kShortTotal.totalTimeout, 1, 4, std::nullopt});
    cases.push_back({"reset_mid_body",
                     partial,
                     [](TestConnection& c, const std::string& body, std::uint16_t) {
                         c.Send(Head(5000) + body);
                         // This wait is also the case's limit below: neither the download nor the
                         // check can end before the reset comes.
                         c.WaitForStop(300ms); // the client takes the bytes before the reset
                         c.Reset();
                     },
                     {},
                     300ms,
                     whole(partial),
                     whole(partial),
                     "4.1"});
    cases.push_back({"redirect_to_a_file",
                     "",
                     Redirect([](std::uint16_t) { return "file:///etc/passwd"; }),
                     {},
                     0ms,
                     kUntouched,
                     kUntouched,
                     std::nullopt});
    // This must equal what the fixture's other server sends, since the stored bytes are compared
    // with it after the redirect.
    const std::string elsewhere = Versions("4.2");
    cases.push_back({"redirect_to_another_port",
                     elsewhere,
                     Redirect([](std::uint16_t other) {
                         return "http://127.0.0.1:" + std::to_string(other) +
                                "/product_versions.xml";
                     }),
                     {},
                     0ms,
                     whole(elsewhere),
                     whole(elsewhere),
                     "4.2",
                     2});
    // The target is the request's own path, so nothing but the client's bound on redirects ends
    // the loop, and that has to happen within the one second of grace.
    cases.push_back({"redirect_to_itself_forever",
                     "",
                     Redirect([](std::uint16_t) { return "/product_versions.xml"; }),
                     {},
                     0ms,
                     kUntouched,
                     kUntouched,
                     std::nullopt});
    // The search ends at the first zero byte, which UTF-16 puts after the first letter.
    const std::string wide = Utf16Le(Versions("4.1"));
    cases.push_back(
        {"utf16_body", wide, Respond(), {}, 0ms, whole(wide), whole(wide), std::nullopt});
    // The expected version is the literal "&v;": had the entity been expanded, the result would be
    // 4.0.
    const std::string doctype = DoctypeWithEntities();
    cases.push_back({"doctype_with_entities",
                     doctype,
                     Respond(),
                     {},
                     0ms,
                     whole(doctype),
                     whole(doctype),
                     "&v;"});
    return cases;
}

// Gives each case two servers of its own. The order of the members matters: the handler of server
// uses fault and other, and host needs the port of server. Destruction runs in reverse, so server
// goes before the things its handler refers to.
class HttpFaults : public ::testing::TestWithParam<HttpFault> {
protected:
    static void SetUpTestSuite() { test::KeepLoopbackOffProxies(); }

    const HttpFault& fault = GetParam();
    TestHttpServer other{[](TestConnection& c) { c.Send(HttpResponse(200, Versions("4.2"))); }};
    TestHttpServer server{[this](TestConnection& c) { fault.serve(c, fault.body, other.Port()); }};
    const UpdateHost host{"127.0.0.1", server.Port()};
    const std::atomic<bool> cancel{false};
};

// Runs the download and the complete check one after the other against the same fault, times both,
// and then compares stored bytes, version and connections with the table row.
TEST_P(HttpFaults, EndsInTimeWithThePromisedResult) {
    if (fault.wineBreaks && test::RunningUnderWine())
        GTEST_SKIP() << fault.wineBreaks;
    const milliseconds deadline = fault.limit + kGrace;

    // The buffer holds the whole capped body, which is too large to put on the stack without care.
    auto buffer = std::make_unique<VersionDataBuffer>();
    std::uint32_t count = kUntouched;
    // The transport lives in the inner block, so the time its destruction takes is part of the
    // measurement; a transport that hangs while closing would miss the deadline.
    auto start = Clock::now();
    {
        const auto transport = MakeTransportUnderTest(fault.limits);
        GetVersionDataFromServer(*transport, host, cancel, *buffer, count);
    }
    const auto downloadTook = Clock::now() - start;

    start = Clock::now();
    std::optional<std::string> version;
    {
        // A new transport keeps connections and other state of the download from influencing the
        // check.
        const auto transport = MakeTransportUnderTest(fault.limits);
        version = CheckForUpdates(*transport, host, cancel);
    }
    const auto checkTook = Clock::now() - start;

    EXPECT_LT(downloadTook, deadline);
    EXPECT_LT(checkTook, deadline);
    // The lower bound shows that the intended limit ended the case; an early failure for another
    // reason would otherwise pass as fast enough.
    if (fault.limit > 0ms) {
        EXPECT_GE(downloadTook, fault.limit);
        EXPECT_GE(checkTook, fault.limit);
    }
    if (fault.minCount == kUntouched) {
        EXPECT_EQ(count, kUntouched);
    } else {
        EXPECT_GE(count, fault.minCount);
        EXPECT_LE(count, fault.maxCount);
        // Stops the test before the comparison if the count exceeds the known body, for then there
        // is nothing to compare the extra bytes with.
        ASSERT_LE(count, fault.body.size());
        // The comparison is made inside EXPECT_TRUE so that a failure does not print two bodies of
        // up to the cap's size.
        EXPECT_TRUE(std::string_view(buffer->data(), count) == fault.body.substr(0, count))
            << "the stored bytes are not the first ones of the body";
        // The stored bytes are followed by a zero byte, even at a count equal to the cap, so the
        // buffer needs one byte more than the cap.
        EXPECT_EQ((*buffer)[count], '\0');
    }
    EXPECT_EQ(version, fault.version);
    EXPECT_EQ(other.Connections(), fault.otherConnections);
    // For the closing figures of the work: how long each case took.
    std::cout << fault.name << ": download "
              << std::chrono::duration_cast<milliseconds>(downloadTook).count() << " ms, check "
              << std::chrono::duration_cast<milliseconds>(checkTook).count() << " ms\n";
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// which binds the names in the table.
INSTANTIATE_TEST_SUITE_P(Table, HttpFaults, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace brackenfold
