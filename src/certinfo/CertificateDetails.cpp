#include "certinfo/CertificateDetails.h"

#include "certinfo/DistinguishedName.h"
#include "certinfo/ExtensionText.h"
#include "certinfo/HexText.h"
#include "certinfo/PublicKeyText.h"
#include "certstore/der/DerTime.h"

#include <openssl/err.h>

#include <climits>
#include <ctime>

namespace brackenfold {

namespace {

constexpr int kTmYearBase = 1900;

// What OpenSSL complains about here is told by the result; the caller's error queue is
// left as it was.
class ErrorQueueMark {
public:
    ErrorQueueMark() { ERR_set_mark(); }
    ~ErrorQueueMark() { ERR_pop_to_mark(); }
    ErrorQueueMark(const ErrorQueueMark&) = delete;
    ErrorQueueMark& operator=(const ErrorQueueMark&) = delete;
};

std::string Fingerprint(ByteSpan der, const EVP_MD* md) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(der.data(), der.size(), digest, &length, md, nullptr) != 1)
        return {};
    return ColonHex(ByteSpan(digest, length));
}

void SetFingerprints(ByteSpan der, CertificateDetails& details) {
    details.sha256 = Fingerprint(der, EVP_sha256());
    details.sha1 = Fingerprint(der, EVP_sha1());
}

// Through the calendar fields, not time_t, so that every year from 0 to 9999 comes out
// right.
std::optional<FileTime> FileTimeOf(const ASN1_TIME* time) {
    std::tm fields{};
    if (!time || ASN1_TIME_to_tm(time, &fields) != 1)
        return std::nullopt;
    return FileTimeFromCivil(fields.tm_year + kTmYearBase, fields.tm_mon + 1, fields.tm_mday,
                             fields.tm_hour, fields.tm_min, fields.tm_sec);
}

// The magnitude without leading zero bytes; a malformed negative serial keeps its sign.
std::string SerialText(const ASN1_INTEGER* serial) {
    ByteSpan magnitude(ASN1_STRING_get0_data(serial),
                       static_cast<std::size_t>(ASN1_STRING_length(serial)));
    while (!magnitude.empty() && magnitude.front() == 0)
        magnitude = magnitude.subspan(1);
    if (magnitude.empty())
        return "00";
    return (ASN1_STRING_type(serial) == V_ASN1_NEG_INTEGER ? "-" : "") + PlainHex(magnitude);
}

// OpenSSL takes any version; a malformed one is told as it is, 0 when it is no number.
int VersionNumber(long encoded) {
    return encoded >= 0 && encoded < INT_MAX ? static_cast<int>(encoded + 1) : 0;
}

std::optional<CertificateDetails> DecodedDetails(ByteSpan der) {
    if (der.size() > static_cast<std::size_t>(LONG_MAX))
        return std::nullopt;
    const unsigned char* cursor = der.data();
    const X509Ptr cert(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
    if (!cert)
        return std::nullopt;
    const auto notBefore = FileTimeOf(X509_get0_notBefore(cert.get()));
    const auto notAfter = FileTimeOf(X509_get0_notAfter(cert.get()));
    if (!notBefore || !notAfter)
        return std::nullopt;
    CertificateDetails details;
    details.subjectDN = DistinguishedNameText(X509_get_subject_name(cert.get()));
    details.issuerDN = DistinguishedNameText(X509_get_issuer_name(cert.get()));
    details.serialHex = SerialText(X509_get0_serialNumber(cert.get()));
    details.version = VersionNumber(X509_get_version(cert.get()));
    details.notBefore = *notBefore;
    details.notAfter = *notAfter;
    details.publicKey = PublicKeyText(cert.get());
    details.signatureAlgorithm = SignatureAlgorithmText(cert.get());
    ReadExtensionDetails(cert.get(), details);
    // Bytes after the certificate (a trusted certificate's trust settings) are no part of it.
    SetFingerprints(der.first(static_cast<std::size_t>(cursor - der.data())), details);
    details.fullyDecoded = true;
    return details;
}

// A certificate OpenSSL refuses as a whole (a name attribute that is not valid in its
// string type, say) can still be listed: here is what the list reads of it.
std::optional<CertificateDetails> WalkedDetails(ByteSpan der) {
    DerElement whole;
    if (!TakeDerElement(der, whole))
        return std::nullopt;
    const auto parts = WalkCertificate(whole.encoding);
    if (!parts)
        return std::nullopt;
    DerTimeDecoder times;
    const auto notBefore = times.Decode(parts->notBefore);
    const auto notAfter = times.Decode(parts->notAfter);
    if (!notBefore || !notAfter)
        return std::nullopt;
    CertificateDetails details;
    details.subjectDN = WalkedDistinguishedName(parts->subject);
    details.issuerDN = WalkedDistinguishedName(parts->issuer);
    details.notBefore = *notBefore;
    details.notAfter = *notAfter;
    SetFingerprints(whole.encoding, details);
    return details;
}

} // namespace

std::optional<CertificateDetails> ReadCertificateDetails(std::span<const std::uint8_t> der) {
    const ErrorQueueMark mark;
    if (auto details = DecodedDetails(der))
        return details;
    return WalkedDetails(der);
}

} // namespace brackenfold
