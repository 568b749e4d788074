#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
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
    using CellEnd = std::uint32_t;

public:
    // The cells of one row, each read without a call: for passes that read several cells
    // of every row. Valid until the next change to any row.
    class RowCells {
    public:
        std::string_view operator[](int column) const {
            if (column < 0 || column >= m_cells)
                return {m_text, 0};
            const CellEnd begin = column == 0 ? 0 : EndAt(column - 1);
            return {m_text + begin, EndAt(column) - begin};
        }
        // The texts of the first `columns` cells back to back, as they are stored: a pass
        // that looks for bytes needing attention can look at a whole row at once.
        std::string_view Leading(int columns) const {
            const int cells = std::min(columns, m_cells);
            return {m_text, cells <= 0 ? 0 : EndAt(cells - 1)};
        }
        // Just past the row's last cell: every byte from a cell up to here may be read.
        const char* TextEnd() const { return m_text + (m_cells <= 0 ? 0 : EndAt(m_cells - 1)); }
        // The cells stored; the cells of later columns read as empty.
        int CellCount() const { return m_cells; }

    private:
        friend class ListRowStore;
        RowCells(const char* ends, int cells)
            : m_ends(ends), m_text(ends + static_cast<std::size_t>(cells) * sizeof(CellEnd)),
              m_cells(cells) {}
        CellEnd EndAt(int cell) const {
            CellEnd end = 0;
            std::memcpy(&end, m_ends + static_cast<std::size_t>(cell) * sizeof end, sizeof end);
            return end;
        }

        const char* m_ends;
        const char* m_text;
        int m_cells;
    };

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
    // Calls visit(row, cells) for every row in row order, reading ahead as ForEachCell does.
    template <typename Visit> void ForEachRow(Visit visit) const;
    // The same for the rows listed, in the order listed; each must be a row.
    template <typename Visit> void ForEachRowIn(std::span<const int> rows, Visit visit) const;
    // The cells of a row that exists.
    RowCells Cells(int row) const { return CellsOf(m_rows[static_cast<std::size_t>(row)]); }
    bool SetItemText(int row, int column, std::string_view text);

    std::intptr_t GetItemData(int row) const;
    bool SetItemData(int row, std::intptr_t data);
    int GetItemImage(int row) const;

    // A mark for the list's filter, kept with the row as it moves; new rows are shown.
    bool IsShown(int row) const {
        return IsRow(row) && !m_rows[static_cast<std::size_t>(row)].hidden;
    }
    void SetShown(int row, bool shown) {
        if (IsRow(row))
            m_rows[static_cast<std::size_t>(row)].hidden = !shown;
    }

    // Reorders the rows: new row i is old row order[i]. order must be a permutation. Only
    // the rows' places move, not their bytes.
    void ApplyOrder(std::span<const int> order);

private:
    struct Row {
        std::size_t at = 0; // where its cell ends start in m_buffer
        std::intptr_t itemData = 0;
        int image = -1;
        // The mark shares the word of the cell count, which never comes near 2^31: a sort
        // moves every row, so a row stays as small as it can.
        int cells : 31 = 0;      // cells stored
        unsigned hidden : 1 = 0; // not bool: Windows packs only bit-fields of one size together
    };
    static_assert(sizeof(Row) <= sizeof(std::size_t) + sizeof(std::intptr_t) + 2 * sizeof(int));

    bool IsRow(int row) const { return row >= 0 && row < GetItemCount(); }
    std::size_t RowBytes(const Row& row) const;
    RowCells CellsOf(const Row& row) const { return {m_buffer.data() + row.at, row.cells}; }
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

inline void ListRowStore::ReadAhead(int row) const {
#if defined(__GNUC__)
    const char* at = m_buffer.data() + m_rows[static_cast<std::size_t>(row)].at;
    constexpr std::size_t kCacheLine = 64;
    __builtin_prefetch(at);
    __builtin_prefetch(at + kCacheLine);
    __builtin_prefetch(at + 2 * kCacheLine);
    __builtin_prefetch(at + 3 * kCacheLine);
#else
    (void)row;
#endif
}

template <typename Visit> void ListRowStore::ForEachRow(Visit visit) const {
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row) {
        if (row + kReadAheadRows < count)
            ReadAhead(row + kReadAheadRows);
        visit(row, CellsOf(m_rows[static_cast<std::size_t>(row)]));
    }
}

template <typename Visit>
void ListRowStore::ForEachRowIn(std::span<const int> rows, Visit visit) const {
    const std::size_t count = rows.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kReadAheadRows < count)
            ReadAhead(rows[i + kReadAheadRows]);
        const int row = rows[i];
        visit(row, CellsOf(m_rows[static_cast<std::size_t>(row)]));
    }
}

template <typename Visit> void ListRowStore::ForEachCell(int column, Visit visit) const {
    ForEachRow([&](int row, RowCells cells) { visit(row, cells[column]); });
}

} // namespace brackenfold
