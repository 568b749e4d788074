/*
 * Serves certificates from vectors that the test fills in. An opened store works directly on the
 * vector in the map, so a deletion is seen by the test and by stores opened later. Reading a
 * certificate back uses a separate map keyed by fingerprint, which deletions do not touch.
 */
#include "fakes/FakeStoreServices.h"

#include <algorithm>

namespace brackenfold::test {

namespace {

class FakeStore final : public CertStore {
public:
    // The vector is referenced, so its map entry must outlive the store. The refusal is copied:
    // changing refuseDeletes affects only stores opened afterwards.
    FakeStore(std::vector<StoreCertificate>& certificates, bool refuse)
        : m_certificates(certificates), m_refuse(refuse) {}

    bool EnumNext(StoreCertificate& out) override {
        if (m_next >= m_certificates.size())
            return false;
        out = m_certificates[m_next++];
        return true;
    }

    DeleteResult Delete(const StoreCertificate& certificate) override {
        const auto it = std::find_if(
            m_certificates.begin(), m_certificates.end(),
            [&](const StoreCertificate& c) { return c.fingerprint == certificate.fingerprint; });
        if (it == m_certificates.end())
            return DeleteResult::NotFound;
        // Checked before the refusal, so a read-only certificate reports ReadOnly even when
        // deletions are refused.
        if (it->location.readOnly)
            return DeleteResult::ReadOnly;
        if (m_refuse)
            return DeleteResult::Refused;
        m_certificates.erase(it);
        return DeleteResult::Deleted;
    }

private:
    std::vector<StoreCertificate>& m_certificates;
    bool m_refuse;
    std::size_t m_next = 0;
};

} // namespace

std::unique_ptr<CertStore> FakeStoreServices::OpenSystemStore(std::string_view systemName) {
    const auto it = stores.find(std::string(systemName));
    if (it == stores.end())
        return nullptr;
    // Counts successful opens only.
    ++opened;
    return std::make_unique<FakeStore>(it->second, refuseDeletes);
}

std::optional<StoredCertificate>
FakeStoreServices::ReadCertificate(const StoreCertificate& certificate) {
    const auto it = stored.find(certificate.fingerprint);
    if (it == stored.end())
        return std::nullopt;
    return it->second;
}

StoreCertificate MakeFakeCertificate(std::string subject, std::string issuer, FileTime notBefore,
                                     FileTime notAfter, int tag) {
    StoreCertificate certificate;
    certificate.subjectName = std::move(subject);
    certificate.issuerName = std::move(issuer);
    certificate.notBefore = notBefore;
    certificate.notAfter = notAfter;
    // The low 16 bits of tag go into two bytes: 258 gives 2 and 1. Tags below 65536 therefore get
    // different fingerprints, while the offset holds the whole tag.
    certificate.fingerprint[0] = static_cast<std::uint8_t>(tag);
    certificate.fingerprint[1] = static_cast<std::uint8_t>(tag >> 8);
    certificate.location.path = "fake";
    certificate.location.offset = static_cast<std::uint64_t>(tag);
    return certificate;
}

} // namespace brackenfold::test
