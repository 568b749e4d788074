#include "update/CheckUpdateNotice.h"

#include "update/CurlTransportModule.h"
#include "update/UpdateCheck.h"

namespace brackenfold {

UpdateNoticeResult CheckUpdateNoticeWithAnswer(const UpdateHost& host,
                                               const std::atomic<bool>& cancel,
                                               const CurlTransportLimits& limits) {
    const auto transport = NewCurlTransport(limits);
    if (!transport)
        return {std::nullopt, "the HTTP module could not be loaded"};
    const UpdateCheckResult checked = CheckForUpdatesWithAnswer(*transport, host, cancel);
    UpdateNoticeResult result{std::nullopt, checked.failure};
    if (checked.published)
        result.notice = FormatNewVersionNotice(*checked.published);
    return result;
}

std::optional<std::string> CheckUpdateNotice(const UpdateHost& host,
                                             const std::atomic<bool>& cancel,
                                             const CurlTransportLimits& limits) {
    return CheckUpdateNoticeWithAnswer(host, cancel, limits).notice;
}

std::optional<std::string> CheckUpdateNotice(const std::atomic<bool>& cancel) {
    const auto host = DefaultUpdateHost();
    if (!host)
        return std::nullopt;
    return CheckUpdateNotice(*host, cancel);
}

} // namespace brackenfold
