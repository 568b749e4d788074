#pragma once

#include <openssl/asn1.h>

#include <string>

namespace brackenfold {

// An OID in dotted form ("1.3.6.1.4.1.311.20.2.3").
[[nodiscard]] std::string DottedOid(const ASN1_OBJECT* object);

// OpenSSL's long name of an OID ("TLS Web Server Authentication"), or its dotted form
// when OpenSSL does not know it.
[[nodiscard]] std::string ObjectLongName(const ASN1_OBJECT* object);

} // namespace brackenfold
