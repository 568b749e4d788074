#pragma once

#include <cstdint>
#include <string>

namespace brackenfold {

// A point in time as 100-nanosecond ticks since 1 January 1601, 00:00 UTC: the unit the
// rows' dates and the validity check work in on every platform.
using FileTime = std::int64_t;

inline constexpr FileTime kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to the Unix epoch 1970-01-01.
inline constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

struct CivilDate {
    int year = 1601;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
};

// Proleptic Gregorian calendar, UTC; no local time and no time_t on the way.
CivilDate CivilDateFromFileTime(FileTime ticks);
FileTime FileTimeFromCivil(int year, int month, int day, int hour, int minute, int second);
FileTime FileTimeFromUnixSeconds(std::int64_t seconds);
FileTime CurrentFileTime();

// "%.2d/%.2d/%.4d": month, day and year of the UTC date.
std::string FormatCertDate(FileTime ticks);

// -1 before notBefore, 1 after notAfter, 0 within the validity period.
int VerifyTimeValidity(FileTime now, FileTime notBefore, FileTime notAfter);

} // namespace brackenfold
