#include "certstore/der/CertificateFields.h"

#include "certstore/der/DisplayName.h"

namespace brackenfold {

namespace {

// Engages out without dropping the capacity of a string it already holds.
std::string& Engage(std::optional<std::string>& out) {
    if (!out)
        out.emplace();
    return *out;
}

// The simple display name from the Name's own attributes; alternative is asked for only
// when none of the preferred attributes is there. A Name without any attribute that can be
// read gives no name.
template <typename Alternative>
void ReadDisplayName(ByteSpan encoding, std::optional<std::string>& out, Alternative alternative) {
    const NameChoice choice = ChooseDisplayEntry(encoding);
    if (choice.preferred) {
        NameValueText(*choice.preferred, Engage(out));
    } else if (alternative(Engage(out))) {
        return;
    } else if (choice.first) {
        NameValueText(*choice.first, *out);
    } else {
        out.reset();
    }
}

// Bound the memory of a store with certificates of very many issuers or of huge issuer
// names: a longer Name is decoded each time, which costs about what reading it costs.
constexpr std::size_t kMaxCachedIssuers = 1024;
constexpr std::size_t kMaxCachedIssuerBytes = 1024;

bool NoAlternative(std::string&) {
    return false;
}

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
    ReadSubject(parts->subject, parts->extensions, out.subjectName);
    ReadIssuer(parts->issuer, out.issuerName);
    return true;
}

void CertificateFieldReader::ReadSubject(ByteSpan name, ByteSpan extensions,
                                         std::optional<std::string>& out) {
    ReadDisplayName(name, out, [extensions](std::string& text) {
        return SubjectAltNameEmail(extensions, text);
    });
}

void CertificateFieldReader::ReadIssuer(ByteSpan name, std::optional<std::string>& out) {
    if (name.size() > kMaxCachedIssuerBytes) {
        ReadDisplayName(name, out, NoAlternative);
        return;
    }
    const std::string_view key(reinterpret_cast<const char*>(name.data()), name.size());
    auto known = m_issuerNames.find(key);
    if (known == m_issuerNames.end()) {
        if (m_issuerNames.size() >= kMaxCachedIssuers)
            m_issuerNames.clear();
        known = m_issuerNames.emplace(key, std::nullopt).first;
        ReadDisplayName(name, known->second, NoAlternative);
    }
    out = known->second;
}

} // namespace brackenfold
