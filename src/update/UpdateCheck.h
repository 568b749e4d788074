#pragma once

#include "update/HttpTransport.h"
#include "update/UpdateHost.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace brackenfold {

inline constexpr std::string_view kOpeningVersionTag = "<version>";
inline constexpr std::string_view kClosingVersionTagStart = "</ve";
// Characters looked at after the opening tag: the version text and the start of the
// closing tag must both fit, so a version holds at most 8 characters.
inline constexpr std::size_t kVersionCopyWindow = 12;
inline constexpr const char* kNewVersionNoticeFormat = "New Version %s is Available, Download Now";

// This product's version text in the version data, which ends at its first zero byte:
// the text between the first "<version>" at or after the first "Brackenfold" and the
// "</ve" that follows within the copy window, unchanged. nullopt when there is none.
[[nodiscard]] std::optional<std::string> FindPublishedVersion(std::string_view versionData);

// Any published text other than the running version counts as new, older ones included.
[[nodiscard]] bool IsNewVersion(std::string_view published);

// What one check found out.
struct UpdateCheckResult {
    std::optional<std::string> published; // a version other than the running one
    std::optional<std::string> failure;   // no answer came, and why
};

// Downloads the version data and says whether an answer came and what it published.
[[nodiscard]] UpdateCheckResult CheckForUpdatesWithAnswer(HttpTransport& transport,
                                                          const UpdateHost& host,
                                                          const std::atomic<bool>& cancel);

// The published version when it differs from the running one; nullopt for every other
// outcome, a cancelled check included.
[[nodiscard]] std::optional<std::string>
CheckForUpdates(HttpTransport& transport, const UpdateHost& host, const std::atomic<bool>& cancel);

[[nodiscard]] std::string FormatNewVersionNotice(std::string_view version);

} // namespace brackenfold
