#pragma once

#include <openssl/x509.h>

#include <string>

namespace brackenfold {

// "RSA 2048 bits", "EC P-256 (prime256v1)", "Ed25519"...; the key algorithm's name alone
// when OpenSSL cannot read the key itself.
[[nodiscard]] std::string PublicKeyText(const X509* cert);

// OpenSSL's long name of the signature algorithm ("sha256WithRSAEncryption"), or its OID.
[[nodiscard]] std::string SignatureAlgorithmText(const X509* cert);

} // namespace brackenfold
