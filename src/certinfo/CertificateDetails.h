#pragma once

#include "certstore/FileTime.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brackenfold {

// Everything the details window and the JSON listing tell about one certificate, as text
// that is safe to show (UTF-8; control and bidirectional characters replaced as in the
// list).
struct CertificateDetails {
    std::string subjectDN; // RFC 4514: most significant RDN last, every attribute
    std::string issuerDN;
    std::string serialHex; // upper-case hex, no separators, no leading zero bytes
    int version = 0;       // 1, 2 or 3; a malformed certificate's own number, 0 if none
    FileTime notBefore = 0;
    FileTime notAfter = 0;
    std::string publicKey;          // "RSA 2048 bits", "EC P-256 (prime256v1)", "Ed25519"
    std::string signatureAlgorithm; // "sha256WithRSAEncryption"
    std::string sha256;             // upper-case hex, colon-separated pairs
    std::string sha1;
    std::vector<std::string> subjectAltNames;    // "DNS: example.org", "IP: 192.0.2.1", ...
    std::vector<std::string> keyUsage;           // "Digital Signature", "Certificate Sign", ...
    std::vector<std::string> extendedKeyUsage;   // "TLS Web Server Authentication", or the OID
    std::optional<std::string> basicConstraints; // "CA, path length 0", "CA", "not a CA"
    std::string subjectKeyId;                    // colon-separated hex; empty when absent
    std::string authorityKeyId;
    // False when the full decoder refused the certificate: only the names, the dates and
    // the fingerprints (from our own walk) are filled in.
    bool fullyDecoded = false;
};

// nullopt when the bytes are not a certificate at all (not even its names and dates can
// be read).
[[nodiscard]] std::optional<CertificateDetails>
ReadCertificateDetails(std::span<const std::uint8_t> der);

} // namespace brackenfold
