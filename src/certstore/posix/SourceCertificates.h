#pragma once

#include "certstore/StoreServices.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace brackenfold {

// The certificates of the user's NSS databases and of p11-kit's trust modules, sorted into
// the system stores by their trust. Each is a few thousand certificates at most, read whole
// with one short read each, and decoded here into what the rows need.
struct SourceCertificates {
    // By system store name, databases in the order given, each database's certificates in
    // its own order.
    std::map<std::string, std::vector<StoreCertificate>, std::less<>> databases;
    // The same for the system's trust modules; read only when asked for.
    std::map<std::string, std::vector<StoreCertificate>, std::less<>> systemTrust;
    bool systemTrustFound = false;       // a trust module is installed and was read
    std::vector<std::string> unreadable; // "<where>: <why>", each once
};

struct SourceSettings {
    std::vector<std::filesystem::path> nssDatabases;
    bool readSystemTrust = false;
    std::filesystem::path userTrustFolder; // the only trust token whose files may change
    std::chrono::milliseconds busyTimeout{3000};
};

[[nodiscard]] SourceCertificates ReadSourceCertificates(const SourceSettings& settings);

// The folders of a trust token of p11-kit that hold its certificate files: the token's own,
// its anchors and its blocklist.
[[nodiscard]] std::vector<std::string> TrustTokenFolders(const std::filesystem::path& token);

} // namespace brackenfold
