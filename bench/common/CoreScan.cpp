/*
 * Runs the catalogue scan with a callback that builds a row from each certificate it is handed and
 * adds it to the caller's list.
 */
#include "CoreScan.h"

#include "certstore/CertScan.h"
#include "certstore/CertificateRow.h"
#include "report/CertificateListSetup.h"

namespace brackenfold::bench {

int CoreScanIntoList(const PosixStoreConfig& config, EnhancedListModel& list) {
    PosixStoreServices services(config);
    SetUpCertificateList(list);
    // Read once, before the scan, so that every row is built against the same moment.
    const FileTime now = CurrentFileTime();
    static_cast<void>(ForEachCatalogCertificate(
        services, [&](const CertStoreInfo& store, const StoreCertificate& certificate) {
            AddCertificateToList(list, BuildCertificateRow(store.displayName, certificate, now));
            return true;
        }));
    return list.Rows().GetItemCount();
}

} // namespace brackenfold::bench
