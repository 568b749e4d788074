/*
 * Decides which certificates pass by comparing their dates with one fixed moment.
 */
#include "cli/ExpiryFilter.h"

#include "certstore/CertState.h"

namespace brackenfold {

bool ExpiryFilter::Keeps(const StoreCertificate& certificate) const {
    if (!m_days)
        return true;
    if (VerifyTimeValidity(m_now, certificate.notBefore, certificate.notAfter) != 0)
        return true;
    // The limit is inclusive: with 30 days, exactly 30 days left is kept and one tick more is not.
    return certificate.notAfter - m_now <= static_cast<FileTime>(*m_days) * kTicksPerDay;
}

} // namespace brackenfold
