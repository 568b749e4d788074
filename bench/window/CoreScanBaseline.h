#pragma once

#include "certstore/posix/PosixStoreServices.h"

#include <filesystem>

namespace brackenfold::bench {

struct CoreScanResult {
    double milliseconds = 0;
    int rows = 0;
};

// What the scan worker and the window do together, on one thread and without a window:
// every catalogue certificate read through the store services and turned into a row of a
// list model set up as the window's.
[[nodiscard]] CoreScanResult RunCoreScan(const PosixStoreConfig& config);

// Reads every file under root once, so that whichever scan runs first does not pay for a
// cold file cache.
void WarmFileCache(const std::filesystem::path& root);

} // namespace brackenfold::bench
