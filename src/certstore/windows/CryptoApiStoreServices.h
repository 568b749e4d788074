#pragma once

#include "certstore/StoreServices.h"

namespace brackenfold {

// The current user's system stores through CryptoAPI. A deleted certificate is saved as a
// PEM file first (DeletedCertificateArchive), so that nothing is lost.
class CryptoApiStoreServices final : public StoreServices {
public:
    [[nodiscard]] std::unique_ptr<CertStore> OpenSystemStore(std::string_view systemName) override;
    [[nodiscard]] std::optional<StoredCertificate>
    ReadCertificate(const StoreCertificate& certificate) override;
};

} // namespace brackenfold
