#pragma once

#include "certstore/der/DerWalk.h"

#include <optional>
#include <string>

namespace brackenfold::fuzz {

// A certificate's display names as OpenSSL's own decoding of its Names gives them, to
// judge the backend's walk over the encoding. A member is set only where that is a fair
// judge: OpenSSL reads the certificate, the Name is in canonical DER (so both read the same
// attributes), and its preferred attribute is of a string type.
struct OpenSslNames {
    std::optional<std::string> subject;
    std::optional<std::string> issuer;
};

[[nodiscard]] OpenSslNames OpenSslDisplayNames(ByteSpan der);

} // namespace brackenfold::fuzz
