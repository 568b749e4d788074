#pragma once

#include "certstore/CertScan.h"
#include "cli/CommandLine.h"

#include <iosfwd>
#include <optional>

namespace brackenfold {

// Scans the seven stores without a display and prints each certificate: one tab-separated
// line (store, subject, issuer, issue date, expiry date and its validity), or one object of a
// JSON array; with expiringWithinDays, only those expired, not yet valid or expiring within
// the days. Returns the process exit code: 0, or kExitCertificatesNeedAttention when the
// days were given and a certificate was printed.
int RunListCommand(StoreServices& services, std::ostream& out, std::ostream& err,
                   FileTime now = CurrentFileTime(),
                   std::optional<int> expiringWithinDays = std::nullopt,
                   ListFormat format = ListFormat::Tsv);

} // namespace brackenfold
