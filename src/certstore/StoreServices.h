#pragma once

#include "certstore/FileTime.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brackenfold {

using Sha256Digest = std::array<std::uint8_t, 32>;

enum class CertSource {
    File,        // path, offset and length: a certificate file of a store folder
    NssDatabase, // path: the database's folder (cert9.db); nickname
    SystemTrust, // the operating system's trust modules, which name no file
    SystemStore, // path: the name of one of the current user's system stores (CryptoAPI)
};

// Where a certificate was found, as the backend needs it to delete it again. The POSIX
// backend uses a file and a byte range, or a database and a nickname; other backends may
// use their own fields.
struct CertLocation {
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool readOnly = false; // part of the operating system's anchors
    CertSource source = CertSource::File;
    std::string nickname;
};

// What a certificate yields to the lister: the values a row needs, never the certificate.
struct StoreCertificate {
    // Simple display names; nullopt when no name can be produced (shown as "unknown").
    std::optional<std::string> subjectName;
    std::optional<std::string> issuerName;
    FileTime notBefore = 0;
    FileTime notAfter = 0;
    Sha256Digest fingerprint{}; // SHA-256 of the DER encoding
    CertLocation location;
};

// A certificate read again from where it was found, for a closer look at it.
struct StoredCertificate {
    std::vector<std::uint8_t> der;
    // Where it is kept, in words: "FILE, at byte OFFSET", "the NSS database FOLDER, nickname
    // NAME", "the operating system's trust anchors".
    std::string where;
    // The source's own trust settings in words (NSS trust letters), one line each; empty
    // where the source has none.
    std::vector<std::string> trust;
};

enum class DeleteResult {
    Deleted,  // the store no longer holds the certificate
    Refused,  // no permission, or a write that failed: nothing changed
    NotFound, // the certificate is not (or no longer) where it was found
    ReadOnly, // the operating system's own anchors hold it, which are never changed here
    Busy,     // another program holds a database of it locked: nothing changed
};

// One open system store: lives for one store's scan or one deletion.
class CertStore {
public:
    virtual ~CertStore() = default;
    // The next certificate, each once, in the store's own order; false after the last.
    [[nodiscard]] virtual bool EnumNext(StoreCertificate& out) = 0;
    // Deletes every copy the store holds of the certificate, or none.
    [[nodiscard]] virtual DeleteResult Delete(const StoreCertificate& certificate) = 0;
};

class StoreServices {
public:
    virtual ~StoreServices() = default;
    // The current user's system store of that name; null when it cannot be opened.
    [[nodiscard]] virtual std::unique_ptr<CertStore>
    OpenSystemStore(std::string_view systemName) = 0;
    // The sources the stores opened so far could not read, each once, as lines for the
    // user ("<where>: <why>"); their certificates are missing from the stores.
    [[nodiscard]] virtual std::vector<std::string> UnreadableSources() const { return {}; }
    // The certificate read again from its location; nullopt when it is no longer there or
    // has changed (the bytes found must have its fingerprint). A services instance reads
    // each database or trust module at most once for any number of calls.
    [[nodiscard]] virtual std::optional<StoredCertificate>
    ReadCertificate(const StoreCertificate& certificate) {
        static_cast<void>(certificate);
        return std::nullopt;
    }
};

// Lower-case hex of a digest, the form rows keep.
std::string FingerprintHex(const Sha256Digest& digest);

} // namespace brackenfold
