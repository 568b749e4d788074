#include "certstore/posix/PosixCertStore.h"

#include "certstore/posix/CertFileDeletion.h"

namespace brackenfold {

PosixCertStore::PosixCertStore(std::string userDirectory, std::vector<StoreSource> sources,
                               const PosixFileOps& ops, int helperThreads)
    : m_userDirectory(std::move(userDirectory)), m_ops(ops), m_helperThreads(helperThreads),
      m_sources(std::move(sources)) {}

bool PosixCertStore::EnumNext(StoreCertificate& out) {
    if (!m_files)
        m_files =
            std::make_unique<DecodeAhead>(StoreWalk(std::move(m_sources)), m_ops, m_helperThreads);
    while (true) {
        while (m_nextCertificate < m_fileCertificates.size()) {
            auto& certificate = m_fileCertificates[m_nextCertificate++];
            if (!m_seen.insert(certificate.fingerprint).second)
                continue;
            out = std::move(certificate);
            return true;
        }
        m_nextCertificate = 0;
        if (!m_files->NextFile(m_fileCertificates))
            return false;
    }
}

DeleteResult PosixCertStore::Delete(const StoreCertificate& certificate) {
    return DeleteCertificateAt(certificate.location, certificate.fingerprint, m_userDirectory,
                               m_ops);
}

} // namespace brackenfold
