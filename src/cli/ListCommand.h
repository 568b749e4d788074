#pragma once

#include "certstore/CertScan.h"

#include <iosfwd>

namespace brackenfold {

// Scans the seven stores without a display and prints one tab-separated line per
// certificate: store, subject, issuer, issue date, expiry date and its validity. Returns
// the process exit code.
int RunListCommand(StoreServices& services, std::ostream& out, std::ostream& err,
                   FileTime now = CurrentFileTime());

} // namespace brackenfold
