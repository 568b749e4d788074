#pragma once

#include "certstore/posix/PosixStoreServices.h"
#include "controls/EnhancedListModel.h"

namespace brackenfold::bench {

// The core scan: every catalogue certificate read through the POSIX store services and
// turned into a row of list, set up as the window's, on the calling thread and without a
// window. Returns the number of rows.
int CoreScanIntoList(const PosixStoreConfig& config, EnhancedListModel& list);

} // namespace brackenfold::bench
