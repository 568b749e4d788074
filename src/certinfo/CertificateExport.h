#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brackenfold {

class FileOps;

enum class CertificateFileType { Pem, Der };

// The name an export proposes: the subject made into one safe file name, with ".pem", as
// the Trash names a deleted certificate.
[[nodiscard]] std::string ExportFileName(const std::string& subject);

// The PEM text of a certificate, as the clipboard and a .pem file hold it.
[[nodiscard]] std::string CertificatePem(std::span<const std::uint8_t> der);

// Writes the certificate to path atomically: a failure leaves any earlier file as it was.
// Returns 0, or the errno of the failure.
[[nodiscard]] int ExportCertificate(FileOps& ops, const std::string& path,
                                    std::span<const std::uint8_t> der, CertificateFileType type);

} // namespace brackenfold
