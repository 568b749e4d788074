#pragma once

#include <string>

namespace brackenfold {

// How a source trusts one certificate: what decides the store it is listed in.
struct CertTrust {
    // NSS trust letters per column, as certutil prints them ("CT", "P", "p", "c"): the SSL
    // column (server authentication, with 'T' for a trusted client-authentication CA), the
    // e-mail column and the code-signing column.
    std::string ssl;
    std::string email;
    std::string codeSigning;
    bool hasPrivateKey = false; // 'u': a private key with the certificate's CKA_ID exists
    bool anchor = false;        // a trust anchor of the system (p11-kit, the system bundle)
    bool distrusted = false;    // p11-kit's CKA_X_DISTRUSTED
};

} // namespace brackenfold
