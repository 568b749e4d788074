#pragma once

#include "certstore/StoreServices.h"
#include "certstore/posix/CertFileReader.h"
#include "certstore/posix/CertificateFields.h"
#include "certstore/posix/PosixFileOps.h"
#include "certstore/posix/Sha256Hasher.h"
#include "certstore/posix/StoreWalk.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace brackenfold {

struct DigestHash {
    std::size_t operator()(const Sha256Digest& digest) const {
        std::size_t hash = 0;
        std::memcpy(&hash, digest.data(), sizeof hash); // already uniformly spread
        return hash;
    }
};

// One opened store: its files are opened one at a time as the enumeration reaches them,
// and certificates are handed out one at a time, so that a large store is never held in
// memory as parsed certificates.
class PosixCertStore final : public CertStore {
public:
    // userDirectory: where deletions may change files; sources: where certificates are read.
    PosixCertStore(std::string userDirectory, std::vector<StoreSource> sources,
                   const PosixFileOps& ops);

    [[nodiscard]] bool EnumNext(StoreCertificate& out) override;
    [[nodiscard]] DeleteResult Delete(const StoreCertificate& certificate) override;

private:
    [[nodiscard]] bool OpenNextFile();

    std::string m_userDirectory;
    PosixFileOps m_ops;
    StoreWalk m_walk;
    std::string m_path; // of the file being read
    bool m_readOnly = false;
    std::vector<std::uint8_t> m_buffer; // the file being read, reused from file to file
    CertFileReader m_reader;
    CertificateFieldReader m_fields;
    Sha256Hasher m_hasher;
    // The same certificate listed twice in one store is listed once.
    std::unordered_set<Sha256Digest, DigestHash> m_seen;
};

} // namespace brackenfold
