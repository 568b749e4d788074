#pragma once

#include "certstore/der/DerWalk.h"

#include <optional>
#include <string>

namespace brackenfold {

// Saves a certificate about to be deleted as a PEM file named after its subject, where the
// user can get it back: the Recycle Bin, or where that cannot take it, the folder
// "Deleted certificates" under the user's local application data. False when neither
// could keep it; then nothing may be deleted.
[[nodiscard]] bool ArchiveDeletedCertificate(const std::optional<std::string>& subjectName,
                                             ByteSpan der);

} // namespace brackenfold
