#pragma once

#include "certstore/posix/CertTrust.h"

#include <string>
#include <vector>

namespace brackenfold {

// A source's trust settings in words, one line for each part that has any: the NSS trust
// letters of each column with certutil's meanings ("SSL: trusted CA to issue server
// certificates (C), trusted CA to issue client certificates (T)"), the private key ('u'),
// and p11-kit's anchor and blocklist. Empty for a certificate without trust settings.
[[nodiscard]] std::vector<std::string> TrustInWords(const CertTrust& trust);

} // namespace brackenfold
