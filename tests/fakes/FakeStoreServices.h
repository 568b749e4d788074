#pragma once

#include "certstore/StoreServices.h"

#include <map>
#include <string>
#include <vector>

namespace brackenfold::test {

// Stores held in memory: system name -> certificates in store order. A store missing from
// the map cannot be opened. Deletions remove from the map unless refused. A certificate
// reads back as the test stored it under its fingerprint, else as nothing.
class FakeStoreServices final : public StoreServices {
public:
    std::map<std::string, std::vector<StoreCertificate>> stores;
    bool refuseDeletes = false;
    int opened = 0;
    std::vector<std::string> unreadable;
    std::map<Sha256Digest, StoredCertificate> stored;

    std::unique_ptr<CertStore> OpenSystemStore(std::string_view systemName) override;
    std::vector<std::string> UnreadableSources() const override { return unreadable; }
    std::optional<StoredCertificate> ReadCertificate(const StoreCertificate& certificate) override;
};

// A certificate with the given names and validity; the fingerprint is derived from tag.
StoreCertificate MakeFakeCertificate(std::string subject, std::string issuer, FileTime notBefore,
                                     FileTime notAfter, int tag = 0);

} // namespace brackenfold::test
