#pragma once

#include "update/HttpTransportLimits.h"
#include "update/UpdateHost.h"

#include <atomic>
#include <optional>
#include <string>

namespace brackenfold {

// The whole update check short of the window, over libcurl: the notice text ("New Version
// ... is Available, Download Now") when a different version is published, nullopt for
// every other outcome. Blocks; run it on a worker thread. Raising cancel ends a download
// in progress within a fraction of a second, with nullopt.
[[nodiscard]] std::optional<std::string> CheckUpdateNotice(const UpdateHost& host,
                                                           const std::atomic<bool>& cancel,
                                                           const HttpTransportLimits& limits = {});

struct UpdateNoticeResult {
    std::optional<std::string> notice;  // the notice, when a different version is published
    std::optional<std::string> failure; // no answer came, and why
};

// CheckUpdateNotice, also telling an answer without a new version from no answer.
[[nodiscard]] UpdateNoticeResult
CheckUpdateNoticeWithAnswer(const UpdateHost& host, const std::atomic<bool>& cancel,
                            const HttpTransportLimits& limits = {});

// The same against the host fixed at build time (nullopt when that setting is not valid):
// what the window's update-check worker runs.
[[nodiscard]] std::optional<std::string> CheckUpdateNotice(const std::atomic<bool>& cancel);

} // namespace brackenfold
