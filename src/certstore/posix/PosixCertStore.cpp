#include "certstore/posix/PosixCertStore.h"

#include "certstore/posix/CertFileDeletion.h"
#include "certstore/posix/HomeTrash.h"

namespace brackenfold {

PosixCertStore::PosixCertStore(std::string userDirectory, std::vector<StoreSource> sources,
                               std::filesystem::path trashRoot, const PosixFileOps& ops,
                               int helperThreads)
    : m_userDirectory(std::move(userDirectory)), m_trashRoot(std::move(trashRoot)), m_ops(ops),
      m_helperThreads(helperThreads), m_sources(std::move(sources)) {}

bool PosixCertStore::NextCopy(StoreCertificate& out) {
    if (!m_files)
        m_files =
            std::make_unique<DecodeAhead>(StoreWalk(std::move(m_sources)), m_ops, m_helperThreads);
    while (m_nextCertificate >= m_fileCertificates.size()) {
        m_nextCertificate = 0;
        if (!m_files->NextFile(m_fileCertificates))
            return false;
    }
    out = std::move(m_fileCertificates[m_nextCertificate++]);
    return true;
}

bool PosixCertStore::EnumNext(StoreCertificate& out) {
    while (NextCopy(out)) {
        if (m_seen.insert(out.fingerprint).second)
            return true;
        m_passedOver.emplace(out.fingerprint, std::move(out.location));
    }
    return false;
}

std::vector<CertLocation> PosixCertStore::CopiesOf(const StoreCertificate& certificate) {
    std::vector<CertLocation> copies{certificate.location};
    const auto [first, last] = m_passedOver.equal_range(certificate.fingerprint);
    for (auto it = first; it != last; ++it)
        copies.push_back(it->second);
    StoreCertificate next;
    while (NextCopy(next)) {
        if (next.fingerprint == certificate.fingerprint &&
            (next.location.path != certificate.location.path ||
             next.location.offset != certificate.location.offset))
            copies.push_back(std::move(next.location));
    }
    return copies;
}

DeleteResult PosixCertStore::Delete(const StoreCertificate& certificate) {
    if (certificate.location.readOnly)
        return DeleteResult::ReadOnly;
    const CertificateCopies copies{certificate.fingerprint, certificate.subjectName,
                                   CopiesOf(certificate)};
    HomeTrash trash(m_trashRoot, m_ops);
    return DeleteCertificateCopies(copies, m_userDirectory, trash, m_ops);
}

} // namespace brackenfold
