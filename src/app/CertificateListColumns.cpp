/*
 * Builds the columns in passes over two tables: visible columns, colour columns, hidden columns,
 * and last the visible ones' sort types.
 */
#include "app/CertificateListColumns.h"

#include "certstore/CertificateRow.h"
#include "controls/EnhancedListCtrl.h"
#include "report/CertificateListSetup.h"

namespace brackenfold {

void SetUpCertificateColumns(CEnhancedListCtrl& list) {
    // The index is both the table entry and the list position, so reordering kCertColumnSpecs
    // moves columns.
    for (int c = 0; c < kVisibleCertColumns; ++c)
        list.InsertListColumn(c, kCertColumnSpecs[c].heading, kCertColumnSpecs[c].width);
    list.EnableColorColumns();
    for (const auto& [column, heading] : kHiddenCertColumns) {
        list.InsertListColumn(column, heading, 0);
        list.LockHiddenColumn(column);
    }
    for (int c = 0; c < kVisibleCertColumns; ++c)
        list.SetColumnType(c, kCertColumnSpecs[c].sortType);
}

} // namespace brackenfold
