/*
 * Picks the store backend at compile time, so a build contains one of the two and callers see just
 * the StoreServices interface.
 */
#include "certstore/PlatformStoreServices.h"

#if defined(_WIN32)
#include "certstore/windows/CryptoApiStoreServices.h"
#else
#include "certstore/posix/PosixStoreServices.h"
#endif

namespace brackenfold {

std::unique_ptr<StoreServices> NewPlatformStoreServices() {
#if defined(_WIN32)
    return std::make_unique<CryptoApiStoreServices>();
#else
    return std::make_unique<PosixStoreServices>(DefaultPosixStoreConfig());
#endif
}

} // namespace brackenfold
