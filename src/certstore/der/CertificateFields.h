#pragma once

#include "certstore/StoreServices.h"
#include "certstore/der/DerTime.h"
#include "certstore/der/DerWalk.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brackenfold {

// Takes from a certificate's DER what a row needs (the two simple display names and the
// validity period) without building a whole certificate object, which costs several times
// more. Reused from certificate to certificate.
class CertificateFieldReader {
public:
    // Fills the names and dates of out. False when the certificate cannot be read.
    [[nodiscard]] bool Read(ByteSpan der, StoreCertificate& out);

private:
    void ReadSubject(ByteSpan name, ByteSpan extensions, std::optional<std::string>& out);
    void ReadIssuer(ByteSpan name, std::optional<std::string>& out);

    DerTimeDecoder m_times;
    // Certificates of one store mostly share a few issuers: each issuer's name is decoded
    // once, keyed by the bytes of its encoding.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::optional<std::string>, TextHash, std::equal_to<>>
        m_issuerNames;
};

} // namespace brackenfold
