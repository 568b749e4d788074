#pragma once

#include "controls/EnhancedListModel.h"

namespace brackenfold::test {

// The sort state is class-wide, so a test that sorts leaves it to the next one: each starts
// from the state of a fresh process instead.
inline void ResetSortState() {
    EnhancedListModel::s_nSortColumn = 0;
    EnhancedListModel::s_nSortType = SORT_NONE;
    EnhancedListModel::s_bSortAscending = true;
}

} // namespace brackenfold::test
