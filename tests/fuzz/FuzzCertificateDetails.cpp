// ReadCertificateDetails over any bytes: every text it gives is safe to show, and every
// certificate the list can show has details with the list's dates.
#include "FuzzCheck.h"
#include "Utf8Decode.h"
#include "certinfo/CertificateDetails.h"
#include "certstore/NameText.h"
#include "certstore/der/CertificateFields.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace brackenfold::fuzz {
namespace {

// "AB:CD:...": three characters a byte, less the last colon.
constexpr std::size_t kSha256TextSize = 32 * 3 - 1;
// 20 bytes give 59 characters.
constexpr std::size_t kSha1TextSize = 20 * 3 - 1;

// The C0 controls, DEL with the C1 controls, the bidirectional embeddings and overrides, and the
// bidirectional isolates.
bool IsHidden(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Check aborts on text that does not decode, so the loop never dereferences an empty optional.
void CheckSafe(const std::string& text) {
    const auto decoded = DecodeUtf8(text);
    Check(decoded.has_value(), "a detail is UTF-8");
    for (const char32_t c : *decoded)
        Check(!IsHidden(c), "a detail holds no control or bidirectional control character");
}

// Only the two distinguished names have a length limit here. The fingerprints are checked by
// length alone, the other texts by CheckSafe.
void CheckDetails(const CertificateDetails& details) {
    Check(details.subjectDN.size() <= kMaxNameBytes && details.issuerDN.size() <= kMaxNameBytes,
          "a distinguished name is cut like the list's names");
    // Pointers keep the strings from being copied into the list.
    for (const auto* text :
         {&details.subjectDN, &details.issuerDN, &details.serialHex, &details.publicKey,
          &details.signatureAlgorithm, &details.subjectKeyId, &details.authorityKeyId})
        CheckSafe(*text);
    for (const auto* list :
         {&details.subjectAltNames, &details.keyUsage, &details.extendedKeyUsage}) {
        for (const auto& text : *list)
            CheckSafe(text);
    }
    if (details.basicConstraints)
        CheckSafe(*details.basicConstraints);
    Check(details.sha256.size() == kSha256TextSize && details.sha1.size() == kSha1TextSize,
          "both fingerprints are there");
}

} // namespace
} // namespace brackenfold::fuzz

// Two readers get the same bytes and are held against each other. The rule runs one way: details
// may exist for bytes the field reader refuses, but not the reverse.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brackenfold;
    const ByteSpan der(data, size);
    const auto details = ReadCertificateDetails(der);
    if (details)
        fuzz::CheckDetails(*details);
    // Compared only after Read has returned true.
    StoreCertificate listed;
    CertificateFieldReader fields;
    if (fields.Read(der, listed)) {
        // Must come before the date check, which dereferences details.
        fuzz::Check(details.has_value(), "a certificate the list shows has details");
        fuzz::Check(details->notBefore == listed.notBefore && details->notAfter == listed.notAfter,
                    "the details' dates are the list's");
    }
    return 0;
}
