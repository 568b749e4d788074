/*
 * Encodes DER bytes as PEM certificate text, one base64 line per 48-byte slice.
 */
#include "certstore/der/PemText.h"

#include <openssl/evp.h>

#include <algorithm>
#include <vector>

namespace brackenfold {

namespace {

// A multiple of 3, so only the last line can carry "=" padding.
constexpr std::size_t kPemLineBytes = 48; // 64 base64 characters

} // namespace

std::string PemCertificate(ByteSpan der) {
    std::string pem = "-----BEGIN CERTIFICATE-----\n";
    // 4 * 48 / 3 = 64 characters, plus the NUL that EVP_EncodeBlock writes after them.
    std::vector<unsigned char> line(4 * kPemLineBytes / 3 + 1);
    for (std::size_t at = 0; at < der.size(); at += kPemLineBytes) {
        const auto size = static_cast<int>(std::min(kPemLineBytes, der.size() - at));
        const int written = EVP_EncodeBlock(line.data(), der.data() + at, size);
        pem.append(reinterpret_cast<const char*>(line.data()), static_cast<std::size_t>(written));
        pem += '\n';
    }
    return pem + "-----END CERTIFICATE-----\n";
}

} // namespace brackenfold
