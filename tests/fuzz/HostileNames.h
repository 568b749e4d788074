#pragma once

#include <string>
#include <vector>

namespace brackenfold::fuzz {

// A name value that has broken name handling somewhere before: its bytes exactly as a
// certificate would hold them, and the ASN.1 string type they come as.
struct HostileName {
    std::string label; // for seed file names
    int asn1Type = 0;
    std::string bytes;
};

[[nodiscard]] std::vector<HostileName> HostileNames();

} // namespace brackenfold::fuzz
