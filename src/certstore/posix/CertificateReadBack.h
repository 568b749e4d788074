#pragma once

#include "certstore/StoreServices.h"
#include "certstore/der/Sha256Hasher.h"
#include "certstore/posix/CertTrust.h"
#include "certstore/posix/PosixCertStore.h"
#include "certstore/posix/PosixFileOps.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brackenfold {

// Certificates of a database or of the trust modules, kept with their DER for reading back,
// found by fingerprint. The trust modules may hold one certificate twice (an anchor of one
// token on another's blocklist): it is kept once, with both trusts.
class KnownCertificates {
public:
    struct Entry {
        std::vector<std::uint8_t> der;
        std::string name; // the nickname or label
        CertTrust trust;
    };

    void Add(Entry entry, Sha256Hasher& hasher);
    [[nodiscard]] const Entry* Find(const Sha256Digest& fingerprint) const;

private:
    std::vector<Entry> m_entries;
    std::unordered_map<Sha256Digest, std::size_t, DigestHash> m_byFingerprint;
};

// Reads certificates again from where a scan found them: a store file's byte range each
// time, each database and the trust modules once for any number of certificates. The scan
// keeps no certificate's DER; this keeps it only for the sources it was asked about.
class CertificateReadBack {
public:
    CertificateReadBack(const PosixFileOps& ops, std::chrono::milliseconds busyTimeout)
        : m_ops(ops), m_busyTimeout(busyTimeout) {}

    // nullopt when the certificate is no longer where it was, or is not the same.
    [[nodiscard]] std::optional<StoredCertificate> Read(const StoreCertificate& certificate);

private:
    [[nodiscard]] std::optional<StoredCertificate> ReadFile(const StoreCertificate& certificate);
    [[nodiscard]] const KnownCertificates& Database(const std::string& folder);
    [[nodiscard]] const KnownCertificates& SystemTrust();

    PosixFileOps m_ops;
    std::chrono::milliseconds m_busyTimeout;
    Sha256Hasher m_hasher;
    std::map<std::string, KnownCertificates, std::less<>> m_databases; // by folder
    std::optional<KnownCertificates> m_systemTrust;
};

} // namespace brackenfold
