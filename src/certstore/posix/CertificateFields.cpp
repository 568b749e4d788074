#include "certstore/posix/CertificateFields.h"

#include "certstore/posix/DisplayName.h"

#include <climits>

namespace brackenfold {

namespace {

X509NamePtr DecodeName(ByteSpan encoding) {
    if (encoding.size() > static_cast<std::size_t>(LONG_MAX))
        return nullptr;
    const unsigned char* cursor = encoding.data();
    return X509NamePtr(d2i_X509_NAME(nullptr, &cursor, static_cast<long>(encoding.size())));
}

// Engages out without dropping the capacity of a string it already holds.
std::string& Engage(std::optional<std::string>& out) {
    if (!out)
        out.emplace();
    return *out;
}

// The simple display name from the Name's own attributes; alternative is asked for only
// when none of the preferred attributes is there. A Name that does not decode, or has no
// attribute at all, gives no name.
template <typename Alternative>
void ReadDisplayName(ByteSpan encoding, std::optional<std::string>& out, Alternative alternative) {
    const X509NamePtr name = DecodeName(encoding);
    const NameChoice choice = name ? ChooseDisplayEntry(name.get()) : NameChoice{};
    if (choice.preferred) {
        NameEntryText(choice.preferred, Engage(out));
    } else if (alternative(Engage(out))) {
        return;
    } else if (choice.first) {
        NameEntryText(choice.first, *out);
    } else {
        out.reset();
    }
}

// Bounds the memory of a store with certificates of very many issuers.
constexpr std::size_t kMaxCachedIssuers = 1024;

} // namespace

bool CertificateFieldReader::Read(ByteSpan der, StoreCertificate& out) {
    const auto parts = WalkCertificate(der);
    if (!parts)
        return false;
    const auto notBefore = m_times.Decode(parts->notBefore);
    const auto notAfter = m_times.Decode(parts->notAfter);
    if (!notBefore || !notAfter)
        return false;
    out.notBefore = *notBefore;
    out.notAfter = *notAfter;
    ReadSubject(parts->subject, der, out.subjectName);
    ReadIssuer(parts->issuer, out.issuerName);
    return true;
}

void CertificateFieldReader::ReadSubject(ByteSpan name, ByteSpan der,
                                         std::optional<std::string>& out) {
    ReadDisplayName(name, out, [der](std::string& text) { return SubjectAltNameEmail(der, text); });
}

void CertificateFieldReader::ReadIssuer(ByteSpan name, std::optional<std::string>& out) {
    const std::string_view key(reinterpret_cast<const char*>(name.data()), name.size());
    auto known = m_issuerNames.find(key);
    if (known == m_issuerNames.end()) {
        if (m_issuerNames.size() >= kMaxCachedIssuers)
            m_issuerNames.clear();
        known = m_issuerNames.emplace(key, std::nullopt).first;
        ReadDisplayName(name, known->second, [](std::string&) { return false; });
    }
    out = known->second;
}

} // namespace brackenfold
