/*
 * Tests how GetVersionDataFromServer fills the caller's buffer and count. Each test scripts a fake
 * transport with chunks, a read limit or a failing step, runs DownloadWith, and then checks the
 * stored bytes, the terminator, the count and the fake's log of calls. One table varies how the
 * body is cut up; the other makes each step fail in turn and checks that whatever was opened is
 * closed again.
 */
#include "update/VersionDownload.h"

#include "TestHttpServer.h"
#include "fakes/FakeHttpTransport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

using test::FakeHttpTransport;
using test::HttpStep;
using test::PatternBytes;

// Start value of the count, far above any size a download may store, so that "never written" can
// be told from "set to 0".
constexpr std::uint32_t kUntouched = 0xDEADBEEF;
constexpr char kStale = 'Z'; // what the buffer held before the download

struct Download {
    std::uint32_t count = kUntouched;
    std::unique_ptr<VersionDataBuffer> buffer = std::make_unique<VersionDataBuffer>();
};

Download DownloadWith(FakeHttpTransport& transport, const std::atomic<bool>& cancel) {
    Download result;
    // Filled beforehand so that a byte the download did not write can be recognised afterwards.
    result.buffer->fill(kStale);
    GetVersionDataFromServer(transport, UpdateHost{"versions.test", 8080}, cancel, *result.buffer,
                             result.count);
    return result;
}

// Cuts PatternBytes into chunks of the given sizes.
std::vector<std::string> Chunks(const std::vector<std::size_t>& sizes) {
    // The chunks are consecutive slices of one pattern: sizes {10, 10} give offsets 0-9 and 10-19.
    // A chunk stored twice, skipped or misplaced therefore changes the joined text.
    const std::string body = PatternBytes(std::accumulate(sizes.begin(), sizes.end(), 0u));
    std::vector<std::string> chunks;
    std::size_t offset = 0;
    for (const std::size_t size : sizes) {
        chunks.push_back(body.substr(offset, size));
        offset += size;
    }
    return chunks;
}

// Repeat(16'384, 12, 3'392) gives 12 * 16'384 + 3'392 = 200'000 bytes in 13 chunks. A last size of
// 0 adds no chunk.
std::vector<std::size_t> Repeat(std::size_t size, std::size_t times, std::size_t last = 0) {
    std::vector<std::size_t> sizes(times, size);
    if (last > 0)
        sizes.push_back(last);
    return sizes;
}

struct ChunkCase {
    const char* name;
    std::vector<std::size_t> sizes;
    // The most bytes the fake delivers in one read, even when more are asked for; kAll sets no
    // limit in practice.
    std::uint32_t maxRead;
    std::uint32_t expectedCount; // a prefix of the body: the chunks that fit
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ChunkCase& c, std::ostream* os) {
    *os << c.name;
}

const std::uint32_t kAll = std::numeric_limits<std::uint32_t>::max();

class ChunkingTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ChunkingTest, StoresTheChunksThatFitTerminatedAndCounted) {
    const ChunkCase& c = GetParam();
    FakeHttpTransport transport;
    transport.chunks = Chunks(c.sizes);
    transport.maxRead = c.maxRead;
    const std::atomic<bool> cancel{false};
    const Download d = DownloadWith(transport, cancel);

    const std::string body =
        std::accumulate(transport.chunks.begin(), transport.chunks.end(), std::string());
    ASSERT_EQ(d.count, c.expectedCount);
    EXPECT_EQ(std::string(d.buffer->data(), d.count), body.substr(0, c.expectedCount));
    EXPECT_EQ((*d.buffer)[d.count], '\0');
    // With a full buffer the terminator is at index 200'000, and the test does not count on a byte
    // behind it.
    if (d.count < kVersionDataCap) {
        EXPECT_EQ((*d.buffer)[d.count + 1], kStale) << "nothing written past the terminator";
    }
    EXPECT_EQ(transport.log.back(), "Close session");
}

// The cap is 200'000 bytes, and a chunk that would pass it is left out whole, not cut: 150'000 +
// 50'001 is one too many, so the count stays at 150'000, and a first chunk of 200'001 leaves 0.
// Sums of exactly 200'000 are stored in full. In CapInShortReads one chunk takes four reads, three
// of 65'536 and one of 3'392.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ChunkingTest,
    ::testing::Values(ChunkCase{"Empty", {}, kAll, 0}, ChunkCase{"OneChunk", {1234}, kAll, 1234},
                      ChunkCase{"CapInOneChunk", {200'000}, kAll, 200'000},
                      ChunkCase{"CapInTwoHalves", {100'000, 100'000}, kAll, 200'000},
                      ChunkCase{"CapInNetworkChunks", Repeat(16'384, 12, 3'392), kAll, 200'000},
                      ChunkCase{"CapWithOneByteEnds", {1, 199'998, 1}, kAll, 200'000},
                      ChunkCase{"CapInShortReads", {200'000}, 65'536, 200'000},
                      ChunkCase{"ChunkPassingTheCapIsNotRead", {150'000, 50'001}, kAll, 150'000},
                      ChunkCase{"OneByteTooMany", {199'999, 2}, kAll, 199'999},
                      ChunkCase{"FirstChunkOverTheCap", {200'001}, kAll, 0},
                      ChunkCase{"ShortReads", {10, 10}, 3, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionDownload, ShortReadAdvancesByTheBytesDeliveredAndQueriesTheRest) {
    FakeHttpTransport transport;
    transport.chunks = {"abcdefg"};
    transport.maxRead = 3;
    const std::atomic<bool> cancel{false};
    const Download d = DownloadWith(transport, cancel);

    EXPECT_EQ(std::string(d.buffer->data(), d.count), "abcdefg");
    // Skips the five entries before the body (OpenSession, Connect, OpenRequest, Send, Receive)
    // and the three closes at the end. Of 7 bytes, each read delivers at most 3, so the queries
    // must report 7, 4 and 1, and the final 0 ends the body.
    const std::vector<std::string> reads(transport.log.begin() + 5, transport.log.end() - 3);
    EXPECT_EQ(reads, (std::vector<std::string>{"Query 7", "Read 7 -> 3", "Query 4", "Read 4 -> 3",
                                               "Query 1", "Read 1 -> 1", "Query 0"}));
}

TEST(VersionDownload, ZeroByteInsideTheBodyIsStoredAndCounted) {
    FakeHttpTransport transport;
    // The length 5 is given because a plain literal would end at the zero byte. Reading count + 1
    // bytes below takes in the terminator as well, hence 6.
    transport.chunks = {std::string("ab\0cd", 5)};
    const std::atomic<bool> cancel{false};
    const Download d = DownloadWith(transport, cancel);
    EXPECT_EQ(std::string(d.buffer->data(), d.count + 1), std::string("ab\0cd\0", 6));
}

TEST(VersionDownload, AsksForTheVersionDataWithTheCallersHostAndCancelFlag) {
    FakeHttpTransport transport;
    transport.chunks = {"x"};
    const std::atomic<bool> cancel{false};
    const Download d = DownloadWith(transport, cancel);
    EXPECT_EQ(transport.userAgent, "Software Verion Checker");
    EXPECT_EQ(transport.host, "versions.test");
    EXPECT_EQ(transport.port, 8080);
    EXPECT_EQ(transport.verb, "GET");
    EXPECT_EQ(transport.objectPath, "/product_versions.xml");
    EXPECT_TRUE(transport.refresh);
    // The addresses are compared: the transport must watch the caller's own flag, since a copy
    // would miss a cancel set during the download.
    EXPECT_EQ(transport.cancel, &cancel);
}

struct FailureCase {
    const char* name;
    HttpStep step;
    // Which call of that step fails, counted from 0: Query with 1 fails the second query.
    int onCall;
    std::vector<std::string> expectedLog;
    // kUntouched when the failure comes before the body, otherwise the bytes stored until then.
    std::uint32_t expectedCount;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// The reverse of the order in which they are opened.
const std::vector<std::string> kCloseAll = {"Close request", "Close connection", "Close session"};

std::vector<std::string> Then(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

const std::vector<std::string> kOpened = {"OpenSession", "Connect", "OpenRequest"};
const std::vector<std::string> kResponded = Then(kOpened, {"Send", "Receive"});

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, ClosesWhatWasOpenedInReverseOrder) {
    const FailureCase& c = GetParam();
    FakeHttpTransport transport;
    transport.chunks = {"abc", "defg"};
    transport.failAt = c.step;
    transport.failOnCall = c.onCall;
    const std::atomic<bool> cancel{false};
    const Download d = DownloadWith(transport, cancel);

    EXPECT_EQ(transport.log, c.expectedLog);
    ASSERT_EQ(d.count, c.expectedCount);
    // Once a response has been received, even a failed download must leave a valid count and a
    // terminated prefix. Before that, neither count nor buffer may be touched.
    if (c.expectedCount != kUntouched) {
        EXPECT_EQ(std::string(d.buffer->data(), d.count), std::string("abcdefg", d.count));
        EXPECT_EQ((*d.buffer)[d.count], '\0');
    } else {
        EXPECT_EQ((*d.buffer)[0], kStale);
    }
}

// The chunks are "abc" and "defg". A failing read is logged with its bytes, but they must not be
// counted: FirstRead logs "Read 3 -> 3" and expects 0, ReadInTheBody keeps the 3 from the first
// chunk. In the Close case the first close fails, yet the other two must still be made and the
// count stays 7.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailureTest,
    ::testing::Values(
        FailureCase{"OpenSession", HttpStep::OpenSession, 0, {"OpenSession"}, kUntouched},
        FailureCase{"Connect",
                    HttpStep::Connect,
                    0,
                    {"OpenSession", "Connect", "Close session"},
                    kUntouched},
        FailureCase{"OpenRequest", HttpStep::OpenRequest, 0,
                    Then(kOpened, {"Close connection", "Close session"}), kUntouched},
        FailureCase{"Send", HttpStep::Send, 0, Then(Then(kOpened, {"Send"}), kCloseAll),
                    kUntouched},
        FailureCase{"Receive", HttpStep::Receive, 0, Then(kResponded, kCloseAll), kUntouched},
        FailureCase{"FirstQuery", HttpStep::Query, 0,
                    Then(Then(kResponded, {"Query 3"}), kCloseAll), 0},
        FailureCase{"QueryInTheBody", HttpStep::Query, 1,
                    Then(Then(kResponded, {"Query 3", "Read 3 -> 3", "Query 4"}), kCloseAll), 3},
        FailureCase{"FirstRead", HttpStep::Read, 0,
                    Then(Then(kResponded, {"Query 3", "Read 3 -> 3"}), kCloseAll), 0},
        FailureCase{
            "ReadInTheBody", HttpStep::Read, 1,
            Then(Then(kResponded, {"Query 3", "Read 3 -> 3", "Query 4", "Read 4 -> 4"}), kCloseAll),
            3},
        FailureCase{
            "Close", HttpStep::Close, 0,
            Then(Then(kResponded, {"Query 3", "Read 3 -> 3", "Query 4", "Read 4 -> 4", "Query 0"}),
                 kCloseAll),
            7}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace brackenfold
