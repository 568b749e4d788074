#pragma once

#include "certstore/posix/CertTrust.h"

#include <string_view>

namespace brackenfold {

// The system store a certificate of a database or a trust module belongs to, by its trust;
// the first rule that holds decides: explicitly distrusted: Disallowed; a private key: MY;
// a trusted CA for SSL or e-mail, or an anchor: ROOT; trusted for code signing alone:
// TrustedPublisher; a trusted peer for SSL or e-mail: TRUST; anything else: CA.
[[nodiscard]] std::string_view StoreForTrust(const CertTrust& trust);

} // namespace brackenfold
