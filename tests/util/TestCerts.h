#pragma once

#include <cstdint>
#include <openssl/asn1.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brackenfold::test {

// One attribute of a Name, given exactly as it is to be encoded.
struct NameAttribute {
    std::string type; // short name ("CN", "OU", "emailAddress") or dotted OID text
    int asn1Type = V_ASN1_UTF8STRING;
    std::string bytes; // the raw contents: embedded NULs and any length are kept
    // Written as given, asn1Type as the tag byte and bytes as the contents, even where
    // OpenSSL refuses to encode them (invalid UTF-8, a BMPString of odd length, a nested
    // value). bytes must not be empty then.
    bool raw = false;
};
using NameSpec = std::vector<NameAttribute>;

struct CalendarTime {
    int year = 2020;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Encoded as X.509 wants it (UTCTime for 1950 to 2049) unless forced to GeneralizedTime.
    bool generalized = false;
};

struct CertSpec {
    NameSpec subject{{"CN", V_ASN1_UTF8STRING, "Test Certificate"}};
    std::optional<NameSpec> issuer; // the subject when absent
    std::optional<std::string> subjectAltEmail;
    CalendarTime notBefore{2020, 1, 15};
    CalendarTime notAfter{2030, 1, 14};
    std::int64_t serial = 1;
};

// A certificate with a common name (UTF8String) and the defaults of CertSpec.
CertSpec CertNamed(std::string commonName);

// Real certificates signed with one EC P-256 key made once per test program. ECDSA
// signatures differ from call to call, so two calls never give the same bytes.
std::string MakeCertDer(const CertSpec& recipe);
std::string MakeCertPem(const CertSpec& recipe);
std::string PemFromDer(std::string_view der, std::string_view label = "CERTIFICATE");

enum class TestKey { EcP256, EcSecp256k1, Rsa2048, Ed25519 };

// A certificate with a key of its own (made once per test program), which also signs it.
struct DetailedCertSpec {
    // One NameSpec per RDN: several attributes make a multi-valued RDN. Raw attributes are
    // not taken here (MakeCertDer takes them).
    std::vector<NameSpec> subject{NameSpec{{"CN", V_ASN1_UTF8STRING, "Test Certificate"}}};
    std::optional<std::vector<NameSpec>> issuer; // the subject when absent
    TestKey key = TestKey::EcP256;
    int version = 3; // 1 takes no extensions
    std::int64_t serial = 1;
    CalendarTime notBefore{2020, 1, 15};
    CalendarTime notAfter{2030, 1, 14};
    // Each as a name and a value in OpenSSL's configuration syntax, in this order:
    // {"subjectAltName", "DNS:example.org,IP:192.0.2.1"}, {"basicConstraints", "CA:TRUE"}.
    // authorityKeyIdentifier takes the certificate's own subjectKeyIdentifier.
    std::vector<std::pair<std::string, std::string>> extensions;
};

std::string MakeDetailedCertDer(const DetailedCertSpec& recipe);

} // namespace brackenfold::test
