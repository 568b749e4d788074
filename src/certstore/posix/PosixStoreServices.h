#pragma once

#include "certstore/StoreServices.h"
#include "certstore/posix/CertificateReadBack.h"
#include "certstore/posix/PosixFileOps.h"
#include "certstore/posix/SourceCertificates.h"
#include "certstore/posix/StoreWalk.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

namespace brackenfold {

// Where the POSIX backend finds the stores: one directory per system store name under
// storesRoot, the user's NSS databases, and the operating system's trust anchors
// (read-only): p11-kit's trust modules when asked for and installed, else the anchor file
// or directory, whose certificates all go to ROOT.
struct PosixStoreConfig {
    std::filesystem::path storesRoot;
    std::optional<std::filesystem::path> anchorFile; // a bundle, read first if it exists
    std::optional<std::filesystem::path> anchorDir;  // used when anchorFile does not exist
    PosixFileOps fileOps;                            // the real calls, but in tests
    // The home trash, where deleted certificates go; with none, deletions are refused.
    std::filesystem::path trashRoot;
    // Threads that decode a store's files, the caller's included; 0: one per processor,
    // at most four.
    int decodeThreads = 0;
    // Folders holding a cert9.db, read in this order after the store folders.
    std::vector<std::filesystem::path> nssDatabases;
    // The anchors come from p11-kit's trust modules, and from anchorFile or anchorDir only
    // where no trust module is installed.
    bool systemTrustFromP11Kit = false;
    // The user's own trust token of p11-kit (~/.local/share/pki/trust-source): its
    // certificates kept as files of their own can be deleted; all others of p11-kit cannot.
    std::filesystem::path userTrustFolder;
    std::chrono::milliseconds nssBusyTimeout{3000};
};

// $XDG_DATA_HOME/brackenfold/stores (default ~/.local/share/brackenfold/stores), the trash
// $XDG_DATA_HOME/Trash, the user's NSS databases (the shared one and every Firefox and
// Thunderbird profile), and the anchors: with SSL_CERT_FILE or SSL_CERT_DIR set, exactly
// those; otherwise p11-kit's trust modules, or OpenSSL's default certificate file and
// directory where p11-kit has no trust module.
PosixStoreConfig DefaultPosixStoreConfig();

class PosixStoreServices final : public StoreServices {
public:
    explicit PosixStoreServices(PosixStoreConfig config);
    [[nodiscard]] std::unique_ptr<CertStore> OpenSystemStore(std::string_view systemName) override;
    [[nodiscard]] std::vector<std::string> UnreadableSources() const override;
    [[nodiscard]] std::optional<StoredCertificate>
    ReadCertificate(const StoreCertificate& certificate) override;

private:
    [[nodiscard]] const SourceCertificates& Sources();
    [[nodiscard]] std::vector<StoreSource> AnchorFiles(std::string_view systemName);
    // The folders of the user's trust token, whose files deletions may change.
    [[nodiscard]] std::vector<std::string> TokenFolders() const;

    PosixStoreConfig m_config;
    // Read at the first store opened: one read of each database and trust module serves
    // all seven stores.
    std::optional<SourceCertificates> m_sources;
    // Made at the first certificate read back: a scan alone never keeps any DER.
    std::optional<CertificateReadBack> m_readBack;
};

} // namespace brackenfold
