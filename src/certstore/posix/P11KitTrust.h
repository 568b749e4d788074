#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brackenfold {

// A certificate of one of p11-kit's trust modules.
struct P11KitCertificate {
    std::vector<std::uint8_t> der;
    std::string label;       // as the module names it: the file's friendly name or subject CN
    bool anchor = false;     // CKA_TRUSTED: a source's anchors/ folder, or a trusted bundle
    bool distrusted = false; // CKA_X_DISTRUSTED: a source's blocklist/ folder
    // The folder of the token holding the certificate when the token is writable (p11-kit's
    // trust module writes its changes there); empty for write-protected tokens (the system's
    // bundles), for tokens of other modules, and when the path is not known for certain.
    std::string writableTokenPath;
};

struct P11KitTrustResult {
    bool trustModuleFound = false; // some module has trust-policy: yes and is enabled here
    bool readable = true;          // false when a trust module failed to start or to answer
    std::string problem;           // each failing module and its failed call, "; " between
    // Only from the modules that answered every call: a failing module adds none.
    std::vector<P11KitCertificate> certificates;
};

// The X.509 certificates of every enabled p11-kit module whose trust-policy is yes, token by
// token, in p11-kit's order. Certificate objects without a value (a distrust by issuer and
// serial alone) are left out. Loads, initializes and finalizes the modules within the call;
// p11-kit's managed modules keep this apart from any other user of p11-kit in the process.
[[nodiscard]] P11KitTrustResult ReadP11KitTrust();

} // namespace brackenfold
