#pragma once

#include "certinfo/CertificateDetails.h"
#include "certstore/StoreServices.h"

#include <string>
#include <vector>

namespace brackenfold {

// One line of the details window: a label and its value; a value of several parts holds
// one part per line.
struct DetailsLine {
    std::string label;
    std::string value;
};

inline constexpr const char* kPartlyDecodedText =
    "The rest of this certificate could not be decoded.";

// What the details window lists, in order, for a certificate read again from its store.
// Empty parts (no alternative names, no key usage...) are left out.
[[nodiscard]] std::vector<DetailsLine> DescribeCertificate(const CertificateDetails& details,
                                                           const StoredCertificate& stored,
                                                           FileTime now);

} // namespace brackenfold
