#pragma once

#include "controls/ColorRef.h"
#include "controls/ListRowStore.h"
#include "controls/ListSort.h"
#include "controls/RowFilter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace brackenfold {

// What a click on a column header asks of the widget.
struct ColumnClick {
    // False: the column does not sort, and nothing changed.
    bool sorted = false;
    int arrowColumn = 0;
    bool arrowAscending = true;
    // Where the row that was asked to be followed stands after the sort (a row of the
    // model, shown or not), or -1.
    int followedRow = -1;
};

// What the certificate list adds to a plain list, without any widget: per-row colours in
// two hidden cells, per-column sort types, sorting on a header click, rows appended after a
// sort placed where that sort puts them, hidden columns whose width is locked at 0, row
// deletion that keeps item data equal to the row index, and a filter that shows only the
// rows holding every word typed. CEnhancedListCtrl shows it; everything that reads or
// changes rows goes through here.
//
// Rows are numbered as the model holds them, shown or not; the shown rows are numbered
// apart, in the same order. Without a filter both numberings are the same and cost nothing.
class EnhancedListModel {
public:
    static constexpr int kMaxTypedColumns = 50;

    // Class-wide sort state, shared by every list: one direction flag for all columns,
    // flipped before each sort, so the first sort after start is descending and each later
    // one goes the other way, whichever column it is on. A new scan leaves it alone.
    static inline int s_nSortColumn = 0;
    static inline int s_nSortType = SORT_NONE;
    static inline bool s_bSortAscending = true;

    ListRowStore& Rows() { return m_rows; }
    const ListRowStore& Rows() const { return m_rows; }

    void EnableColorColumns();
    bool HasColorColumns() const { return m_bColorColumns; }
    int BackColorColumn() const { return m_nBackColorColumn; }
    int TextColorColumn() const { return m_nTextColorColumn; }
    bool IsColorColumn(int column) const;

    void SetColumnType(int column, int type);
    int GetColumnType(int column) const;

    // A hidden column that nobody may widen: the colour columns are, and so is any column
    // locked here.
    void LockHiddenColumn(int column);
    bool IsLockedColumn(int column) const;

    void SetRowColors(int row, ColorRef text, ColorRef back);
    // Appends a row with its colours in one step, so the row is stored once: cells are its
    // texts by column, with whatever stands at the colour columns replaced by the colours.
    // The item data is the new row's index. Returns that index. The row stays last until
    // PlaceAppendedRows. A filter in force decides at once whether it is shown.
    int AppendRow(std::span<const std::string_view> cells, ColorRef text, ColorRef back,
                  int image = 0);
    // The rows appended since the last placement or sort go where this list's last sort
    // (column, type and direction) puts them, as if all rows had been sorted again: a row
    // goes after every row whose key equals its own, and appended rows with equal keys
    // keep the order they came in. Before this list's first sort they stay where they are.
    // Renumbers the item data. Returns the new index of followRow (-1 stays -1). Costs
    // about what a sort of all rows costs, however few rows wait: placing many at a time
    // is cheaper than placing each batch of a scan.
    int PlaceAppendedRows(int followRow = -1);
    // Whether appended rows wait for PlaceAppendedRows to place them by a sort.
    [[nodiscard]] bool HasRowsToPlace() const;
    // -1 for a colour cell that is empty, and for both before EnableColorColumns.
    void GetRowColors(int row, int* text, int* back) const;
    // The text colour alone, as GetRowColors gives it.
    int GetRowTextColor(int row) const;

    // The two rows whose item data are given, in the class-wide column, type and direction.
    [[nodiscard]] int CompareRows(std::intptr_t itemData1, std::intptr_t itemData2) const;
    // Sorts every row by the class-wide column, type and direction (stable), then renumbers
    // the item data. Returns the order applied: new row i was row order[i]. Unless the type
    // is SORT_NONE, rows appended later are placed by this sort.
    std::vector<int> SortRows();
    // The header click: records the column, and unless its type is SORT_NONE flips the
    // direction and sorts. followRow is a row whose new index the caller needs (the
    // selection), or -1.
    ColumnClick OnColumnClick(int column, int followRow = -1);

    bool DeleteRow(int row);
    // Every row goes; the filter stays, for the rows of the next scan.
    void DeleteAllRows();
    int RenumberItemData();

    // Shows only the rows that hold every word of text, each within one cell of a column
    // that is neither a colour column nor locked hidden; white space alone shows every row.
    // Rows appended later are shown by the same rule. When the new text only narrows the
    // last one, only the rows shown are looked at again.
    void SetFilter(std::string_view text);
    [[nodiscard]] bool HasFilter() const { return !m_filter.IsEmpty(); }
    [[nodiscard]] int ShownCount() const;
    // The row shown at shownIndex, or -1.
    [[nodiscard]] int RowOfShown(int shownIndex) const;
    // Where row stands among the shown rows, or -1 when it is hidden or no row.
    [[nodiscard]] int ShownIndexOf(int row) const;
    // Calls visit(row, cells) for every shown row in order: every row without a filter.
    template <typename Visit> void ForEachShownRow(Visit visit) const;

private:
    int AppendWithColors(std::span<const std::string_view> cells, ColorRef text, ColorRef back,
                         int image);
    void FilterAllRows();
    void FilterShownRows();
    void ListShownRows();

    // A sort as the rows stand in it, kept apart from the class-wide state, which a click on
    // a column that does not sort, or a sort of another list, changes.
    struct RowOrder {
        int column;
        int type;
        bool ascending;
    };

    ListRowStore m_rows;
    std::optional<RowOrder> m_sortInForce;
    // The first row appended since the last placement, or -1 when none waits.
    int m_nFirstUnplacedRow = -1;
    bool m_bColorColumns = false;
    int m_nBackColorColumn = 0;
    int m_nTextColorColumn = 1;
    std::array<int, kMaxTypedColumns> m_ColumnTypes{};
    std::vector<int> m_lockedColumns;
    RowFilter m_filter;
    std::vector<int> m_filterColumns; // the columns searched, set with the filter
    std::vector<int> m_shown;         // with a filter: the rows shown, in row order
};

template <typename Visit> void EnhancedListModel::ForEachShownRow(Visit visit) const {
    if (HasFilter())
        m_rows.ForEachRowIn(m_shown, visit);
    else
        m_rows.ForEachRow(visit);
}

} // namespace brackenfold
