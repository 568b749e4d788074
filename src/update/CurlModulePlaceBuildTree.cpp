/*
 * Hands the module loader a path compiled in by the build.
 */
#include "update/CurlTransportModule.h"

namespace brackenfold {

std::filesystem::path BuildTreeCurlModule() {
    return BRACKENFOLD_CURL_MODULE_BUILT;
}

} // namespace brackenfold
