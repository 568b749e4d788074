#pragma once

#include "certstore/der/DerWalk.h"

#include <openssl/x509.h>

#include <string>

namespace brackenfold {

// The whole Name as RFC 4514 writes it (most significant RDN last), in UTF-8 and made
// safe as the list's names are.
[[nodiscard]] std::string DistinguishedNameText(const X509_NAME* name);

// The same from the Name's encoding, walked element by element, for a Name OpenSSL will
// not decode: the attribute types the list knows by their short names, any other by its
// dotted OID with the value's encoding in hex. Malformed parts are left out.
[[nodiscard]] std::string WalkedDistinguishedName(ByteSpan nameEncoding);

} // namespace brackenfold
