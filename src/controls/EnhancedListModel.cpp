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
                                 ColorRef back, int image) {
    const int index = m_rows.GetItemCount();
    // Rows taken away behind the model's back may leave an older mark past the new row.
    if (m_nFirstUnplacedRow < 0 || m_nFirstUnplacedRow > index)
        m_nFirstUnplacedRow = index;
    const int row = m_bColorColumns ? AppendWithColors(cells, text, back, image)
                                    : m_rows.AppendItem(cells, image, index);
    if (HasFilter()) {
        const bool shown = m_filter.Matches(m_rows.Cells(row), m_filterColumns);
        m_rows.SetShown(row, shown);
        if (shown)
            m_shown.push_back(row);
    }
    return row;
}

int EnhancedListModel::AppendWithColors(std::span<const std::string_view> cells, ColorRef text,
                                        ColorRef back, int image) {
    const std::string textCell = CellFromColor(text);
    const std::string backCell = CellFromColor(back);
    std::vector<std::string_view> all(cells.begin(), cells.end());
    const auto last = static_cast<std::size_t>(std::max(m_nTextColorColumn, m_nBackColorColumn));
    if (all.size() <= last)
        all.resize(last + 1);
    all[static_cast<std::size_t>(m_nTextColorColumn)] = textCell;
    all[static_cast<std::size_t>(m_nBackColorColumn)] = backCell;
    return m_rows.AppendItem(all, image, m_rows.GetItemCount());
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
    ListShownRows();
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
    ListShownRows();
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
    if (deleted)
        ListShownRows();
    return deleted;
}

void EnhancedListModel::DeleteAllRows() {
    m_rows.DeleteAllItems();
    m_shown.clear();
    m_nFirstUnplacedRow = -1;
}

int EnhancedListModel::RenumberItemData() {
    const int count = m_rows.GetItemCount();
    for (int i = 0; i < count; ++i)
        m_rows.SetItemData(i, i);
    return count;
}

void EnhancedListModel::SetFilter(std::string_view text) {
    RowFilter filter(text);
    const bool narrows = HasFilter() && filter.Narrows(m_filter);
    m_filter = std::move(filter);
    if (!HasFilter()) {
        m_shown = {};
        return;
    }
    m_filterColumns.clear();
    for (int column = 0; column < m_rows.GetColumnCount(); ++column) {
        if (!IsLockedColumn(column))
            m_filterColumns.push_back(column);
    }
    if (narrows)
        FilterShownRows();
    else
        FilterAllRows();
}

void EnhancedListModel::FilterAllRows() {
    m_shown.clear();
    m_shown.reserve(static_cast<std::size_t>(m_rows.GetItemCount()));
    m_rows.ForEachRow([this](int row, ListRowStore::RowCells cells) {
        const bool shown = m_filter.Matches(cells, m_filterColumns);
        m_rows.SetShown(row, shown);
        if (shown)
            m_shown.push_back(row);
    });
}

// The rows kept move down within m_shown as the pass goes, never past the row being read
// nor onto the rows it reads ahead.
void EnhancedListModel::FilterShownRows() {
    std::size_t kept = 0;
    m_rows.ForEachRowIn(m_shown, [this, &kept](int row, ListRowStore::RowCells cells) {
        if (m_filter.Matches(cells, m_filterColumns))
            m_shown[kept++] = row;
        else
            m_rows.SetShown(row, false);
    });
    m_shown.resize(kept);
}

// The marks moved with their rows; the shown rows are listed again in their new order.
void EnhancedListModel::ListShownRows() {
    if (!HasFilter())
        return;
    m_shown.clear();
    const int count = m_rows.GetItemCount();
    for (int row = 0; row < count; ++row) {
        if (m_rows.IsShown(row))
            m_shown.push_back(row);
    }
}

int EnhancedListModel::ShownCount() const {
    return HasFilter() ? static_cast<int>(m_shown.size()) : m_rows.GetItemCount();
}

int EnhancedListModel::RowOfShown(int shownIndex) const {
    if (shownIndex < 0 || shownIndex >= ShownCount())
        return -1;
    return HasFilter() ? m_shown[static_cast<std::size_t>(shownIndex)] : shownIndex;
}

int EnhancedListModel::ShownIndexOf(int row) const {
    if (row < 0 || row >= m_rows.GetItemCount())
        return -1;
    if (!HasFilter())
        return row;
    if (!m_rows.IsShown(row))
        return -1;
    const auto at = std::lower_bound(m_shown.begin(), m_shown.end(), row);
    return at != m_shown.end() && *at == row ? static_cast<int>(at - m_shown.begin()) : -1;
}

} // namespace brackenfold
