#pragma once

#include "certstore/CertScan.h"

#include <iosfwd>
#include <optional>

namespace brackenfold {

// Scans the seven stores without a display and prints one tab-separated line per
// certificate: store, subject, issuer, issue date, expiry date and its validity; with
// expiringWithinDays, only those expired, not yet valid or expiring within the days.
// Returns the process exit code: 0, or kExitCertificatesNeedAttention when the days were
// given and a certificate was printed.
int RunListCommand(StoreServices& services, std::ostream& out, std::ostream& err,
                   FileTime now = CurrentFileTime(),
                   std::optional<int> expiringWithinDays = std::nullopt);

} // namespace brackenfold
