#include "certstore/posix/PosixCertStore.h"

#include "certstore/posix/CertFileDeletion.h"
#include "certstore/posix/StoreFiles.h"

namespace brackenfold {

PosixCertStore::PosixCertStore(std::string userDirectory, std::vector<StoreSource> sources,
                               const PosixFileOps& ops)
    : m_userDirectory(std::move(userDirectory)), m_ops(ops), m_walk(std::move(sources)) {}

bool PosixCertStore::EnumNext(StoreCertificate& out) {
    CertBlock block;
    while (true) {
        while (m_reader.Next(block)) {
            if (!m_hasher.Digest(block.der, out.fingerprint) || m_seen.contains(out.fingerprint) ||
                !m_fields.Read(block.der, out))
                continue;
            m_seen.insert(out.fingerprint);
            out.location.path = m_path;
            out.location.offset = block.offset;
            out.location.length = block.length;
            out.location.readOnly = m_readOnly;
            return true;
        }
        if (!OpenNextFile())
            return false;
    }
}

bool PosixCertStore::OpenNextFile() {
    while (m_walk.Next(m_path, m_readOnly)) {
        if (const auto contents = ReadStoreFile(m_path, m_ops, m_buffer)) {
            m_reader.Start(ByteSpan(m_buffer.data(), contents->size));
            return true;
        }
    }
    return false;
}

DeleteResult PosixCertStore::Delete(const StoreCertificate& certificate) {
    return DeleteCertificateAt(certificate.location, certificate.fingerprint, m_userDirectory,
                               m_ops);
}

} // namespace brackenfold
