#pragma once

#include "certstore/StoreServices.h"

#include <optional>

namespace brackenfold {

// Exit status of --list and --report when --expiring-within listed a certificate.
inline constexpr int kExitCertificatesNeedAttention = 3;

// --expiring-within DAYS: the certificates a monitoring check reports (expired, not yet
// valid, or expiring within the days), or every certificate without the option.
class ExpiryFilter {
public:
    ExpiryFilter(std::optional<int> days, FileTime now) : m_days(days), m_now(now) {}

    [[nodiscard]] bool Keeps(const StoreCertificate& certificate) const;
    // The exit status once everything kept was printed or written.
    [[nodiscard]] int ExitStatus(std::size_t kept) const {
        return m_days && kept > 0 ? kExitCertificatesNeedAttention : 0;
    }

private:
    std::optional<int> m_days;
    FileTime m_now;
};

} // namespace brackenfold
