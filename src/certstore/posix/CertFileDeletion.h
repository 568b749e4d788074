#pragma once

#include "certstore/StoreServices.h"
#include "certstore/posix/HomeTrash.h"
#include "certstore/posix/PosixFileOps.h"

#include <optional>
#include <string>
#include <vector>

namespace brackenfold {

// One certificate to delete from a store folder, with every place the folder holds it.
struct CertificateCopies {
    Sha256Digest fingerprint{};
    std::optional<std::string> subjectName; // names the copy cut out of a bundle
    std::vector<CertLocation> locations;
};

// Deletes every copy of the certificate from the files of userDirectory, into the trash: a
// file that holds nothing but copies of it (and white space) moves there whole; from any
// other file the bytes of each copy are cut, and each goes to the trash as a PEM file of its
// own, named after the subject, that would be restored into userDirectory. Each place is
// read again first and must still hold a certificate with this fingerprint; places that no
// longer do are passed over, and NotFound comes when none does. All or nothing: when any
// copy cannot go (a read-only location: ReadOnly; one outside userDirectory, a file that
// cannot be read or changed, a trash that cannot be written: Refused), every file is left
// as it was and the trash as it was.
[[nodiscard]] DeleteResult DeleteCertificateCopies(const CertificateCopies& certificate,
                                                   const std::string& userDirectory,
                                                   HomeTrash& trash, const PosixFileOps& ops);

} // namespace brackenfold
