#pragma once

#include <optional>
#include <string>

namespace brackenfold {

// The file name a certificate is saved under on its own (a certificate cut out of a bundle
// or deleted from a database, an export): its subject made into one safe file name, with
// ".pem". On Windows the characters and names its file systems refuse are replaced too.
[[nodiscard]] std::string CutCertificateFileName(const std::optional<std::string>& subjectName);

} // namespace brackenfold
