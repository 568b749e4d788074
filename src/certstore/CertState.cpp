/*
 * Puts a certificate's validity period into a state, into words for people, into a keyword for
 * scripts and into an ISO date. VerifyTimeValidity decides on which side of the period now lies,
 * and the other functions build on its answer. Day counts are whole spans of 24 hours rounded
 * down, not differences between calendar dates.
 */
#include "certstore/CertState.h"

#include <cstdio>

namespace brackenfold {
namespace {

// Floor division: a certificate that ended an hour ago ended "0 days ago" only on its day.
std::int64_t FloorDays(FileTime ticks) {
    // Integer division cuts toward zero, so a negative remainder needs one day less: minus 36
    // hours gives -1 with a remainder, hence -2.
    std::int64_t days = ticks / kTicksPerDay;
    if (ticks % kTicksPerDay < 0)
        --days;
    return days;
}

std::string InDays(std::int64_t days) {
    if (days == 0)
        return "today";
    return "in " + std::to_string(days) + (days == 1 ? " day" : " days");
}

std::string DaysAgo(std::int64_t days) {
    if (days == 0)
        return "today";
    return std::to_string(days) + (days == 1 ? " day ago" : " days ago");
}

} // namespace

CertState ClassifyCertificate(FileTime now, FileTime notBefore, FileTime notAfter) {
    const int validity = VerifyTimeValidity(now, notBefore, notAfter);
    if (validity < 0)
        return CertState::NotYetValid;
    if (validity > 0)
        return CertState::Expired;
    // Here now is not past notAfter, so the difference is never negative. Exactly 30 days left
    // still counts as ExpiringSoon.
    return notAfter - now <= kExpiringSoonDays * kTicksPerDay ? CertState::ExpiringSoon
                                                              : CertState::Valid;
}

std::int64_t DaysLeft(FileTime now, FileTime notAfter) {
    return FloorDays(notAfter - now);
}

std::string StateInWords(FileTime now, FileTime notBefore, FileTime notAfter) {
    switch (ClassifyCertificate(now, notBefore, notAfter)) {
    case CertState::NotYetValid:
        // A start 3 hours away gives 0 and reads "today", even if midnight lies between; 36 hours
        // give "in 1 day".
        return "not yet valid, starts " + InDays(FloorDays(notBefore - now));
    case CertState::Expired:
        return "expired " + DaysAgo(FloorDays(now - notAfter));
    case CertState::Valid:
    // Both states share one wording, which only the number of days tells apart.
    case CertState::ExpiringSoon:
        break;
    }
    return "valid, expires " + InDays(DaysLeft(now, notAfter));
}

const char* StateKeyword(FileTime now, FileTime notBefore, FileTime notAfter) {
    // Asks for the plain validity, so that a certificate close to its end still reads "valid" to
    // scripts.
    const int validity = VerifyTimeValidity(now, notBefore, notAfter);
    if (validity < 0)
        return "not-yet-valid";
    return validity > 0 ? "expired" : "valid";
}

std::string FormatIso8601Utc(FileTime ticks) {
    const CivilDate date = CivilDateFromFileTime(ticks);
    // Taking away midnight of the same UTC date leaves the time of day, and the division drops
    // fractions of a second. 74234 seconds become 20 hours, 1237 % 60 = 37 minutes and 14 seconds.
    std::int64_t secondOfDay =
        (ticks - FileTimeFromCivil(date.year, date.month, date.day, 0, 0, 0)) / kTicksPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", date.year, date.month,
                  date.day, static_cast<int>(secondOfDay / 3600),
                  static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60));
    return text;
}

} // namespace brackenfold
