#include "app/CertificateListColumns.h"

#include "certstore/CertificateRow.h"
#include "controls/EnhancedListCtrl.h"
#include "report/CertificateListSetup.h"

namespace brackenfold {

void SetUpCertificateColumns(CEnhancedListCtrl& list) {
    for (int c = 0; c < kVisibleCertColumns; ++c)
        list.InsertListColumn(c, kCertColumnSpecs[c].heading, kCertColumnSpecs[c].width);
    list.EnableColorColumns();
    list.InsertListColumn(COL_FINGERPRINT, kFingerprintHeading, 0);
    list.LockHiddenColumn(COL_FINGERPRINT);
    for (int c = 0; c < kVisibleCertColumns; ++c)
        list.SetColumnType(c, kCertColumnSpecs[c].sortType);
}

} // namespace brackenfold
