#pragma once

#include "controls/ListRowStore.h"
#include "report/AtomicFile.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace brackenfold {

// The rows' bytes on their way to the file. Each row is written straight into room made for
// the most it can take, and the filled room goes to the file in pieces of about the file's
// buffer size, which the file writes without copying them again: a report of many rows
// costs little more than the bytes it holds.
class RowChunk {
public:
    explicit RowChunk(AtomicFile& file)
        : m_file(file), m_bytes(2 * AtomicFile::kBufferBytes, '\0') {}
    RowChunk(const RowChunk&) = delete;
    RowChunk& operator=(const RowChunk&) = delete;
    ~RowChunk() { Flush(); }

    // Where to write at most `bytes` bytes; Done(end) keeps them.
    char* Room(std::size_t bytes) {
        if (m_used + bytes > m_bytes.size()) {
            Flush();
            if (bytes > m_bytes.size())
                m_bytes.resize(bytes);
        }
        return m_bytes.data() + m_used;
    }

    void Done(const char* end) {
        m_used = static_cast<std::size_t>(end - m_bytes.data());
        if (m_used >= AtomicFile::kBufferBytes)
            Flush();
    }

    void Flush() {
        m_file.Append(std::string_view(m_bytes).substr(0, m_used));
        m_used = 0;
    }

private:
    AtomicFile& m_file;
    std::string m_bytes;
    std::size_t m_used = 0;
};

// Calls visit(column) for columns 0 to Columns - 1, each column a compile-time constant
// (std::integral_constant), so that the fixed texts around each cell are copied with sizes
// the compiler knows rather than through a call.
template <std::size_t Columns, typename Visit> void ForEachColumn(Visit visit) {
    [&]<std::size_t... Column>(std::index_sequence<Column...>) {
        (visit(std::integral_constant<std::size_t, Column>{}), ...);
    }
    (std::make_index_sequence<Columns>{});
}

// writeRow(chunk, row, cells) writes each row, in display order, through the chunk.
template <typename WriteRow>
void AppendRows(AtomicFile& file, const ListRowStore& rows, WriteRow writeRow) {
    RowChunk chunk(file);
    rows.ForEachRow([&](int row, ListRowStore::RowCells cells) { writeRow(chunk, row, cells); });
}

} // namespace brackenfold
