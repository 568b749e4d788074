#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace brackenfold {

using ByteSpan = std::span<const std::uint8_t>;

inline constexpr std::uint8_t kDerSequence = 0x30;

// One DER element: its tag, its contents and its whole encoding (tag and length too).
struct DerElement {
    std::uint8_t tag = 0;
    ByteSpan contents;
    ByteSpan encoding;
};

// Takes the first element off the front of input. False, leaving input as it was, when the
// bytes do not hold a whole definite-length element with a one-byte tag.
[[nodiscard]] bool TakeDerElement(ByteSpan& input, DerElement& element);

// The parts of a certificate that a row needs, each as its whole DER encoding, pointing
// into the certificate.
struct CertificateParts {
    ByteSpan issuer;
    ByteSpan notBefore;
    ByteSpan notAfter;
    ByteSpan subject;
    ByteSpan extensions; // the contents of the [3] field (Extensions); empty when absent
};

// Walks Certificate and its TBSCertificate, checking every length as far as the subject's
// public key; the extensions after it are taken when they are there.
// Nothing of the certificate is decoded here: the caller decodes only the parts it takes.
[[nodiscard]] std::optional<CertificateParts> WalkCertificate(ByteSpan certificate);

// The encoding of the first element of bytes when it is a certificate; trailing bytes (the
// trust settings of a "TRUSTED CERTIFICATE") are left out.
[[nodiscard]] std::optional<ByteSpan> LeadingCertificate(ByteSpan bytes);

} // namespace brackenfold
