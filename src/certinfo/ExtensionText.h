#pragma once

#include "certinfo/CertificateDetails.h"

#include <openssl/x509.h>

namespace brackenfold {

// Fills the subject alternative names, the key usages, the basic constraints and the key
// identifiers of details. An extension that is absent, given twice or cannot be decoded
// leaves its fields empty.
void ReadExtensionDetails(const X509* cert, CertificateDetails& details);

} // namespace brackenfold
