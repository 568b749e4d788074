#pragma once

#include "certstore/StoreServices.h"
#include "certstore/posix/DecodeAhead.h"
#include "certstore/posix/PosixFileOps.h"
#include "certstore/posix/StoreWalk.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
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

// A part of a store read in turn: files walked and decoded, or certificates of databases
// already decoded.
struct StoreSegment {
    std::vector<StoreSource> files;
    std::vector<StoreCertificate> certificates;
};

// One opened store. Its files are decoded a few at a time, ahead of the enumeration and on
// helper threads, and never kept as parsed certificates: a large store costs only the
// values its rows need.
class PosixCertStore final : public CertStore {
public:
    // userDirectory: where deletions may change files, with tokenFolders (the folders of the
    // user's own trust token); segments: where certificates are read, in turn; trashRoot: where
    // deleted certificates go; helperThreads: threads that decode files ahead of the enumeration.
    PosixCertStore(std::string userDirectory, std::vector<StoreSegment> segments,
                   std::filesystem::path trashRoot, const PosixFileOps& ops, int helperThreads = 0,
                   std::chrono::milliseconds busyTimeout = std::chrono::milliseconds(3000),
                   std::vector<std::string> tokenFolders = {});

    [[nodiscard]] bool EnumNext(StoreCertificate& out) override;
    // The copies are those the enumeration passed over and those still ahead of it; a store
    // never enumerated is read whole for them.
    [[nodiscard]] DeleteResult Delete(const StoreCertificate& certificate) override;

private:
    // Every certificate of every segment, copies included.
    [[nodiscard]] bool NextCopy(StoreCertificate& out);
    [[nodiscard]] bool NextInSegment(StoreSegment& segment, StoreCertificate& out);
    [[nodiscard]] std::vector<CertLocation> CopiesOf(const StoreCertificate& certificate);
    [[nodiscard]] bool IsWritableFolder(const std::string& folder) const;

    std::string m_userDirectory;
    std::filesystem::path m_trashRoot;
    PosixFileOps m_ops;
    int m_helperThreads;
    std::chrono::milliseconds m_busyTimeout;    // for a database another program has locked
    std::vector<std::string> m_writableFolders; // lexically normal
    std::vector<StoreSegment> m_segments;
    std::size_t m_segment = 0; // the segment being read
    // Decodes the files of the segment being read, from its first certificate on.
    std::unique_ptr<DecodeAhead> m_files;
    std::vector<StoreCertificate> m_fileCertificates; // of the file being handed out
    std::size_t m_nextReady = 0;                      // in the segment's certificates
    std::size_t m_nextCertificate = 0;
    // The same certificate listed twice in one store is listed once; where the others were
    // is kept for a deletion, which must take them all.
    std::unordered_set<Sha256Digest, DigestHash> m_seen;
    std::unordered_multimap<Sha256Digest, CertLocation, DigestHash> m_passedOver;
};

} // namespace brackenfold
