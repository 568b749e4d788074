/*
 * Reads NSS databases and p11-kit's trust modules and sorts their certificates into lists under
 * the store name that StoreForTrust gives. Both kinds of source pass their DER through one
 * Decoder, fill in a location and append to a list, which keeps the order of reading. A source
 * that fails adds a line to unreadable and the rest are still read; a certificate that does not
 * decode is dropped without a message. System trust is marked read-only unless TokenFiles finds
 * the certificate in a file of its own in the user's token.
 */
#include "certstore/posix/SourceCertificates.h"

#include "certstore/der/CertificateFields.h"
#include "certstore/der/Sha256Hasher.h"
#include "certstore/posix/CertFileDecoder.h"
#include "certstore/posix/NssDatabase.h"
#include "certstore/posix/P11KitTrust.h"
#include "certstore/posix/PosixCertStore.h"
#include "certstore/posix/StoreWalk.h"
#include "certstore/posix/TrustStore.h"

#include <atomic>
#include <unordered_map>

namespace brackenfold {

namespace {

// Names, dates and fingerprint of one certificate's DER; false when it is not readable.
class Decoder {
public:
    [[nodiscard]] bool Decode(ByteSpan der, StoreCertificate& out) {
        // The fields are read only if the digest succeeds. After false, out may be partly filled,
        // so callers pass a fresh certificate and drop it on failure.
        return m_hasher.Digest(der, out.fingerprint) && m_fields.Read(der, out);
    }

private:
    Sha256Hasher m_hasher;
    CertificateFieldReader m_fields;
};

void ReadDatabase(const std::filesystem::path& directory, const SourceSettings& settings,
                  Decoder& decoder, SourceCertificates& out) {
    NssReadResult read = ReadNssDatabase(directory, settings.busyTimeout);
    if (!read.readable) {
        out.unreadable.push_back(directory.string() + ": " + read.problem);
        return;
    }
    for (NssCertificateRecord& record : read.certificates) {
        StoreCertificate certificate;
        if (!decoder.Decode(record.der, certificate))
            continue;
        certificate.location.source = CertSource::NssDatabase;
        certificate.location.path = directory.string();
        certificate.location.nickname = std::move(record.nickname);
        // The store is chosen for each certificate by its own trust, so one database can feed
        // several stores.
        out.databases[std::string(StoreForTrust(record.trust))].push_back(std::move(certificate));
    }
}

// The files of a user's trust token that hold a single certificate, by its fingerprint: p11-kit
// keeps each certificate it is given there as a file of its own, which a deletion moves to
// the trash like any store file.
class TokenFiles {
public:
    [[nodiscard]] std::optional<CertLocation> FileOf(const std::string& folder,
                                                     const Sha256Digest& fingerprint) {
        // A token is scanned at the first question about it. The entry stays even when the scan
        // finds no file, so later questions do not repeat the scan.
        auto [token, added] = m_tokens.try_emplace(folder);
        if (added)
            token->second = ReadToken(folder);
        const auto found = token->second.find(fingerprint);
        if (found == token->second.end())
            return std::nullopt;
        return found->second;
    }

private:
    using Files = std::unordered_map<Sha256Digest, CertLocation, DigestHash>;

    Files ReadToken(const std::string& folder) {
        Files files;
        std::vector<StoreSource> sources;
        for (std::string& path : TrustTokenFolders(folder))
            sources.push_back({std::move(path), true, false});
        StoreWalk walk(std::move(sources));
        const std::atomic<bool> never{false};
        std::string path;
        bool readOnly = false;
        std::vector<StoreCertificate> certificates;
        while (walk.Next(path, readOnly)) {
            // Cleared for each file, so that the count below is of this file alone.
            certificates.clear();
            m_decoder.Decode(path, false, never, certificates);
            // Of files with 1, 3 and 0 certificates only the first is entered. A certificate from
            // a bundle therefore gets no file location and stays read-only in ReadSystemTrust.
            if (certificates.size() == 1)
                files.emplace(certificates[0].fingerprint, certificates[0].location);
        }
        return files;
    }

    CertFileDecoder m_decoder{PosixFileOps{}};
    std::unordered_map<std::string, Files> m_tokens;
};

bool IsUserTrustToken(const std::string& tokenPath, const std::filesystem::path& userTrust) {
    // Without the checks for empty, an unknown token path and an unset user folder would compare
    // equal. The comparison is of normalized text: "/u/./t" matches "/u/t".
    return !tokenPath.empty() && !userTrust.empty() &&
           std::filesystem::path(tokenPath).lexically_normal() == userTrust.lexically_normal();
}

void ReadSystemTrust(const std::filesystem::path& userTrust, Decoder& decoder,
                     SourceCertificates& out) {
    P11KitTrustResult read = ReadP11KitTrust();
    out.systemTrustFound = read.trustModuleFound;
    // Unlike ReadDatabase, this goes on after a failure, because the result still holds the
    // certificates of the modules that answered.
    if (!read.readable)
        out.unreadable.push_back("p11-kit: " + read.problem);
    TokenFiles tokenFiles;
    for (const P11KitCertificate& entry : read.certificates) {
        StoreCertificate certificate;
        if (!decoder.Decode(entry.der, certificate))
            continue;
        certificate.location.source = CertSource::SystemTrust;
        // Read-only is the starting point. Being in the user's token is not enough to lift it: a
        // file holding just this certificate must be found too, and its location then replaces
        // this one whole, source and flag included.
        certificate.location.readOnly = true;
        if (IsUserTrustToken(entry.writableTokenPath, userTrust)) {
            if (auto file = tokenFiles.FileOf(entry.writableTokenPath, certificate.fingerprint))
                certificate.location = std::move(*file);
        }
        // Must follow the replacement above, which would overwrite the nickname.
        certificate.location.nickname = entry.label;
        CertTrust trust;
        trust.anchor = entry.anchor;
        trust.distrusted = entry.distrusted;
        out.systemTrust[std::string(StoreForTrust(trust))].push_back(std::move(certificate));
    }
}

} // namespace

std::vector<std::string> TrustTokenFolders(const std::filesystem::path& token) {
    // For "/t" this gives "/t", "/t/anchors" and "/t/blocklist". TokenFiles searches these folders
    // and PosixStoreServices passes them on as writable; the two must agree, or Delete would
    // refuse a file found here.
    return {token.string(), (token / "anchors").string(), (token / "blocklist").string()};
}

SourceCertificates ReadSourceCertificates(const SourceSettings& settings) {
    SourceCertificates out;
    Decoder decoder;
    for (const auto& directory : settings.nssDatabases)
        ReadDatabase(directory, settings, decoder, out);
    if (settings.readSystemTrust)
        ReadSystemTrust(settings.userTrustFolder, decoder, out);
    return out;
}

} // namespace brackenfold
