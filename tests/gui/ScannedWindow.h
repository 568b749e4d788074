#pragma once

#include "app/HollinDlg.h"
#include "certstore/posix/PosixStoreServices.h"

namespace brackenfold::test {

// The main window over these stores, shown; the toolkit owns it.
CHollinDlg* OpenWindowOver(const PosixStoreConfig& config);

// Presses Scan and runs the toolkit until the scan ended; false when it did not in time.
bool ScanToEnd(CHollinDlg& dialog);

} // namespace brackenfold::test
