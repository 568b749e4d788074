/*
 * Feeds the base64 decoder, the DER walker and the PEM block finder small inputs written by hand,
 * plus one generated certificate. The checks concern limits above all: which input is refused, how
 * far a successful call moves on, and that a refused DER element consumes nothing. The parsers
 * work on views of the input, so the strings behind them have to stay alive during each call.
 */
#include "certstore/der/Base64.h"
#include "certstore/der/DerWalk.h"
#include "certstore/der/PemBlocks.h"

#include "util/TestCerts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brackenfold {
namespace {

// A view, not a copy: the string must outlive its use. A temporary is fine as a direct argument,
// as it lasts until the end of the whole expression.
ByteSpan Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Base64Case {
    const char* text;
    std::optional<std::string> decoded; // nullopt: must be refused
};

// Names the case in gtest's messages (instead of a dump of its bytes).
void PrintTo(const Base64Case& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class Base64Decoding : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Decoding, DecodesOrRefuses) {
    // Starts with old bytes so that a decoder which appends is caught: for "" the output must end
    // up empty, not 1, 2, 3. After a refusal the contents are left unchecked.
    std::vector<std::uint8_t> out{1, 2, 3};
    const bool ok = DecodeBase64(GetParam().text, out);
    ASSERT_EQ(ok, GetParam().decoded.has_value()) << GetParam().text;
    if (ok) {
        EXPECT_EQ(std::string(out.begin(), out.end()), *GetParam().decoded);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Base64Decoding, ::testing::Values(
    Base64Case{"", ""},
    Base64Case{"TWFu", "Man"},
    Base64Case{"TWFuTWFu\r\nTWE=\n", "ManManMa"},
    Base64Case{"TW\nFu T\tWFu", "ManMan"},
    Base64Case{"TQ==", "M"},
    Base64Case{"TQ", std::nullopt},
    Base64Case{"TQ=", std::nullopt},
    Base64Case{"T===", std::nullopt},
    Base64Case{"TQ==TWFu", std::nullopt},
    Base64Case{"TQ=a", std::nullopt},
    Base64Case{"TW!u", std::nullopt},
    Base64Case{"TWFu-", std::nullopt},
    Base64Case{"Proc-Type: 4,ENCRYPTED\nTWFu", std::nullopt}));
// clang-format on

TEST(DerElement, ChecksEveryLength) {
    DerElement element;
    ByteSpan input;
    // 0x81 says that one length byte follows, and 0x80 is that length, 128. The encoding is 3
    // header bytes + 128 = 131 (0x83), which leaves the 4 bytes of "rest" in the input. The size
    // is passed for the header so that it does not depend on NUL termination.
    const std::string longForm = std::string("\x04\x81\x80", 3) + std::string(0x80, 'x') + "rest";
    input = Bytes(longForm);
    ASSERT_TRUE(TakeDerElement(input, element));
    EXPECT_EQ(element.tag, 0x04);
    EXPECT_EQ(element.contents.size(), 0x80u);
    EXPECT_EQ(element.encoding.size(), 0x83u);
    EXPECT_EQ(input.size(), 4u);

    // In order: nothing at all, a tag without a length, 5 bytes promised but 1 present, an
    // indefinite length, a tag of the multi-byte form, a length spread over five bytes, and a
    // length field cut short. The five-byte one is refused although its value, 1, matches the
    // contents.
    for (const std::string& bad :
         {std::string(), std::string("\x30", 1), std::string("\x30\x05\x00", 3),
          std::string("\x30\x80\x00\x00", 4), std::string("\x1F\x01\x00", 3),
          std::string("\x30\x85\x00\x00\x00\x00\x01\x00", 8), std::string("\x30\x82\xFF", 3)}) {
        input = Bytes(bad);
        EXPECT_FALSE(TakeDerElement(input, element));
        // A refused element must leave the input where it was, so that a caller never goes on from
        // a half-read position.
        EXPECT_EQ(input.size(), bad.size());
    }
}

// Every truncation of a real certificate is refused without reading past its end.
TEST(WalkCertificate, RefusesEveryTruncation) {
    const std::string der = test::MakeCertDer(test::CertNamed("Walked"));
    ASSERT_TRUE(WalkCertificate(Bytes(der)));
    // Bytes after the certificate are acceptable here, since only the leading element is asked
    // for.
    ASSERT_TRUE(LeadingCertificate(Bytes(der + "trailing trust settings")));
    for (std::size_t size = 0; size < der.size(); ++size) {
        // A string of its own, so a read past the end leaves the buffer instead of quietly finding
        // the rest of the certificate.
        const std::string prefix = der.substr(0, size);
        EXPECT_FALSE(WalkCertificate(Bytes(prefix))) << size;
    }
}

TEST(PemBlocks, FindsWholeBlocksAtLineStarts) {
    const std::string text = "x-----BEGIN CERTIFICATE-----\n"
                             "-----BEGIN CERTIFICATE-----\r\nQUJD\r\n-----END CERTIFICATE-----\r\n"
                             "-----BEGIN A-----\nRA==\n-----END A-----";
    std::size_t from = 0;
    PemBlock block;
    ASSERT_TRUE(NextPemBlock(text, from, block));
    EXPECT_EQ(block.label, "CERTIFICATE");
    // The first BEGIN follows an "x" and does not count. The search for a line end before BEGIN
    // skips it too, because the text starts with the "x".
    EXPECT_EQ(block.offset, text.find("\n-----BEGIN") + 1);
    // The block's length takes in the line end after END, CR and LF alike, so the next block
    // starts right behind it.
    EXPECT_EQ(text.substr(block.offset + block.length, 10), "-----BEGIN");
    EXPECT_EQ(block.body, "QUJD\r\n");
    // The second call goes on from the position that the first left in from.
    ASSERT_TRUE(NextPemBlock(text, from, block));
    EXPECT_EQ(block.label, "A");
    EXPECT_EQ(block.offset + block.length, text.size()); // no line end after the last END
    EXPECT_FALSE(NextPemBlock(text, from, block));
}

} // namespace
} // namespace brackenfold
