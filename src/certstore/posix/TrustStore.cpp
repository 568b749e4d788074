/*
 * Picks the system store for a certificate by testing its trust letters and flags in a fixed
 * order.
 */
#include "certstore/posix/TrustStore.h"

namespace brackenfold {

namespace {

bool Has(const std::string& letters, char letter) {
    return letters.find(letter) != std::string::npos;
}

bool HasAny(const CertTrust& trust, char letter) {
    return Has(trust.ssl, letter) || Has(trust.email, letter) || Has(trust.codeSigning, letter);
}

bool TrustedCaForSslOrEmail(const CertTrust& trust) {
    for (const std::string* column : {&trust.ssl, &trust.email}) {
        if (Has(*column, 'C') || Has(*column, 'T'))
            return true;
    }
    return false;
}

bool TrustedPeerForSslOrEmail(const CertTrust& trust) {
    return Has(trust.ssl, 'P') || Has(trust.email, 'P');
}

} // namespace

std::string_view StoreForTrust(const CertTrust& trust) {
    // Distrust comes first, so a certificate with a private key or an anchor flag still lands in
    // Disallowed when any column has 'p'.
    if (trust.distrusted || HasAny(trust, 'p'))
        return "Disallowed";
    if (trust.hasPrivateKey)
        return "MY";
    if (trust.anchor || TrustedCaForSslOrEmail(trust))
        return "ROOT";
    const bool codeSigning = Has(trust.codeSigning, 'C') || Has(trust.codeSigning, 'P');
    // A peer for SSL or e-mail outranks code signing: "P" for SSL with "C" for code signing gives
    // TRUST.
    if (codeSigning && !TrustedPeerForSslOrEmail(trust))
        return "TrustedPublisher";
    if (TrustedPeerForSslOrEmail(trust))
        return "TRUST";
    return "CA";
}

} // namespace brackenfold
