/*
 * Fetches again the DER of a certificate that a scan listed, and returns it only if its SHA-256
 * still equals the scan's fingerprint. A file's byte range is read and hashed on every request,
 * while a database or the trust modules are loaded once into an index that later requests search.
 * The indexes and the hasher change without a lock, so calls on one instance must not overlap.
 */
#include "certstore/posix/CertificateReadBack.h"

#include "certstore/posix/CertFileRange.h"
#include "certstore/posix/NssDatabase.h"
#include "certstore/posix/P11KitTrust.h"
#include "certstore/posix/TrustInWords.h"

namespace brackenfold {

namespace {

constexpr const char* kSystemTrustWhere = "the operating system's trust anchors";

StoredCertificate FromKnown(const KnownCertificates::Entry& entry, std::string where) {
    return {entry.der, std::move(where), TrustInWords(entry.trust)};
}

} // namespace

void KnownCertificates::Add(Entry entry, Sha256Hasher& hasher) {
    Sha256Digest fingerprint{};
    if (!hasher.Digest(entry.der, fingerprint))
        return;
    const auto [known, added] = m_byFingerprint.try_emplace(fingerprint, m_entries.size());
    if (added) {
        m_entries.push_back(std::move(entry));
        return;
    }
    // A duplicate keeps the first entry's DER, name and trust letters; only these two flags are
    // merged. A certificate added as an anchor and again as distrusted ends as one entry with both
    // set, in either order.
    CertTrust& trust = m_entries[known->second].trust;
    trust.anchor = trust.anchor || entry.trust.anchor;
    trust.distrusted = trust.distrusted || entry.trust.distrusted;
}

// The pointer leads into m_entries, so it must be used before the next Add, which may move the
// entries.
const KnownCertificates::Entry* KnownCertificates::Find(const Sha256Digest& fingerprint) const {
    const auto found = m_byFingerprint.find(fingerprint);
    return found == m_byFingerprint.end() ? nullptr : &m_entries[found->second];
}

std::optional<StoredCertificate> CertificateReadBack::Read(const StoreCertificate& certificate) {
    const CertLocation& location = certificate.location;
    switch (location.source) {
    case CertSource::File:
        return ReadFile(certificate);
    case CertSource::NssDatabase:
        if (const auto* entry = Database(location.path).Find(certificate.fingerprint))
            return FromKnown(*entry,
                             "the NSS database " + location.path + ", nickname " + entry->name);
        break;
    case CertSource::SystemTrust:
        if (const auto* entry = SystemTrust().Find(certificate.fingerprint))
            return FromKnown(*entry, kSystemTrustWhere);
        break;
    case CertSource::SystemStore: // Windows' own stores: never a source here
        break;
    }
    return std::nullopt;
}

std::optional<StoredCertificate>
CertificateReadBack::ReadFile(const StoreCertificate& certificate) {
    const CertLocation& location = certificate.location;
    auto der = ReadCertificateAt(location.path, location.offset, location.length, m_ops);
    Sha256Digest fingerprint{};
    // A file rewritten since the scan may hold another certificate at the same offset and length;
    // the hash keeps it from being returned as this one.
    if (!der || !m_hasher.Digest(*der, fingerprint) || fingerprint != certificate.fingerprint)
        return std::nullopt;
    StoredCertificate stored{
        std::move(*der), location.path + ", at byte " + std::to_string(location.offset), {}};
    // Only the operating system's anchor file or directory is read-only among store files.
    if (location.readOnly) {
        CertTrust anchor;
        anchor.anchor = true;
        stored.trust = TrustInWords(anchor);
    }
    return stored;
}

// The folder text is the key as it stands, so two spellings of one folder load twice. Map nodes do
// not move, so a reference returned earlier survives the loading of another folder.
const KnownCertificates& CertificateReadBack::Database(const std::string& folder) {
    auto [known, added] = m_databases.try_emplace(folder);
    if (!added)
        return known->second;
    // An unreadable database stays empty for this instance: asked again, it is not read again.
    NssReadResult read = ReadNssDatabase(folder, m_busyTimeout);
    for (NssCertificateRecord& record : read.certificates)
        known->second.Add({std::move(record.der), std::move(record.nickname), record.trust},
                          m_hasher);
    return known->second;
}

const KnownCertificates& CertificateReadBack::SystemTrust() {
    if (m_systemTrust)
        return *m_systemTrust;
    // Engaged before the read, so a read that finds nothing still counts and is not repeated.
    m_systemTrust.emplace();
    P11KitTrustResult read = ReadP11KitTrust();
    for (P11KitCertificate& certificate : read.certificates) {
        CertTrust trust;
        trust.anchor = certificate.anchor;
        trust.distrusted = certificate.distrusted;
        m_systemTrust->Add({std::move(certificate.der), std::move(certificate.label), trust},
                           m_hasher);
    }
    return *m_systemTrust;
}

} // namespace brackenfold
