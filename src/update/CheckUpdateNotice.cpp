#include "update/CheckUpdateNotice.h"

#include "update/CurlTransportModule.h"
#include "update/UpdateCheck.h"

namespace brackenfold {

std::optional<std::string> CheckUpdateNotice(const UpdateHost& host,
                                             const std::atomic<bool>& cancel,
                                             const CurlTransportLimits& limits) {
    const auto transport = NewCurlTransport(limits);
    if (!transport)
        return std::nullopt;
    const auto version = CheckForUpdates(*transport, host, cancel);
    if (!version)
        return std::nullopt;
    return FormatNewVersionNotice(*version);
}

std::optional<std::string> CheckUpdateNotice(const std::atomic<bool>& cancel) {
    const auto host = DefaultUpdateHost();
    if (!host)
        return std::nullopt;
    return CheckUpdateNotice(*host, cancel);
}

} // namespace brackenfold
