/*
 * Runs one update check from start to end: it makes the platform's transport, asks the host
 * through it and turns a published version into the notice text. The three entry points form a
 * chain, each shorter form calling the fuller one. The transport lives for a single check.
 */
#include "update/CheckUpdateNotice.h"

#include "update/UpdateCheck.h"

#if defined(_WIN32)
#include "update/WinHttpTransport.h"
#else
#include "update/CurlTransportModule.h"
#endif

namespace brackenfold {

namespace {

// The platform's HTTP client: WinHTTP, part of Windows; libcurl from its module elsewhere.
std::unique_ptr<HttpTransport> NewPlatformTransport(const HttpTransportLimits& limits) {
#if defined(_WIN32)
    return std::make_unique<WinHttpTransport>(limits);
#else
    return NewCurlTransport(limits);
#endif
}

} // namespace

UpdateNoticeResult CheckUpdateNoticeWithAnswer(const UpdateHost& host,
                                               const std::atomic<bool>& cancel,
                                               const HttpTransportLimits& limits) {
    const auto transport = NewPlatformTransport(limits);
    // Without a transport no request is made, and the reason is returned as the failure.
    if (!transport)
        return {std::nullopt, "the HTTP module could not be loaded"};
    const UpdateCheckResult checked = CheckForUpdatesWithAnswer(*transport, host, cancel);
    // The failure is passed on as it came; the notice stays empty unless a version was published.
    UpdateNoticeResult result{std::nullopt, checked.failure};
    if (checked.published)
        result.notice = FormatNewVersionNotice(*checked.published);
    return result;
}

std::optional<std::string> CheckUpdateNotice(const UpdateHost& host,
                                             const std::atomic<bool>& cancel,
                                             const HttpTransportLimits& limits) {
    // Drops the failure, so no answer and no new version look the same to this caller.
    return CheckUpdateNoticeWithAnswer(host, cancel, limits).notice;
}

std::optional<std::string> CheckUpdateNotice(const std::atomic<bool>& cancel) {
    const auto host = DefaultUpdateHost();
    if (!host)
        return std::nullopt;
    return CheckUpdateNotice(*host, cancel);
}

} // namespace brackenfold
