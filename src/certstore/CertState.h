#pragma once

#include "certstore/FileTime.h"

#include <cstdint>
#include <string>

namespace brackenfold {

inline constexpr FileTime kTicksPerDay = kTicksPerSecond * 86'400;
// A valid certificate this close to its end is flagged, so that it is renewed in time.
inline constexpr int kExpiringSoonDays = 30;

enum class CertState {
    Valid,
    ExpiringSoon, // valid, and ends within kExpiringSoonDays
    Expired,
    NotYetValid,
};

[[nodiscard]] CertState ClassifyCertificate(FileTime now, FileTime notBefore, FileTime notAfter);
// Whole days from now to notAfter, rounded down: 0 on its last day, negative once it passed.
[[nodiscard]] std::int64_t DaysLeft(FileTime now, FileTime notAfter);
// "valid, expires in 23 days", "expired 14 days ago", "not yet valid, starts in 3 days"; on
// the day itself "today".
[[nodiscard]] std::string StateInWords(FileTime now, FileTime notBefore, FileTime notAfter);
// The word scripts read: "valid", "expired" or "not-yet-valid".
[[nodiscard]] const char* StateKeyword(FileTime now, FileTime notBefore, FileTime notAfter);
// ISO 8601 in UTC to the second: "2026-12-17T20:37:14Z".
[[nodiscard]] std::string FormatIso8601Utc(FileTime ticks);

} // namespace brackenfold
