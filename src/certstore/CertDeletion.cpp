/*
 * Finds the certificate behind a list row and deletes it from its store. The row holds only text,
 * so the store is looked up by display name, opened by system name and walked until
 * CheckCertificate accepts an entry.
 */
#include "certstore/CertDeletion.h"

#include "certstore/CertStoreCatalog.h"
#include "certstore/TextCompare.h"

namespace brackenfold {

bool CheckCertificate(const StoreCertificate& certificate, const RowIdentity& row) {
    if (!row.fingerprint.empty() && FingerprintHex(certificate.fingerprint) != row.fingerprint)
        return false;
    if (certificate.subjectName && !EqualsNoCaseAscii(*certificate.subjectName, row.subject))
        return false;
    // The dates are compared as the list prints them, so times that FormatCertDate writes alike
    // count as equal.
    return EqualsNoCaseAscii(FormatCertDate(certificate.notBefore), row.issueDate) &&
           EqualsNoCaseAscii(FormatCertDate(certificate.notAfter), row.expiryDate);
}

RowDeletion DeleteCertificateOfRow(StoreServices& services, const RowIdentity& row) {
    const CertStoreInfo* store = FindStoreByDisplayName(row.storeName);
    if (!store)
        return RowDeletion::NoStore;
    auto handle = services.OpenSystemStore(store->systemName);
    if (!handle)
        return RowDeletion::NoStore;
    StoreCertificate certificate;
    while (handle->EnumNext(certificate)) {
        if (!CheckCertificate(certificate, row))
            continue;
        // The first match settles the outcome: whatever Delete answers, the walk ends and no later
        // match is tried.
        switch (handle->Delete(certificate)) {
        case DeleteResult::Deleted:
            return RowDeletion::Deleted;
        case DeleteResult::NotFound:
            return RowDeletion::NotFound;
        case DeleteResult::Refused:
            return RowDeletion::Refused;
        case DeleteResult::ReadOnly:
            return RowDeletion::ReadOnly;
        case DeleteResult::Busy:
            return RowDeletion::Busy;
        }
    }
    return RowDeletion::NotFound;
}

} // namespace brackenfold
