/*
 * Builds the columns of a certificate list from two tables, one for the visible columns and one
 * for the hidden.
 */
#include "report/CertificateListSetup.h"

namespace brackenfold {

void SetUpCertificateList(EnhancedListModel& list) {
    for (int column = 0; column < kVisibleCertColumns; ++column)
        list.Rows().InsertColumn(column,
                                 kCertColumnSpecs[static_cast<std::size_t>(column)].heading);
    list.EnableColorColumns();
    for (int column = 0; column < kVisibleCertColumns; ++column)
        list.SetColumnType(column, kCertColumnSpecs[static_cast<std::size_t>(column)].sortType);
    // Hidden entries carry their own column index, as it does not follow from their place in the
    // table.
    for (const auto& [column, heading] : kHiddenCertColumns) {
        list.Rows().InsertColumn(column, heading);
        list.LockHiddenColumn(column);
    }
}

} // namespace brackenfold
