#pragma once

#include "certstore/StoreServices.h"
#include "certstore/posix/DecodeAhead.h"
#include "certstore/posix/PosixFileOps.h"
#include "certstore/posix/StoreWalk.h"

#include <cstring>
#include <memory>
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

// One opened store. Its files are decoded a few at a time, ahead of the enumeration and on
// helper threads, and never kept as parsed certificates: a large store costs only the
// values its rows need.
class PosixCertStore final : public CertStore {
public:
    // userDirectory: where deletions may change files; sources: where certificates are read;
    // helperThreads: threads that decode files ahead of the enumeration.
    PosixCertStore(std::string userDirectory, std::vector<StoreSource> sources,
                   const PosixFileOps& ops, int helperThreads = 0);

    [[nodiscard]] bool EnumNext(StoreCertificate& out) override;
    [[nodiscard]] DeleteResult Delete(const StoreCertificate& certificate) override;

private:
    std::string m_userDirectory;
    PosixFileOps m_ops;
    int m_helperThreads;
    std::vector<StoreSource> m_sources;
    // Started by the first enumeration: a deletion alone reads nothing.
    std::unique_ptr<DecodeAhead> m_files;
    std::vector<StoreCertificate> m_fileCertificates; // of the file being handed out
    std::size_t m_nextCertificate = 0;
    // The same certificate listed twice in one store is listed once.
    std::unordered_set<Sha256Digest, DigestHash> m_seen;
};

} // namespace brackenfold
