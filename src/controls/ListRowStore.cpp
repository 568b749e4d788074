#include "controls/ListRowStore.h"

#include <algorithm>
#include <cstring>

namespace brackenfold {

namespace {

// Offset of the first byte of cell `column`, or npos when the row stores fewer cells.
std::size_t CellStart(const std::string& cells, int column) {
    std::size_t pos = 0;
    for (int c = 0; c < column; ++c) {
        const auto end = cells.find('\0', pos);
        if (end == std::string::npos)
            return std::string::npos;
        pos = end + 1;
    }
    return pos < cells.size() ? pos : std::string::npos;
}

// Keeps the zero-byte separator intact: a cell text ends at its first zero byte, as a
// list view's text does.
std::string_view UpToNul(std::string_view text) {
    const auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

} // namespace

const std::string& ListRowStore::GetColumnHeading(int column) const {
    static const std::string empty;
    if (column < 0 || column >= GetColumnCount())
        return empty;
    return m_headings[static_cast<std::size_t>(column)];
}

int ListRowStore::InsertColumn(int index, std::string_view heading) {
    index = std::clamp(index, 0, GetColumnCount());
    m_headings.insert(m_headings.begin() + index, std::string(heading));
    for (auto& row : m_rows)
        InsertEmptyCell(row.cells, index);
    return index;
}

void ListRowStore::InsertEmptyCell(std::string& cells, int column) {
    const auto pos = CellStart(cells, column);
    if (pos != std::string::npos)
        cells.insert(pos, 1, '\0');
}

int ListRowStore::InsertItem(int index, std::string_view text, int image, std::intptr_t itemData) {
    index = std::clamp(index, 0, GetItemCount());
    Row row;
    row.cells.assign(UpToNul(text));
    row.cells.push_back('\0');
    row.image = image;
    row.itemData = itemData;
    m_rows.insert(m_rows.begin() + index, std::move(row));
    return index;
}

int ListRowStore::AppendItem(std::span<const std::string_view> cells, int image,
                             std::intptr_t itemData) {
    Row row;
    std::size_t size = 0;
    for (auto cell : cells)
        size += cell.size() + 1;
    row.cells.reserve(size);
    for (auto cell : cells) {
        row.cells.append(UpToNul(cell));
        row.cells.push_back('\0');
    }
    row.image = image;
    row.itemData = itemData;
    m_rows.push_back(std::move(row));
    return GetItemCount() - 1;
}

bool ListRowStore::DeleteItem(int row) {
    if (!IsRow(row))
        return false;
    m_rows.erase(m_rows.begin() + row);
    return true;
}

std::string_view ListRowStore::CellOf(const std::string& cells, int column) {
    if (column < 0)
        return {};
    const auto start = CellStart(cells, column);
    if (start == std::string::npos)
        return {};
    const auto end = cells.find('\0', start);
    return std::string_view(cells).substr(start, end - start);
}

std::string_view ListRowStore::GetItemText(int row, int column) const {
    if (!IsRow(row))
        return {};
    return CellOf(m_rows[static_cast<std::size_t>(row)].cells, column);
}

bool ListRowStore::SetItemText(int row, int column, std::string_view text) {
    if (!IsRow(row) || column < 0)
        return false;
    auto& cells = m_rows[static_cast<std::size_t>(row)].cells;
    const auto stored = static_cast<int>(std::count(cells.begin(), cells.end(), '\0'));
    if (column >= stored)
        cells.append(static_cast<std::size_t>(column - stored + 1), '\0');
    const auto start = CellStart(cells, column);
    const auto end = cells.find('\0', start);
    cells.replace(start, end - start, UpToNul(text));
    return true;
}

std::intptr_t ListRowStore::GetItemData(int row) const {
    return IsRow(row) ? m_rows[static_cast<std::size_t>(row)].itemData : 0;
}

bool ListRowStore::SetItemData(int row, std::intptr_t data) {
    if (!IsRow(row))
        return false;
    m_rows[static_cast<std::size_t>(row)].itemData = data;
    return true;
}

int ListRowStore::GetItemImage(int row) const {
    return IsRow(row) ? m_rows[static_cast<std::size_t>(row)].image : -1;
}

void ListRowStore::ApplyOrder(std::span<const int> order) {
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int from : order)
        sorted.push_back(std::move(m_rows[static_cast<std::size_t>(from)]));
    m_rows = std::move(sorted);
}

} // namespace brackenfold
