/*
 * Joins uname's system name and release with a space, or gives plain "Linux" when uname fails.
 */
#include "app/OSDescription.h"

#include <sys/utsname.h>

namespace brackenfold {

std::string GetOSDescription() {
    utsname name{};
    if (uname(&name) != 0)
        return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

} // namespace brackenfold
