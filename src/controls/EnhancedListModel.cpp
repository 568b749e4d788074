#include "controls/EnhancedListModel.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace brackenfold {

namespace {

// The colour cells hold the signed decimal text of the value; an empty cell is "no colour".
int ColorFromCell(std::string_view cell) {
    if (cell.empty())
        return -1;
    return std::atoi(std::string(cell).c_str());
}

std::string CellFromColor(ColorRef color) {
    return std::to_string(static_cast<std::int32_t>(color));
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

void EnhancedListModel::SetRowColors(int row, ColorRef text, ColorRef back) {
    if (!m_bColorColumns)
        return;
    m_rows.SetItemText(row, m_nTextColorColumn, CellFromColor(text));
    m_rows.SetItemText(row, m_nBackColorColumn, CellFromColor(back));
}

void EnhancedListModel::GetRowColors(int row, int* text, int* back) const {
    *text = ColorFromCell(m_rows.GetItemText(row, m_nTextColorColumn));
    *back = ColorFromCell(m_rows.GetItemText(row, m_nBackColorColumn));
}

bool EnhancedListModel::DeleteRow(int row) {
    const bool deleted = m_rows.DeleteItem(row);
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
