#pragma once

#include "certstore/StoreServices.h"
#include "certstore/posix/PosixFileOps.h"

#include <filesystem>
#include <optional>

namespace brackenfold {

// Where the POSIX backend finds the stores: one directory per system store name under
// storesRoot, and, for ROOT only, the operating system's trust anchors (read-only).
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
};

// $XDG_DATA_HOME/brackenfold/stores (default ~/.local/share/brackenfold/stores), the trash
// $XDG_DATA_HOME/Trash, and
// OpenSSL's default certificate file and directory, overridden by SSL_CERT_FILE and
// SSL_CERT_DIR.
PosixStoreConfig DefaultPosixStoreConfig();

class PosixStoreServices final : public StoreServices {
public:
    explicit PosixStoreServices(PosixStoreConfig config);
    [[nodiscard]] std::unique_ptr<CertStore> OpenSystemStore(std::string_view systemName) override;

private:
    PosixStoreConfig m_config;
};

} // namespace brackenfold
