#pragma once

#include "certstore/StoreServices.h"
#include "certstore/posix/PosixFileOps.h"

#include <string>

namespace brackenfold {

// Deletes the certificate found at location from its file: the file goes when nothing but
// white space would be left of it, otherwise the file is rewritten without exactly the
// bytes of that certificate. The bytes there are read again and must still be a certificate
// with this fingerprint (NotFound otherwise) before anything is changed. Read-only
// locations, and locations outside userDirectory, are refused.
[[nodiscard]] DeleteResult DeleteCertificateAt(const CertLocation& location,
                                               const Sha256Digest& fingerprint,
                                               const std::string& userDirectory,
                                               const PosixFileOps& ops);

} // namespace brackenfold
