/*
 * Keeps each row as one image in a shared buffer: the running end of every cell, then the cells'
 * bytes. A change to a row's cells never patches the image; it appends a new one and counts the
 * old bytes as garbage, and once enough has gathered the live images are copied together in row
 * order. The row records carry the offsets, so reordering rows leaves the bytes alone. Appending
 * and rebuilding can both move the buffer, which ends the life of views handed out earlier.
 */
#include "controls/ListRowStore.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace brackenfold {

namespace {

// Keeps the list-view rule that a cell text ends at its first zero byte.
std::string_view UpToNul(std::string_view text) {
    const auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// Rebuilding the buffer costs a copy of the live rows, so it waits until at least this much
// (and at least as much as is live) is garbage.
constexpr std::size_t kMinGarbageToCompact = 64 * 1024;

} // namespace

const std::string& ListRowStore::GetColumnHeading(int column) const {
    // Returned by reference, so the empty heading has to outlive the call.
    static const std::string empty;
    if (column < 0 || column >= GetColumnCount())
        return empty;
    return m_headings[static_cast<std::size_t>(column)];
}

int ListRowStore::InsertColumn(int index, std::string_view heading) {
    index = std::clamp(index, 0, GetColumnCount());
    m_headings.insert(m_headings.begin() + index, std::string(heading));
    for (auto& row : m_rows) {
        // A row that stops before the new column already reads as empty there: with index 2, a row
        // of two cells needs no new image.
        if (row.cells <= index)
            continue;
        auto cells = CopyCells(row);
        cells.insert(cells.begin() + index, std::string());
        Rewrite(row, std::move(cells));
    }
    // Waits until the loop is done, because a rebuild replaces m_rows and would leave the loop's
    // row reference dangling.
    CompactIfWasteful();
    return index;
}

// Cells "ab", "" and "cde" give the ends 2, 2 and 5, and an image of 12 + 5 = 17 bytes. The cells
// must not view m_buffer itself, since the resize may move it.
std::size_t ListRowStore::Encode(std::span<const std::string_view> cells) {
    const std::size_t at = m_buffer.size();
    std::size_t textBytes = 0;
    for (auto cell : cells)
        textBytes += UpToNul(cell).size();
    m_buffer.resize(at + cells.size() * sizeof(CellEnd) + textBytes);
    char* ends = m_buffer.data() + at;
    char* text = ends + cells.size() * sizeof(CellEnd);
    CellEnd end = 0;
    for (auto cell : cells) {
        // Cut exactly as in the sizing loop, or the bytes written would not match the bytes
        // reserved.
        cell = UpToNul(cell);
        std::memcpy(text + end, cell.data(), cell.size());
        end += static_cast<CellEnd>(cell.size());
        // An image can start at any byte offset, so its ends may be unaligned and are copied
        // rather than assigned.
        std::memcpy(ends, &end, sizeof end);
        ends += sizeof end;
    }
    return at;
}

std::size_t ListRowStore::RowBytes(const Row& row) const {
    const std::size_t ends = static_cast<std::size_t>(row.cells) * sizeof(CellEnd);
    // The last end is the length of all the texts together; a row without cells has no end to
    // read.
    return row.cells == 0 ? 0 : ends + CellsOf(row).EndAt(row.cells - 1);
}

std::vector<std::string> ListRowStore::CopyCells(const Row& row) const {
    std::vector<std::string> cells;
    cells.reserve(static_cast<std::size_t>(row.cells));
    for (int column = 0; column < row.cells; ++column)
        cells.emplace_back(CellsOf(row)[column]);
    return cells;
}

void ListRowStore::Rewrite(Row& row, std::vector<std::string> cells) {
    // Comes first because the old size is found through row.at and row.cells, which are
    // overwritten below. The cells are owned copies, so the buffer may move while they are
    // encoded.
    Forget(row);
    const std::vector<std::string_view> views(cells.begin(), cells.end());
    row.at = Encode(views);
    row.cells = static_cast<int>(views.size());
}

void ListRowStore::Forget(const Row& row) {
    m_garbage += RowBytes(row);
}

int ListRowStore::InsertItem(int index, std::string_view text, int image, std::intptr_t itemData) {
    index = std::clamp(index, 0, GetItemCount());
    const std::string_view cells[] = {text};
    const Row row{Encode(cells), itemData, image, 1};
    m_rows.insert(m_rows.begin() + index, row);
    return index;
}

int ListRowStore::AppendItem(std::span<const std::string_view> cells, int image,
                             std::intptr_t itemData) {
    m_rows.push_back(Row{Encode(cells), itemData, image, static_cast<int>(cells.size())});
    return GetItemCount() - 1;
}

bool ListRowStore::DeleteItem(int row) {
    if (!IsRow(row))
        return false;
    // Must precede the erase, after which this place holds the next row's record or none.
    Forget(m_rows[static_cast<std::size_t>(row)]);
    m_rows.erase(m_rows.begin() + row);
    CompactIfWasteful();
    return true;
}

void ListRowStore::DeleteAllItems() {
    m_rows.clear();
    m_buffer.clear();
    m_garbage = 0;
}

std::string_view ListRowStore::GetItemText(int row, int column) const {
    if (!IsRow(row))
        return {};
    return CellsOf(m_rows[static_cast<std::size_t>(row)])[column];
}

bool ListRowStore::SetItemText(int row, int column, std::string_view text) {
    if (!IsRow(row) || column < 0)
        return false;
    Row& stored = m_rows[static_cast<std::size_t>(row)];
    auto cells = CopyCells(stored);
    // Setting column 3 of a row with one cell stores four cells, 1 and 2 being empty.
    if (column >= stored.cells)
        cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = UpToNul(text);
    Rewrite(stored, std::move(cells));
    CompactIfWasteful();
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

// Whole records are copied, filter mark included. The buffer stays as it is, so their offsets and
// the garbage count remain right.
void ListRowStore::ApplyOrder(std::span<const int> order) {
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    for (int from : order)
        rows.push_back(m_rows[static_cast<std::size_t>(from)]);
    m_rows = std::move(rows);
}

void ListRowStore::CompactIfWasteful() {
    // In a buffer of 200,000 bytes, 90,000 of garbage still wait, while 100,000 start the copy.
    if (m_garbage < kMinGarbageToCompact || m_garbage < m_buffer.size() - m_garbage)
        return;
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    Rebuild(order);
}

void ListRowStore::Rebuild(std::span<const int> order) {
    std::string buffer;
    buffer.reserve(m_buffer.size() - m_garbage);
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    for (int from : order) {
        Row row = m_rows[static_cast<std::size_t>(from)];
        // Measured while row.at still points into the old buffer, where the row's ends are read.
        const std::size_t bytes = RowBytes(row);
        buffer.append(m_buffer, row.at, bytes);
        row.at = buffer.size() - bytes;
        rows.push_back(row);
    }
    m_buffer = std::move(buffer);
    m_rows = std::move(rows);
    m_garbage = 0;
}

} // namespace brackenfold
