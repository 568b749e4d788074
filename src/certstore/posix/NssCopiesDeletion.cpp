/*
 * Removes one certificate, known by its SHA-256 fingerprint, from a list of NSS databases. It goes
 * over the list twice: the first pass reads databases only until one yields DER with that digest,
 * and the second hands this DER to the NSS deletion, database by database, until one fails. The
 * PEM copy is written to the trash between the passes, so no database changes before the copy
 * exists.
 */
#include "certstore/posix/NssCopiesDeletion.h"

#include "certstore/CertificateFileName.h"
#include "certstore/der/PemText.h"
#include "certstore/der/Sha256Hasher.h"
#include "certstore/posix/CertFileDeletion.h"
#include "certstore/posix/NssDatabase.h"
#include "certstore/posix/NssDeletion.h"

#include <filesystem>
#include <variant>

namespace brackenfold {

namespace {

// The certificate's DER as the database holds it now; nullopt when it no longer does, and
// Busy or Refused when the database cannot be read.
std::variant<std::vector<std::uint8_t>, std::nullopt_t, DeleteResult>
FindDer(const std::string& database, const Sha256Digest& fingerprint,
        std::chrono::milliseconds busyTimeout) {
    NssReadResult read = ReadNssDatabase(database, busyTimeout);
    if (!read.readable)
        return read.busy ? DeleteResult::Busy : DeleteResult::Refused;
    Sha256Hasher hasher;
    for (NssCertificateRecord& record : read.certificates) {
        Sha256Digest digest{};
        // A record that cannot be hashed counts as no match. Moving the DER out is fine, as read
        // is local and ends here.
        if (hasher.Digest(record.der, digest) && digest == fingerprint)
            return std::move(record.der);
    }
    return std::nullopt;
}

DeleteResult FromNss(NssDeleteResult result) {
    switch (result) {
    case NssDeleteResult::Deleted:
        return DeleteResult::Deleted;
    case NssDeleteResult::NotFound:
        return DeleteResult::NotFound;
    case NssDeleteResult::Busy:
        return DeleteResult::Busy;
    case NssDeleteResult::NeedsPassword:
    case NssDeleteResult::Failed:
        break;
    }
    return DeleteResult::Refused;
}

} // namespace

DeleteResult DeleteDatabaseCopies(const Sha256Digest& fingerprint,
                                  const std::optional<std::string>& subjectName,
                                  const std::vector<CertLocation>& copies,
                                  const std::string& restoreFolder, HomeTrash& trash,
                                  std::chrono::milliseconds busyTimeout) {
    std::optional<std::vector<std::uint8_t>> der;
    for (const CertLocation& copy : copies) {
        auto found = FindDer(copy.path, fingerprint, busyTimeout);
        // Stops even if a later database could supply the DER; nothing has been changed or put in
        // the trash yet.
        if (const auto* failed = std::get_if<DeleteResult>(&found))
            return *failed;
        if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&found)) {
            der = std::move(*bytes);
            break;
        }
    }
    if (!der)
        return DeleteResult::NotFound;
    const std::string name = CutCertificateFileName(subjectName);
    auto entry = trash.Reserve(name, (std::filesystem::absolute(restoreFolder) / name).string());
    const std::string pem = PemCertificate(*der);
    // On this return the entry was never kept, so its destructor takes it out of the trash again.
    if (!entry ||
        !entry->WriteCopy(ByteSpan(reinterpret_cast<const std::uint8_t*>(pem.data()), pem.size())))
        return DeleteResult::Refused;
    bool changed = false;
    DeleteResult result = DeleteResult::NotFound;
    for (const CertLocation& copy : copies) {
        const DeleteResult one = FromNss(DeleteFromNssDatabase(copy.path, *der, busyTimeout));
        // Leaves result alone, so a Deleted from an earlier database stands.
        if (one == DeleteResult::NotFound)
            continue;
        if (one != DeleteResult::Deleted) {
            // Replaces an earlier Deleted: with the first database done and the second locked, the
            // caller gets Busy, while changed still keeps the trash entry.
            result = one;
            break;
        }
        changed = true;
        result = DeleteResult::Deleted;
    }
    if (changed)
        entry->Keep();
    return result;
}

} // namespace brackenfold
