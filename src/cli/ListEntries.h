#pragma once

#include "certstore/CertStoreCatalog.h"
#include "certstore/CertificateRow.h"
#include "cli/JsonList.h"

#include <iosfwd>

namespace brackenfold {

// One certificate as --list prints it, in each of its formats.

// One tab-separated line: store, subject, issuer, issue date, expiry date and the state's
// keyword; no name can break the line or the columns.
void WriteTsvEntry(std::ostream& out, const CertificateRow& row,
                   const StoreCertificate& certificate, FileTime now);

// One object of the JSON array. The distinguished names and the serial number come from the
// certificate read again through services; null when it cannot be read or decoded.
void WriteJsonEntry(JsonListWriter& json, StoreServices& services, const CertStoreInfo& store,
                    const CertificateRow& row, const StoreCertificate& certificate, FileTime now);

} // namespace brackenfold
