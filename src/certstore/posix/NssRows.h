#pragma once

#include "certstore/posix/CertTrust.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brackenfold {

// One row of an NSS database's object table (cert9.db: nssPublic) as copied out of SQLite:
// only the attributes the lister needs, each the column's bytes as stored (nullopt for SQL
// NULL or a missing column).
struct NssObjectRow {
    std::optional<std::vector<std::uint8_t>> objectClass; // a0
    std::optional<std::vector<std::uint8_t>> label;       // a3, the nickname
    std::optional<std::vector<std::uint8_t>> value;       // a11, a certificate's DER
    std::optional<std::vector<std::uint8_t>> issuer;      // a81
    std::optional<std::vector<std::uint8_t>> serial;      // a82
    std::optional<std::vector<std::uint8_t>> id;          // a102, CKA_ID
    // NSS trust objects: ace536358 server, ace536359 client, ace53635a code signing,
    // ace53635b e-mail.
    std::optional<std::vector<std::uint8_t>> nssServer, nssClient, nssCodeSigning, nssEmail;
    // PKCS#11 3.2 trust objects: a62c server, a62d client, a62e code signing, a62f e-mail,
    // a635 the certificate's SHA-256.
    std::optional<std::vector<std::uint8_t>> server, client, codeSigning, email, certHash;
};

// A certificate of an NSS database with its nickname and its trust letters.
struct NssCertificateRecord {
    std::vector<std::uint8_t> der;
    std::string nickname;
    CertTrust trust;
};

// Turns the copied rows of cert9.db (and the CKA_IDs of key4.db's private keys) into
// certificates, in row order, each with the trust of the trust object that names it (by
// issuer and serial number, or by SHA-256 for PKCS#11 3.2 trust objects, which win over NSS
// trust objects). NSS's explicit null (a5 00 5a) counts as empty. Rows of other classes,
// certificate rows without DER and trust rows without their certificate are passed over; the
// DER itself is not looked at.
[[nodiscard]] std::vector<NssCertificateRecord>
DecodeNssRows(const std::vector<NssObjectRow>& rows,
              const std::vector<std::vector<std::uint8_t>>& privateKeyIds);
// The same, taking each certificate's DER out of rows instead of copying it.
[[nodiscard]] std::vector<NssCertificateRecord>
DecodeNssRows(std::vector<NssObjectRow>&& rows,
              const std::vector<std::vector<std::uint8_t>>& privateKeyIds);

} // namespace brackenfold
