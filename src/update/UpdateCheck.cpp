/*
 * Finds out whether the server publishes a version other than the running one. A check downloads
 * the data into a buffer, cuts the version text out of the bytes received and compares it; a
 * failed download skips the last two steps. The notice is formatted separately, from whatever
 * version the caller passes.
 */
#include "update/UpdateCheck.h"

#include "brackenfold/BuildSettings.h"
#include "certstore/TextCompare.h"
#include "update/VersionDownload.h"

#include <array>
#include <cstdio>
#include <memory>

namespace brackenfold {

namespace {

constexpr std::size_t kNoticeBufferSize = 1024;

} // namespace

std::optional<std::string> FindPublishedVersion(std::string_view versionData) {
    const std::string_view text = versionData.substr(0, versionData.find('\0'));
    const auto marker = text.find(settings::kProductName);
    if (marker == std::string_view::npos)
        return std::nullopt;
    const auto tag = text.find(kOpeningVersionTag, marker);
    if (tag == std::string_view::npos)
        return std::nullopt;
    // With "1.2.3</version>" the window is "1.2.3</versi" and the result "1.2.3". A version of
    // nine characters leaves room for "</v" only, so nothing is found.
    const std::string_view window =
        text.substr(tag + kOpeningVersionTag.size(), kVersionCopyWindow);
    const auto close = window.find(kClosingVersionTagStart);
    if (close == std::string_view::npos)
        return std::nullopt;
    return std::string(window.substr(0, close));
}

bool IsNewVersion(std::string_view published) {
    return !EqualsNoCaseAscii(published, settings::kRunningVersion);
}

UpdateCheckResult CheckForUpdatesWithAnswer(HttpTransport& transport, const UpdateHost& host,
                                            const std::atomic<bool>& cancel) {
    // On the heap rather than in static storage so that checks on different threads (the
    // window and a test, say) never share it.
    const auto buffer = std::make_unique<VersionDataBuffer>();
    std::uint32_t receivedCount = 0;
    UpdateCheckResult result;
    result.failure = GetVersionDataFromServer(transport, host, cancel, *buffer, receivedCount);
    // The flag may turn true after the download has succeeded; an earlier failure keeps its own
    // reason.
    if (cancel && !result.failure)
        result.failure = "cancelled";
    // An empty answer without a failure leaves both fields unset.
    if (result.failure || receivedCount == 0)
        return result;
    auto published = FindPublishedVersion(std::string_view(buffer->data(), receivedCount));
    if (published && IsNewVersion(*published))
        result.published = std::move(published);
    return result;
}

std::optional<std::string> CheckForUpdates(HttpTransport& transport, const UpdateHost& host,
                                           const std::atomic<bool>& cancel) {
    return CheckForUpdatesWithAnswer(transport, host, cancel).published;
}

std::string FormatNewVersionNotice(std::string_view version) {
    std::array<char, kNoticeBufferSize> notice{};
    const std::string text(version);
    // Longer text is cut to 1023 characters and stays zero-terminated.
    std::snprintf(notice.data(), notice.size(), kNewVersionNoticeFormat, text.c_str());
    return notice.data();
}

} // namespace brackenfold
