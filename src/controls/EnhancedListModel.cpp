#include "controls/EnhancedListModel.h"

#include <algorithm>
#include <string>

namespace brackenfold {

namespace {

// A colour cell is read as a list view hands it out into a buffer of this size.
constexpr std::size_t kColorCellBuffer = 512;

// The colour cells hold the signed decimal text of the value; an empty cell is "no colour".
int ColorFromCell(std::string_view cell) {
    if (cell.empty())
        return -1;
    return AtoiValue(cell.substr(0, kColorCellBuffer - 1));
}

std::string CellFromColor(ColorRef color) {
    return std::to_string(static_cast<std::int32_t>(color));
}

// Where a row stands after the rows were put in order: new row i was row order[i]. -1 for a
// row that is not there.
int NewIndexOf(const std::vector<int>& order, int row) {
    const auto at = std::find(order.begin(), order.end(), row);
    return at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

} // namespace

void EnhancedListModel::EnableColorColumns() {
    if (m_bColorColumns)
        return;
    m_bColorColumns = true;
    const int n = m_rows.GetColumnCount();
    m_nBackColorColumn = n;
    m_nTextColorColumn = n + 1;
    m_rows.InsertColumn(n, "Back Color Code");
    m_rows.InsertColumn(n + 1, "Text Color Code");
}

bool EnhancedListModel::IsColorColumn(int column) const {
    return m_bColorColumns && (column == m_nBackColorColumn || column == m_nTextColorColumn);
}

void EnhancedListModel::SetColumnType(int column, int type) {
    if (column >= 0 && column < kMaxTypedColumns)
        m_ColumnTypes[static_cast<std::size_t>(column)] = type;
}

int EnhancedListModel::GetColumnType(int column) const {
    if (column < 0 || column >= kMaxTypedColumns)
        return SORT_NONE;
    return m_ColumnTypes[static_cast<std::size_t>(column)];
}

void EnhancedListModel::LockHiddenColumn(int column) {
    if (!IsLockedColumn(column))
        m_lockedColumns.push_back(column);
}

bool EnhancedListModel::IsLockedColumn(int column) const {
    return IsColorColumn(column) || std::find(m_lockedColumns.begin(), m_lockedColumns.end(),
                                              column) != m_lockedColumns.end();
}

void EnhancedListModel::SetRowColors(int row, ColorRef text, ColorRef back) {
    if (!m_bColorColumns)
        return;
    m_rows.SetItemText(row, m_nTextColorColumn, CellFromColor(text));
    m_rows.SetItemText(row, m_nBackColorColumn, CellFromColor(back));
}

int EnhancedListModel::AppendRow(std::span<const std::string_view> cells, ColorRef text,
                                 ColorRef back) {
    const int index = m_rows.GetItemCount();
    // Rows taken away behind the model's back may leave an older mark past the new row.
    if (m_nFirstUnplacedRow < 0 || m_nFirstUnplacedRow > index)
        m_nFirstUnplacedRow = index;
    if (!m_bColorColumns)
        return m_rows.AppendItem(cells, 0, index);
    const std::string textCell = CellFromColor(text);
    const std::string backCell = CellFromColor(back);
    std::vector<std::string_view> all(cells.begin(), cells.end());
    const auto last = static_cast<std::size_t>(std::max(m_nTextColorColumn, m_nBackColorColumn));
    if (all.size() <= last)
        all.resize(last + 1);
    all[static_cast<std::size_t>(m_nTextColorColumn)] = textCell;
    all[static_cast<std::size_t>(m_nBackColorColumn)] = backCell;
    return m_rows.AppendItem(all, 0, index);
}

void EnhancedListModel::GetRowColors(int row, int* text, int* back) const {
    *text = GetRowTextColor(row);
    *back = m_bColorColumns ? ColorFromCell(m_rows.GetItemText(row, m_nBackColorColumn)) : -1;
}

int EnhancedListModel::GetRowTextColor(int row) const {
    return m_bColorColumns ? ColorFromCell(m_rows.GetItemText(row, m_nTextColorColumn)) : -1;
}

int EnhancedListModel::CompareRows(std::intptr_t itemData1, std::intptr_t itemData2) const {
    return CompareCellTexts(m_rows.GetItemText(static_cast<int>(itemData1), s_nSortColumn),
                            m_rows.GetItemText(static_cast<int>(itemData2), s_nSortColumn),
                            s_nSortType, s_bSortAscending);
}

std::vector<int> EnhancedListModel::SortRows() {
    auto order = SortedRowOrder(m_rows, s_nSortColumn, s_nSortType, s_bSortAscending);
    m_rows.ApplyOrder(order);
    RenumberItemData();
    if (s_nSortType != SORT_NONE) {
        m_sortInForce = RowOrder{s_nSortColumn, s_nSortType, s_bSortAscending};
        m_nFirstUnplacedRow = -1;
    }
    return order;
}

bool EnhancedListModel::HasRowsToPlace() const {
    return m_sortInForce && m_nFirstUnplacedRow >= 0 && m_nFirstUnplacedRow < m_rows.GetItemCount();
}

// The rows ahead of the appended ones stand in the sort's order already, so a stable sort of
// all rows by it leaves them in their order and puts each appended row after every row
// whose key equals its own: what merging the appended rows in gives. The sort works out
// every key once in one pass over the rows, where a merge compares cells read at scattered
// places: merging half a second of a fast scan (50,000 rows into 50,000) took two to five
// times as long as sorting all 100,000.
int EnhancedListModel::PlaceAppendedRows(int followRow) {
    const bool place = HasRowsToPlace();
    m_nFirstUnplacedRow = -1;
    if (!place)
        return followRow;
    const RowOrder& sort = *m_sortInForce;
    const auto order = SortedRowOrder(m_rows, sort.column, sort.type, sort.ascending);
    m_rows.ApplyOrder(order);
    RenumberItemData();
    return NewIndexOf(order, followRow);
}

ColumnClick EnhancedListModel::OnColumnClick(int column, int followRow) {
    s_nSortColumn = column;
    s_nSortType = GetColumnType(column);
    ColumnClick click;
    if (s_nSortType == SORT_NONE)
        return click;
    s_bSortAscending = !s_bSortAscending;
    const auto order = SortRows();
    click.sorted = true;
    click.arrowColumn = column;
    click.arrowAscending = s_bSortAscending;
    click.followedRow = NewIndexOf(order, followRow);
    return click;
}

bool EnhancedListModel::DeleteRow(int row) {
    const bool deleted = m_rows.DeleteItem(row);
    if (deleted && row < m_nFirstUnplacedRow)
        --m_nFirstUnplacedRow;
    RenumberItemData();
    return deleted;
}

int EnhancedListModel::RenumberItemData() {
    const int count = m_rows.GetItemCount();
    for (int i = 0; i < count; ++i)
        m_rows.SetItemData(i, i);
    return count;
}

} // namespace brackenfold
