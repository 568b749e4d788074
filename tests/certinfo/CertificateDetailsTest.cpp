/*
 * Builds certificates from recipes, reads them with ReadCertificateDetails and compares the result
 * with what the recipe should give. Table cases start from shared defaults and change recipe and
 * expectation side by side, while fingerprints are computed from the certificate's bytes. The
 * remaining tests change the finished bytes: a name OpenSSL refuses must still yield names and
 * dates, cut or misdated input must yield nothing, and bytes after the certificate must not count.
 */
#include "certinfo/CertificateDetails.h"

#include "util/TestCerts.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace brackenfold {
namespace {

using namespace std::string_literals;
using test::DetailedCertSpec;
using test::NameSpec;
using test::TestKey;

// U+FFFD in UTF-8. The cases expect it for invalid bytes and for characters such as the
// right-to-left override U+202E, which would disturb the displayed text.
const std::string kReplacement = "\xEF\xBF\xBD";
constexpr int kUtf8 = V_ASN1_UTF8STRING;

// The span only views der, so the string has to live until the call returns; a temporary argument
// does.
std::optional<CertificateDetails> Read(const std::string& der) {
    return ReadCertificateDetails({reinterpret_cast<const std::uint8_t*>(der.data()), der.size()});
}

// Gives upper-case hex pairs joined by colons, such as 0A:1B. The colon goes before each pair but
// the first, so the buffer needs three characters and the terminator.
std::string Fingerprint(const std::string& der, const EVP_MD* md) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(der.data(), der.size(), digest, &length, md, nullptr);
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : ":%02X", digest[i]);
        text += pair;
    }
    return text;
}

struct DetailsCase {
    const char* label;
    DetailedCertSpec recipe;
    CertificateDetails expected; // the fingerprints are those of the certificate made
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case
// instead of the struct's raw bytes.
void PrintTo(const DetailsCase& c, std::ostream* out) {
    *out << c.label;
}

// What DetailedCertSpec's defaults give; each case changes its recipe and this together.
template <typename Change> DetailsCase Case(const char* label, Change change) {
    DetailsCase c{label, {}, {}};
    // A reference into c, so what the change writes through it ends up in the returned case.
    CertificateDetails& want = c.expected;
    want.subjectDN = want.issuerDN = "CN=Test Certificate";
    want.serialHex = "01";
    want.version = 3;
    want.notBefore = FileTimeFromCivil(2020, 1, 15, 0, 0, 0);
    want.notAfter = FileTimeFromCivil(2030, 1, 14, 0, 0, 0);
    want.publicKey = "EC P-256 (prime256v1)";
    want.signatureAlgorithm = "ecdsa-with-SHA256";
    want.fullyDecoded = true;
    change(c.recipe, want);
    return c;
}

class Details : public ::testing::TestWithParam<DetailsCase> {};

TEST_P(Details, TellWhatTheCertificateHolds) {
    const DetailsCase& c = GetParam();
    const std::string der = test::MakeDetailedCertDer(c.recipe);
    const auto details = Read(der);
    // Stops here on an empty result, since the lines below dereference it.
    ASSERT_TRUE(details);
    const CertificateDetails& want = c.expected;
    EXPECT_EQ(details->subjectDN, want.subjectDN);
    EXPECT_EQ(details->issuerDN, want.issuerDN);
    EXPECT_EQ(details->serialHex, want.serialHex);
    EXPECT_EQ(details->version, want.version);
    EXPECT_EQ(details->notBefore, want.notBefore);
    EXPECT_EQ(details->notAfter, want.notAfter);
    EXPECT_EQ(details->publicKey, want.publicKey);
    EXPECT_EQ(details->signatureAlgorithm, want.signatureAlgorithm);
    EXPECT_EQ(details->sha256, Fingerprint(der, EVP_sha256()));
    EXPECT_EQ(details->sha1, Fingerprint(der, EVP_sha1()));
    EXPECT_EQ(details->subjectAltNames, want.subjectAltNames);
    EXPECT_EQ(details->keyUsage, want.keyUsage);
    EXPECT_EQ(details->extendedKeyUsage, want.extendedKeyUsage);
    EXPECT_EQ(details->basicConstraints, want.basicConstraints);
    EXPECT_EQ(details->subjectKeyId, want.subjectKeyId);
    EXPECT_EQ(details->authorityKeyId, want.authorityKeyId);
    EXPECT_EQ(details->fullyDecoded, want.fullyDecoded);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Details, ::testing::Values(
    Case("rsa_ca_with_key_ids", [](DetailedCertSpec& recipe, CertificateDetails& want) {
        recipe.key = TestKey::Rsa2048;
        // Wider than 32 bits and with a leading zero digit, which must stay because the serial is
        // written in whole bytes.
        recipe.serial = 0x0123456789;
        recipe.extensions = {{"basicConstraints", "critical,CA:TRUE,pathlen:2"},
                           {"keyUsage", "critical,keyCertSign,cRLSign,digitalSignature"},
                           {"subjectKeyIdentifier", "0a:1b:2c:3d"},
                           {"authorityKeyIdentifier", "keyid:always"}};
        want.publicKey = "RSA 2048 bits";
        want.signatureAlgorithm = "sha256WithRSAEncryption";
        want.serialHex = "0123456789";
        want.basicConstraints = "CA, path length 2";
        // The usages come in the order of their bits in the extension, not in the order the recipe
        // names them.
        want.keyUsage = {"Digital Signature", "Certificate Sign", "CRL Sign"};
        // The authority key id is taken from the issuer, which here has the same key id as the
        // certificate.
        want.subjectKeyId = want.authorityKeyId = "0A:1B:2C:3D";
    }),
    Case("v1_zero_serial_dates_outside_1970_to_2038", [](DetailedCertSpec& recipe, CertificateDetails& want) {
        recipe.version = 1;
        // Zero is still one byte, so the text is 00 and not empty.
        recipe.serial = 0;
        // 1960 lies before the Unix epoch and 2100 beyond a signed 32-bit time, so a conversion
        // through either limit would show. The two-digit years of UTCTime cover 1950 to 2049, so
        // 2100 also needs the four-digit GeneralizedTime.
        recipe.notBefore = {1960, 6, 30, 12, 34, 56};
        recipe.notAfter = {2100, 2, 28, 23, 59, 59, true};
        want.version = 1;
        want.serialHex = "00";
        want.notBefore = FileTimeFromCivil(1960, 6, 30, 12, 34, 56);
        want.notAfter = FileTimeFromCivil(2100, 2, 28, 23, 59, 59);
    }),
    Case("ed25519_negative_serial_ca_without_limit", [](DetailedCertSpec& recipe, CertificateDetails& want) {
        recipe.key = TestKey::Ed25519;
        // A negative serial is written as a sign and its magnitude, not as the two's complement
        // bytes ED CC.
        recipe.serial = -0x1234;
        recipe.extensions = {{"basicConstraints", "CA:TRUE"}};
        want.publicKey = "Ed25519";
        want.signatureAlgorithm = "ED25519";
        want.serialHex = "-1234";
        want.basicConstraints = "CA";
    }),
    Case("curve_without_nist_name_leaf_usages", [](DetailedCertSpec& recipe, CertificateDetails& want) {
        recipe.key = TestKey::EcSecp256k1;
        recipe.extensions = {{"basicConstraints", "CA:FALSE"},
                           {"keyUsage", "nonRepudiation,keyEncipherment,dataEncipherment,keyAgreement,encipherOnly,decipherOnly"},
                           {"extendedKeyUsage", "serverAuth,clientAuth,1.2.3.4.5"}};
        want.publicKey = "EC secp256k1";
        want.basicConstraints = "not a CA";
        want.keyUsage = {"Non Repudiation", "Key Encipherment", "Data Encipherment", "Key Agreement", "Encipher Only", "Decipher Only"};
        // An identifier without a known name is shown in dotted form.
        want.extendedKeyUsage = {"TLS Web Server Authentication", "TLS Web Client Authentication", "1.2.3.4.5"};
    }),
    Case("alt_names_of_every_kind", [](DetailedCertSpec& recipe, CertificateDetails& want) {
        recipe.extensions = {{"subjectAltName",
            "DNS:example.org,IP:192.0.2.1,IP:2001:db8::1,email:a@b.example,URI:https://example.org/a?b=c,"
            "RID:1.2.3.4,otherName:1.3.6.1.4.1.311.20.2.3;UTF8:upn@example.org,DNS:evil\x1B.example"}};
        // For an otherName only the type identifier is told, not its value, and the escape
        // character in the last DNS name is replaced.
        want.subjectAltNames = {"DNS: example.org", "IP: 192.0.2.1", "IP: 2001:db8::1", "email: a@b.example",
                                "URI: https://example.org/a?b=c", "RID: 1.2.3.4", "other: 1.3.6.1.4.1.311.20.2.3",
                                "DNS: evil" + kReplacement + ".example"};
    }),
    Case("odd_names", [](DetailedCertSpec& recipe, CertificateDetails& want) {
        // The recipe lists the name parts in encoded order and the text gives them in reverse, so
        // C comes last. Attributes grouped in one part are joined by a plus sign and keep their
        // order.
        recipe.subject = {{{"C", V_ASN1_PRINTABLESTRING, "DE"}},
                        {{"O", kUtf8, "A, \"B\" + C; <D>\\"}},
                        {{"OU", kUtf8, "Unit"}, {"CN", kUtf8, "Many"}},
                        {{"CN", kUtf8, " #M\xC3\xBCnchen\x07\xE2\x80\xAEgpj.exe\xC2\x85 "}}};
        // BMPString uses two bytes per character, high byte first. The s suffix keeps the zero
        // bytes, at the first of which a plain C string would end.
        recipe.issuer = std::vector<NameSpec>{{{"O", V_ASN1_BMPSTRING, "\0M\0\xFC"s}}};
        // Spaces at either end are escaped; the # is not, since it does not come first. The
        // control character 07 becomes a backslash and its hex digits, while U+202E and U+0085 are
        // replaced.
        want.subjectDN = "CN=\\ #M\xC3\xBCnchen\\07" + kReplacement + "gpj.exe" + kReplacement +
                         "\\ ,OU=Unit+CN=Many,O=A\\, \\\"B\\\" \\+ C\\; \\<D\\>\\\\,C=DE";
        want.issuerDN = "O=M\xC3\xBC";
    })));
// clang-format on

// A name attribute that is not valid in its string type makes OpenSSL refuse the whole
// certificate; the list still shows it, so the details still tell its names and dates,
// written as OpenSSL writes them.
TEST(CertificateDetails, WalkReadsWhatOpenSslRefuses) {
    DetailedCertSpec recipe;
    recipe.subject = {{{"CN", kUtf8, "bad*name"}}};
    recipe.issuer = std::vector<NameSpec>{{{"C", V_ASN1_PRINTABLESTRING, "DE"}},
                                          {{"O", kUtf8, "A, B"}},
                                          {{"OU", kUtf8, "Unit"}, {"CN", kUtf8, "Many"}},
                                          {{"1.2.3.4", kUtf8, "x"}},
                                          {{"CN", kUtf8, " #Issuing CA "}},
                                          {{"O", V_ASN1_BMPSTRING, "\0M\0\xFC"s}}};
    recipe.notAfter = {2051, 3, 4, 5, 6, 7, true};
    const std::string accepted = test::MakeDetailedCertDer(recipe);
    std::string refused = accepted;
    // The byte C0 cannot occur in valid UTF-8. Overwriting one byte in place keeps every DER
    // length right, so only the string's content is bad.
    refused[refused.find("bad*name") + 3] = '\xC0';

    const auto details = Read(refused);
    ASSERT_TRUE(details);
    EXPECT_FALSE(details->fullyDecoded);
    EXPECT_EQ(details->subjectDN, "CN=bad" + kReplacement + "name");
    // The attribute type without a name has its value written as # and the hex of its DER: 0C for
    // UTF8String, 01 for the length and 78 for x.
    EXPECT_EQ(details->issuerDN,
              "O=M\xC3\xBC,CN=\\ #Issuing CA\\ ,1.2.3.4=#0C0178,OU=Unit+CN=Many,O=A\\, B,C=DE");
    // The same issuer read from the accepted certificate must give the same text, which ties the
    // two ways of reading together.
    EXPECT_EQ(details->issuerDN, Read(accepted)->issuerDN);
    EXPECT_EQ(details->notBefore, FileTimeFromCivil(2020, 1, 15, 0, 0, 0));
    EXPECT_EQ(details->notAfter, FileTimeFromCivil(2051, 3, 4, 5, 6, 7));
    EXPECT_EQ(details->sha256, Fingerprint(refused, EVP_sha256()));
    EXPECT_EQ(details->sha1, Fingerprint(refused, EVP_sha1()));
    // Key and serial stay empty for a refused certificate.
    EXPECT_TRUE(details->publicKey.empty() && details->serialHex.empty());
}

TEST(CertificateDetails, NothingFromWhatIsNoCertificate) {
    const std::string der = test::MakeCertDer(test::CertNamed("Whole"));
    EXPECT_FALSE(Read(""));
    EXPECT_FALSE(Read("not a certificate"));
    // Tries every proper prefix, from no bytes to all but the last.
    for (std::size_t length = 0; length < der.size(); ++length)
        EXPECT_FALSE(Read(der.substr(0, length))) << "cut to " << length << " bytes";
    std::string badDate = der;
    // The digits are year, month and day of the start date, 2020-01-15. The replacement is equally
    // long, so the structure stays intact and only the date is impossible.
    badDate.replace(badDate.find("200115"), 6, "201315"); // month 13
    EXPECT_FALSE(Read(badDate));
}

// The trust settings after a trusted certificate are no part of its fingerprint.
TEST(CertificateDetails, FingerprintsLeaveOutTrailingBytes) {
    const std::string der = test::MakeCertDer(test::CertNamed("Trusted"));
    // 30 00 is an empty DER sequence, and the s suffix keeps its zero byte.
    const auto details = Read(der + "\x30\x00"s);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->subjectDN, "CN=Trusted");
    EXPECT_EQ(details->sha256, Fingerprint(der, EVP_sha256()));
}

} // namespace
} // namespace brackenfold
