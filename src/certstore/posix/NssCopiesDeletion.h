#pragma once

#include "certstore/StoreServices.h"
#include "certstore/posix/HomeTrash.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace brackenfold {

// Deletes a certificate from each NSS database that holds it (copies: one location per
// database) through libnss3, after its PEM went into the trash, to be restored as
// restoreFolder/<subject>.pem. The databases are checked and changed one at a time: a
// database that refuses (a master password: Refused; locked: Busy) stops the deletion; the
// trash entry stays once any database changed, so the certificate is never lost.
[[nodiscard]] DeleteResult DeleteDatabaseCopies(const Sha256Digest& fingerprint,
                                                const std::optional<std::string>& subjectName,
                                                const std::vector<CertLocation>& copies,
                                                const std::string& restoreFolder, HomeTrash& trash,
                                                std::chrono::milliseconds busyTimeout);

} // namespace brackenfold
