#include "certstore/posix/CertFileStream.h"
#include "certstore/posix/CertFileDecoder.h"

#include "util/TempDir.h"
#include "util/TestCerts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace brackenfold {
namespace {

using test::CertNamed;
using test::MakeCertDer;
using test::MakeCertPem;

struct Found {
    std::uint64_t offset;
    std::uint64_t length;
    std::string der;
    bool operator==(const Found&) const = default;
};

void PrintTo(const Found& found, std::ostream* out) {
    *out << "{" << found.offset << ", " << found.length << "}";
}

ByteSpan Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<Found> ReadWhole(const std::string& file) {
    std::vector<Found> found;
    CertFileReader reader;
    reader.Start(Bytes(file));
    CertBlock block;
    while (reader.Next(block))
        found.push_back({block.offset, block.length, {block.der.begin(), block.der.end()}});
    return found;
}

// Hands out the file in pieces of at most `step` bytes and counts what it handed out.
struct MemorySource {
    const std::string& file;
    std::size_t step;
    std::size_t handedOut = 0;
    std::size_t failAt = std::string::npos; // the read that starts at or past it fails

    ByteSource Source() {
        return [this](std::uint8_t* data, std::size_t size) -> std::optional<std::size_t> {
            if (handedOut >= failAt)
                return std::nullopt;
            const std::size_t count = std::min({size, step, file.size() - handedOut});
            std::memcpy(data, file.data() + handedOut, count);
            handedOut += count;
            return count;
        };
    }
};

std::vector<Found> ReadStreamed(CertFileStream& stream, MemorySource& source) {
    std::vector<Found> found;
    stream.Start(source.Source());
    CertBlock block;
    while (stream.Next(block))
        found.push_back({block.offset, block.length, {block.der.begin(), block.der.end()}});
    return found;
}

std::string Bundle(int count, const std::string& between) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += MakeCertPem(CertNamed("Bundled " + std::to_string(i))) + between;
    return text;
}

// Every way a file may be laid out, read in reads of every awkward size, gives exactly the
// blocks a reading of the whole file gives, at the same places.
TEST(CertFileStream, FindsWhatTheWholeFileReadingFinds) {
    const std::string a = MakeCertPem(CertNamed("A"));
    const std::string b = MakeCertPem(CertNamed("B"));
    const std::string der = MakeCertDer(CertNamed("Der"));
    std::string crlf = a;
    for (std::size_t at = crlf.find('\n'); at != crlf.npos; at = crlf.find('\n', at + 2))
        crlf.insert(at, "\r");
    const std::string lostEnd = a.substr(0, a.find("-----END"));
    const std::string files[] = {
        "",
        a,
        Bundle(5, "# comment between\n"),
        "text before\n" + a + "text after without a line end",
        crlf + crlf,
        lostEnd + b + lostEnd + lostEnd + a,
        "x-----BEGIN CERTIFICATE-----\n" + a + "  -----BEGIN CERTIFICATE-----\n" + b,
        a.substr(0, a.size() - 1) + "-----BEGIN CERTIFICATE-----\n" + b,
        "-----BEGIN PRIVATE KEY-----\nQUJD\n-----END PRIVATE KEY-----\n" + b,
        a + a + b, // the same certificate twice stays twice
        der,
        der + "trailing bytes",
        "0 starts like DER\n" + a,
        lostEnd,
        a.substr(0, a.size() / 2),
    };
    for (const std::string& file : files) {
        const std::vector<Found> whole = ReadWhole(file);
        for (std::size_t step : {1, 2, 5, 11, 12, 13, 64, 1000, 1 << 20}) {
            MemorySource source{file, step};
            CertFileStream stream(CertFileStreamLimits{16, 1 << 20});
            EXPECT_EQ(ReadStreamed(stream, source), whole) << "step " << step << "\n" << file;
            EXPECT_FALSE(stream.Failed());
        }
    }
}

// Only a piece is held: a block that does not end within the limit is passed over, and what
// follows an oversized piece is still read.
TEST(CertFileStream, PassesOverOversizedPiecesAndReadsOn) {
    const std::string a = MakeCertPem(CertNamed("A"));
    const std::string b = MakeCertPem(CertNamed("B"));
    const std::size_t limit = 4096;
    std::string padded = a;
    padded.insert(padded.find('\n') + 1, std::string(2 * limit, '\n')); // base64 skips blanks
    const std::string junk(3 * limit, 'j');
    std::string junkLines;
    while (junkLines.size() < 3 * limit)
        junkLines += "junk line\n";
    struct Case {
        std::string file;
        std::vector<std::string> subjects; // the blocks found, as certificates a and b
    };
    const Case cases[] = {
        {padded + b, {b}},
        {a + junk + "\n" + b, {a, b}},
        {a + junkLines + b, {a, b}},
        {junk + "\n" + a, {a}},
        {a + junk, {a}},
    };
    for (const Case& c : cases) {
        for (std::size_t step : {7, 1000, 1 << 16}) {
            MemorySource source{c.file, step};
            CertFileStream stream(CertFileStreamLimits{512, limit});
            const std::vector<Found> found = ReadStreamed(stream, source);
            std::vector<std::string> blocks;
            for (const Found& f : found)
                blocks.push_back(c.file.substr(f.offset, f.length));
            EXPECT_EQ(blocks, c.subjects) << "step " << step;
        }
    }
    // The next block starts anywhere around the point where the piece is cut, also across
    // the end of a read.
    for (std::size_t size = limit - 600; size < limit + 600; ++size) {
        const std::string file = a + std::string(size, 'j') + "\n" + b;
        MemorySource source{file, 512};
        CertFileStream stream(CertFileStreamLimits{512, limit});
        EXPECT_EQ(ReadStreamed(stream, source).size(), 2u) << size;
    }
}

TEST(CertFileStream, GivesTheFirstCertificateBeforeReadingTheWholeBundle) {
    const std::string bundle = Bundle(100, "\n");
    MemorySource source{bundle, 1 << 20};
    CertFileStream stream(CertFileStreamLimits{1024, 1 << 20});
    stream.Start(source.Source());
    CertBlock block;
    ASSERT_TRUE(stream.Next(block));
    EXPECT_LE(source.handedOut, 2 * 1024u);
    EXPECT_GT(bundle.size(), 20 * 1024u);
}

TEST(CertFileStream, ReportsAReadFailure) {
    const std::string bundle = Bundle(10, "\n");
    MemorySource source{bundle, 1 << 20};
    source.failAt = bundle.size() / 2;
    CertFileStream stream(CertFileStreamLimits{256, 1 << 20});
    const std::vector<Found> found = ReadStreamed(stream, source);
    EXPECT_TRUE(stream.Failed());
    EXPECT_LT(found.size(), 10u);
}

// A file that fails to read half-way adds none of its certificates: the list never shows
// half a file.
TEST(CertFileDecoder, AddsNothingOfAFileThatFailsHalfWay) {
    test::TempDir temp;
    const std::string bundle = Bundle(3, "\n") + std::string(300 * 1024, '\n') + Bundle(1, "");
    const auto path = temp / "bundle.pem";
    test::WriteFile(path, bundle);
    static int reads;
    reads = 0;
    PosixFileOps ops;
    ops.read = [](int fd, void* buffer, size_t size) -> ssize_t {
        if (++reads == 2) {
            errno = EIO;
            return -1;
        }
        return ::read(fd, buffer, size);
    };
    std::atomic<bool> stop{false};
    std::vector<StoreCertificate> out(1);
    CertFileDecoder(ops).Decode(path.string(), false, stop, out);
    EXPECT_EQ(out.size(), 1u);
    CertFileDecoder(PosixFileOps{}).Decode(path.string(), false, stop, out);
    EXPECT_EQ(out.size(), 5u);
}

} // namespace
} // namespace brackenfold
