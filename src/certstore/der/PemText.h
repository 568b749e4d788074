#pragma once

#include "certstore/der/DerWalk.h"

#include <string>

namespace brackenfold {

// The PEM text of a certificate's DER: 64 base64 characters a line, between the BEGIN and
// END lines.
[[nodiscard]] std::string PemCertificate(ByteSpan der);

} // namespace brackenfold
