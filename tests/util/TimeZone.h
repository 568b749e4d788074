#pragma once

#include <cstdlib>
#include <ctime>

namespace brackenfold::test {

// Sets the process's local time zone from a POSIX TZ text such as "XXX-14" (UTC+14), which
// glibc and the Windows C runtime both read; null takes the setting away.
inline void SetTimeZone(const char* zone) {
#if defined(_WIN32)
    ::_putenv_s("TZ", zone ? zone : "");
    ::_tzset();
#else
    if (zone)
        ::setenv("TZ", zone, 1);
    else
        ::unsetenv("TZ");
    ::tzset();
#endif
}

} // namespace brackenfold::test
