#include "app/UserName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace brackenfold {

std::string GetUserLoginName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return found->pw_name;
    return "Administrator";
}

} // namespace brackenfold
