#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brackenfold {

// The rows of the certificate list, kept apart from any widget so that the scan, the
// deletion, the sort and the reports work on them without a display. Cells are texts, as
// a list view holds them; a row's cells share one buffer, each cell ended by a zero byte,
// so a row costs one allocation however many columns it has. Cells past the last one
// stored read as empty.
class ListRowStore {
public:
    int GetColumnCount() const { return static_cast<int>(m_headings.size()); }
    const std::string& GetColumnHeading(int column) const;
    // Inserts a column at index (clamped to the column count); existing rows get an empty
    // cell there. Returns the index used.
    int InsertColumn(int index, std::string_view heading);

    int GetItemCount() const { return static_cast<int>(m_rows.size()); }
    void Reserve(std::size_t rows) { m_rows.reserve(rows); }

    // Inserts a row whose column 0 holds text; index is clamped to the row count.
    // Returns the index used.
    int InsertItem(int index, std::string_view text, int image, std::intptr_t itemData);
    // Appends a row with the given cells (column 0 first). Returns its index.
    int AppendItem(std::span<const std::string_view> cells, int image, std::intptr_t itemData);
    bool DeleteItem(int row);
    void DeleteAllItems() { m_rows.clear(); }

    // The text of a cell; empty for a row or column that does not exist. The view stays
    // valid until the row is changed or removed.
    std::string_view GetItemText(int row, int column) const;
    bool SetItemText(int row, int column, std::string_view text);

    std::intptr_t GetItemData(int row) const;
    bool SetItemData(int row, std::intptr_t data);
    int GetItemImage(int row) const;

    // Reorders the rows: new row i is old row order[i]. order must be a permutation.
    void ApplyOrder(std::span<const int> order);

private:
    struct Row {
        std::string cells;
        std::intptr_t itemData = 0;
        int image = -1;
    };

    bool IsRow(int row) const { return row >= 0 && row < GetItemCount(); }
    static std::string_view CellOf(const std::string& cells, int column);
    static void InsertEmptyCell(std::string& cells, int column);

    std::vector<std::string> m_headings;
    std::vector<Row> m_rows;
};

} // namespace brackenfold
