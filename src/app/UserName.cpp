/*
 * Asks the Windows API or the POSIX user database for the login name, and gives a fixed name when
 * the lookup fails or yields an empty one.
 */
#include "app/UserName.h"

#if defined(_WIN32)
#include "common/WideText.h"

// windows.h first: the headers below build on its types.
#include <windows.h>

#include <lmcons.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace brackenfold {

#if defined(_WIN32)
std::string GetUserLoginName() {
    wchar_t name[UNLEN + 1]{};
    DWORD size = UNLEN + 1;
    // On success size counts the terminating null, so 1 means an empty name.
    if (GetUserNameW(name, &size) && size > 1)
        return WideToUtf8(std::wstring_view(name, size - 1));
    return "Administrator";
}
#else

std::string GetUserLoginName() {
    // sysconf gives -1 when it knows no limit, hence the fixed size.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error: the call returns 0 and leaves found null. The name lies
    // in buffer, so it is returned as a string of its own.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return found->pw_name;
    return "Administrator";
}
#endif

} // namespace brackenfold
