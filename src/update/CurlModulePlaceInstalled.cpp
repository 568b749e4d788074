/*
 * Hands the module loader an empty path, which it skips.
 */
#include "update/CurlTransportModule.h"

namespace brackenfold {

std::filesystem::path BuildTreeCurlModule() {
    return {};
}

} // namespace brackenfold
