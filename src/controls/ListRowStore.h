#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brackenfold {

// The rows of the certificate list, kept apart from any widget so that the scan, the
// deletion, the sort and the reports work on them without a display. Cells are texts, as
// a list view holds them. Every row lives in one buffer shared by all rows: a few words of
// cell ends, then the cells' bytes. A row costs no allocation of its own and any cell is
// found in constant time. Cells past the last one stored read as empty.
class ListRowStore {
public:
    int GetColumnCount() const { return static_cast<int>(m_headings.size()); }
    const std::string& GetColumnHeading(int column) const;
    // Inserts a column at index (clamped to the column count); existing rows get an empty
    // cell there. Returns the index used.
    int InsertColumn(int index, std::string_view heading);

    int GetItemCount() const { return static_cast<int>(m_rows.size()); }
    void Reserve(std::size_t rows) { m_rows.reserve(rows); }
    // Bytes the rows hold, their texts and cell ends included.
    std::size_t BufferBytes() const { return m_buffer.size(); }

    // Inserts a row whose column 0 holds text; index is clamped to the row count.
    // Returns the index used.
    int InsertItem(int index, std::string_view text, int image, std::intptr_t itemData);
    // Appends a row with the given cells (column 0 first). Returns its index.
    int AppendItem(std::span<const std::string_view> cells, int image, std::intptr_t itemData);
    bool DeleteItem(int row);
    void DeleteAllItems();

    // The text of a cell; empty for a row or column that does not exist. The view stays
    // valid until the next change to any row.
    std::string_view GetItemText(int row, int column) const;
    // Calls visit(row, text) with the cell of the column of every row, in row order. After a
    // sort the rows' bytes no longer stand in row order; this reads ahead of the visit so
    // that a pass over all rows does not wait on memory at every row.
    template <typename Visit> void ForEachCell(int column, Visit visit) const;
    bool SetItemText(int row, int column, std::string_view text);

    std::intptr_t GetItemData(int row) const;
    bool SetItemData(int row, std::intptr_t data);
    int GetItemImage(int row) const;

    // Reorders the rows: new row i is old row order[i]. order must be a permutation. Only
    // the rows' places move, not their bytes.
    void ApplyOrder(std::span<const int> order);

private:
    using CellEnd = std::uint32_t;

    struct Row {
        std::size_t at = 0; // where its cell ends start in m_buffer
        std::intptr_t itemData = 0;
        int image = -1;
        int cells = 0; // cells stored
    };

    bool IsRow(int row) const { return row >= 0 && row < GetItemCount(); }
    std::size_t RowBytes(const Row& row) const;
    CellEnd EndOf(const Row& row, int cell) const;
    std::string_view CellOf(const Row& row, int column) const;
    // Appends the cells as a new row image at the end of the buffer; returns where it starts.
    std::size_t Encode(std::span<const std::string_view> cells);
    // Re-encodes a row from a changed copy of its cells; the old bytes become garbage.
    void Rewrite(Row& row, std::vector<std::string> cells);
    std::vector<std::string> CopyCells(const Row& row) const;
    void Forget(const Row& row);
    void CompactIfWasteful();
    void Rebuild(std::span<const int> order);

    static constexpr int kReadAheadRows = 8;
    void ReadAhead(int row) const;

    std::vector<std::string> m_headings;
    std::vector<Row> m_rows;
    std::string m_buffer;
    std::size_t m_garbage = 0; // bytes of m_buffer no row uses any more
};

template <typename Visit> void ListRowStore::ForEachCell(int column, Visit visit) const {
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row) {
        if (row + kReadAheadRows < count)
            ReadAhead(row + kReadAheadRows);
        visit(row, CellOf(m_rows[static_cast<std::size_t>(row)], column));
    }
}

} // namespace brackenfold
