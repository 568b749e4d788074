#include "cli/ExpiryFilter.h"

namespace brackenfold {

namespace {

constexpr FileTime kTicksPerDay = kTicksPerSecond * 86'400;

} // namespace

bool ExpiryFilter::Keeps(const StoreCertificate& certificate) const {
    if (!m_days)
        return true;
    if (VerifyTimeValidity(m_now, certificate.notBefore, certificate.notAfter) != 0)
        return true;
    return certificate.notAfter - m_now <= static_cast<FileTime>(*m_days) * kTicksPerDay;
}

} // namespace brackenfold
