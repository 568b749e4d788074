#pragma once

#include "controls/ColorRef.h"
#include "controls/ListRowStore.h"

#include <array>

namespace brackenfold {

// Column sort types.
enum SortType : int {
    SORT_NONE = 0,
    SORT_TEXT = 1,
    SORT_NUMBER = 2,
    SORT_DIGITS = 3,
    SORT_DATE = 4,
};

// What the certificate list adds to a plain list, without any widget: per-row colours in
// two hidden cells, per-column sort types, row deletion that keeps item data equal to the
// row index. CEnhancedListCtrl shows it; everything that reads or changes rows goes
// through here.
class EnhancedListModel {
public:
    static constexpr int kMaxTypedColumns = 50;

    ListRowStore& Rows() { return m_rows; }
    const ListRowStore& Rows() const { return m_rows; }

    void EnableColorColumns();
    bool HasColorColumns() const { return m_bColorColumns; }
    int BackColorColumn() const { return m_nBackColorColumn; }
    int TextColorColumn() const { return m_nTextColorColumn; }
    bool IsColorColumn(int column) const;

    void SetColumnType(int column, int type);
    int GetColumnType(int column) const;

    void SetRowColors(int row, ColorRef text, ColorRef back);
    // -1 for a colour cell that is empty.
    void GetRowColors(int row, int* text, int* back) const;

    bool DeleteRow(int row);
    int RenumberItemData();

private:
    ListRowStore m_rows;
    bool m_bColorColumns = false;
    int m_nBackColorColumn = 0;
    int m_nTextColorColumn = 1;
    std::array<int, kMaxTypedColumns> m_ColumnTypes{};
};

} // namespace brackenfold
