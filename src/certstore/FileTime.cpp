/*
 * Converts between ticks, Unix seconds and calendar dates by integer arithmetic alone, without
 * time zones. Dates go through a count of days from 1970-01-01, which DaysFromCivil and
 * CivilFromDays translate in opposite directions. Divisions that may meet negative values round
 * down, so that times before 1970 fall on the right day.
 */
#include "certstore/FileTime.h"

#include <chrono>
#include <cstdio>

namespace brackenfold {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last in
    // its year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: April is month 1 here, and (153 + 2) / 5 gives the 31 days of March
    // before it.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. 1970-01-01 gives era 4 and doe 135080: 584388 + 135080
    // - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing, so that the last day of a leap year does not spill
    // into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Plain division would turn -1 / 86400 into 0; the remainder makes it -1, the day before the
    // epoch.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

CivilDate CivilDateFromFileTime(FileTime ticks) {
    const std::int64_t seconds = FloorDiv(ticks, kTicksPerSecond) - kSecondsFrom1601To1970;
    return CivilFromDays(FloorDiv(seconds, kSecondsPerDay));
}

FileTime FileTimeFromCivil(int year, int month, int day, int hour, int minute, int second) {
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Nothing is range-checked: hour 24 simply yields the next midnight.
    const std::int64_t seconds = days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    return FileTimeFromUnixSeconds(seconds);
}

FileTime FileTimeFromUnixSeconds(std::int64_t seconds) {
    return (seconds + kSecondsFrom1601To1970) * kTicksPerSecond;
}

FileTime CurrentFileTime() {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    // The first term is the epoch in ticks; dividing nanoseconds by 100 keeps the fraction of the
    // second.
    return FileTimeFromUnixSeconds(0) + duration_cast<nanoseconds>(since).count() / 100;
}

std::string FormatCertDate(FileTime ticks) {
    const CivilDate date = CivilDateFromFileTime(ticks);
    char text[32];
    std::snprintf(text, sizeof text, "%.2d/%.2d/%.4d", date.month, date.day, date.year);
    return text;
}

int VerifyTimeValidity(FileTime now, FileTime notBefore, FileTime notAfter) {
    // Both ends belong to the period: now equal to notBefore or notAfter gives 0.
    if (now < notBefore)
        return -1;
    if (now > notAfter)
        return 1;
    return 0;
}

} // namespace brackenfold
