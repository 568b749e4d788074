/*
 * Steps through DER by tag and length, handing out views into the caller's bytes and copying
 * nothing, so those bytes must outlive the results. TakeDerElement reads one element and checks
 * that it fits; TakeTagged adds a tag test, and the certificate walk calls it in the fixed order
 * of the fields, each match moving the span on to the next field. A missing mandatory field ends
 * the walk with nullopt.
 */
#include "certstore/der/DerWalk.h"

namespace brackenfold {

namespace {

constexpr std::uint8_t kHighTagNumber = 0x1F;
constexpr std::uint8_t kLongLengthFlag = 0x80;
constexpr std::uint8_t kLengthCountMask = 0x7F;
// A certificate file is at most 16 MiB, so four length bytes are plenty.
constexpr std::size_t kMaxLengthBytes = 4;

constexpr std::uint8_t kInteger = 0x02;
constexpr std::uint8_t kBitString = 0x03;
constexpr std::uint8_t kUtcTime = 0x17;
constexpr std::uint8_t kGeneralizedTime = 0x18;
constexpr std::uint8_t kExplicitVersion = 0xA0;
constexpr std::uint8_t kIssuerUniqueId = 0x81;
constexpr std::uint8_t kSubjectUniqueId = 0x82;
constexpr std::uint8_t kExplicitExtensions = 0xA3;

bool ReadLength(ByteSpan input, std::size_t& at, std::size_t& length) {
    if (at >= input.size())
        return false;
    const std::uint8_t first = input[at++];
    if (!(first & kLongLengthFlag)) {
        length = first;
        return true;
    }
    // The low seven bits count the length bytes that follow, highest first: 82 01 0A has two,
    // giving 1 * 256 + 10 = 266.
    const std::size_t count = first & kLengthCountMask;
    if (count == 0 || count > kMaxLengthBytes || input.size() - at < count)
        return false; // indefinite or oversized
    length = 0;
    for (std::size_t i = 0; i < count; ++i)
        length = (length << 8) | input[at++];
    return true;
}

// Works on a copy so that input stays put when the tag differs, which lets WalkTbs try an optional
// field and go on from the same place. The element may be overwritten even on false.
bool TakeTagged(ByteSpan& input, std::uint8_t tag, DerElement& element) {
    ByteSpan rest = input;
    if (!TakeDerElement(rest, element) || element.tag != tag)
        return false;
    input = rest;
    return true;
}

bool IsTimeTag(std::uint8_t tag) {
    return tag == kUtcTime || tag == kGeneralizedTime;
}

bool TakeValidity(ByteSpan& tbs, CertificateParts& parts) {
    DerElement validity, notBefore, notAfter;
    if (!TakeTagged(tbs, kDerSequence, validity))
        return false;
    ByteSpan times = validity.contents;
    if (!TakeDerElement(times, notBefore) || !IsTimeTag(notBefore.tag) ||
        !TakeDerElement(times, notAfter) || !IsTimeTag(notAfter.tag) || !times.empty())
        return false;
    parts.notBefore = notBefore.encoding;
    parts.notAfter = notAfter.encoding;
    return true;
}

std::optional<CertificateParts> WalkTbs(ByteSpan tbs) {
    DerElement element;
    CertificateParts parts;
    (void)TakeTagged(tbs, kExplicitVersion, element); // absent in version 1
    if (!TakeTagged(tbs, kInteger, element) || !TakeTagged(tbs, kDerSequence, element))
        return std::nullopt; // serial number, signature algorithm
    if (!TakeTagged(tbs, kDerSequence, element))
        return std::nullopt;
    parts.issuer = element.encoding;
    if (!TakeValidity(tbs, parts) || !TakeTagged(tbs, kDerSequence, element))
        return std::nullopt;
    parts.subject = element.encoding;
    if (!TakeTagged(tbs, kDerSequence, element))
        return std::nullopt; // subject public key info
    (void)TakeTagged(tbs, kIssuerUniqueId, element);
    (void)TakeTagged(tbs, kSubjectUniqueId, element);
    // Keeps the contents rather than the encoding, so the view starts at the inner SEQUENCE that
    // SubjectAltNameEmail expects.
    if (TakeTagged(tbs, kExplicitExtensions, element))
        parts.extensions = element.contents;
    return parts;
}

} // namespace

bool TakeDerElement(ByteSpan& input, DerElement& element) {
    // Five low bits all set announce a tag number that runs on into further bytes, which the
    // one-byte tag of DerElement can't hold.
    if (input.empty() || (input[0] & kHighTagNumber) == kHighTagNumber)
        return false;
    std::size_t at = 1;
    std::size_t length = 0;
    // ReadLength leaves at within input, so the subtraction can't wrap; adding length to at first
    // could overflow where size_t has 32 bits.
    if (!ReadLength(input, at, length) || input.size() - at < length)
        return false;
    element.tag = input[0];
    element.contents = input.subspan(at, length);
    element.encoding = input.first(at + length);
    input = input.subspan(at + length);
    return true;
}

std::optional<CertificateParts> WalkCertificate(ByteSpan certificate) {
    DerElement whole, tbs, algorithm, signature;
    if (!TakeTagged(certificate, kDerSequence, whole))
        return std::nullopt;
    ByteSpan body = whole.contents;
    // The three fields must fill the outer SEQUENCE exactly, though bytes after that SEQUENCE are
    // ignored.
    if (!TakeTagged(body, kDerSequence, tbs) || !TakeTagged(body, kDerSequence, algorithm) ||
        !TakeTagged(body, kBitString, signature) || !body.empty())
        return std::nullopt;
    return WalkTbs(tbs.contents);
}

std::optional<ByteSpan> LeadingCertificate(ByteSpan bytes) {
    DerElement element;
    if (!TakeTagged(bytes, kDerSequence, element) || !WalkCertificate(element.encoding))
        return std::nullopt;
    return element.encoding;
}

} // namespace brackenfold
