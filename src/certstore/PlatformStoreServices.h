#pragma once

#include "certstore/StoreServices.h"

#include <memory>

namespace brackenfold {

// The current user's stores as this platform keeps them: CryptoAPI's system stores on
// Windows; elsewhere the store folders, the NSS databases and the system's anchors, found
// from the environment.
[[nodiscard]] std::unique_ptr<StoreServices> NewPlatformStoreServices();

} // namespace brackenfold
